#include "widgets/formstorage.h"

#include "base/inifile.h"

#include <algorithm>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kelvor {

namespace {

// Show states of a window.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

bool ParseRect(const QString& text, QRect& rect)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (v[2] <= v[0] || v[3] <= v[1])
        return false;
    rect = QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    return true;
}

} // namespace

TFormStorage::TFormStorage(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    if (FForm)
        FForm->installEventFilter(this);
}

bool TFormStorage::SavePlacement()
{
    if (!FForm || FIniFileName.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(FIniFileName).absolutePath());
    TIniFile ini(FIniFileName);
    const Qt::WindowStates state = FForm->windowState();
    const int showCmd = state & Qt::WindowMinimized   ? kShowMinimized
                        : state & Qt::WindowMaximized ? kShowMaximized
                                                      : kShowNormal;
    const QRect normal =
        (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            ? FForm->normalGeometry()
            : FForm->geometry();
    QWidget* focus = FForm->focusWidget();
    ini.WriteInteger(FIniSection, QStringLiteral("Flags"), 0);
    ini.WriteInteger(FIniSection, QStringLiteral("ShowCmd"), showCmd);
    ini.WriteInteger(FIniSection, QStringLiteral("PixelsPerInch"), FForm->logicalDpiY());
    ini.WriteString(FIniSection, QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
    ini.WriteString(FIniSection, QStringLiteral("NormPos"), RectText(normal));
    ini.WriteBool(FIniSection, QStringLiteral("Visible"), FForm->isVisible());
    ini.WriteString(FIniSection, QStringLiteral("ActiveControl"),
                    focus && focus != FForm ? focus->objectName() : QString());
    return ini.UpdateFile();
}

bool TFormStorage::RestorePlacement()
{
    if (!FForm || FIniFileName.isEmpty())
        return false;
    const TIniFile ini(FIniFileName);
    QRect rect;
    if (!ParseRect(ini.ReadString(FIniSection, QStringLiteral("NormPos")), rect))
        return false;
    FForm->setGeometry(FitOnScreen(rect));
    if (ini.ReadInteger(FIniSection, QStringLiteral("ShowCmd"), kShowNormal) == kShowMaximized)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
    const QString active = ini.ReadString(FIniSection, QStringLiteral("ActiveControl"));
    if (!active.isEmpty())
        if (auto* w = FForm->findChild<QWidget*>(active); w && w->isEnabled())
            w->setFocus();
    return true;
}

QRect TFormStorage::FitOnScreen(const QRect& rect)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry() & rect;
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        return rect;
    const QRect avail = best->availableGeometry();
    QRect r = rect;
    r.setWidth(std::min(r.width(), avail.width()));
    r.setHeight(std::min(r.height(), avail.height()));
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.left() + avail.width() - r.width()));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.top() + avail.height() - r.height()));
    return r;
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FForm && FActive) {
        if (event->type() == QEvent::Show && !FRestored) {
            FRestored = true;
            RestorePlacement();
        } else if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            SavePlacement();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvor
