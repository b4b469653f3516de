#include "formstorage.h"

#include "i18n/cp1251.h"

#include <algorithm>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>
#include <unistd.h>

namespace kelvor
{

namespace
{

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
    if (parts.size() != 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] <= v[0] || v[3] <= v[1]) return false;
    rect = QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    return true;
}

} // namespace

TFormStorage::TFormStorage(QWidget* AForm) : QObject(AForm), FForm(AForm)
{
    if (FForm) FForm->installEventFilter(this);
}

bool TFormStorage::SavePlacement()
{
    if (!FForm || FIniFileName.isEmpty()) return false;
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
    if (!FForm || FIniFileName.isEmpty()) return false;
    const TIniFile ini(FIniFileName);
    QRect rect;
    if (!ParseRect(ini.ReadString(FIniSection, QStringLiteral("NormPos")), rect)) return false;
    FForm->setGeometry(FitOnScreen(rect));
    if (ini.ReadInteger(FIniSection, QStringLiteral("ShowCmd"), kShowNormal) == kShowMaximized)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
    const QString active = ini.ReadString(FIniSection, QStringLiteral("ActiveControl"));
    if (!active.isEmpty())
        if (auto* w = FForm->findChild<QWidget*>(active); w && w->isEnabled()) w->setFocus();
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
    if (!best) return rect;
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

// --- TIniFile ---------------------------------------------------------------

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    // Read no more than the file holds: read() reserves its whole limit first.
    const QByteArray bytes = f.read(std::min<qint64>(f.size(), 1 << 20));
    const QString text =
        bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : Cp1251ToUnicode(bytes);
    TSection* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = Find(name);
            if (!current) {
                FSections.append({name, {}});
                current = &FSections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current && eq > 0) current->Values.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
}

TIniFile::TSection* TIniFile::Find(const QString& ASection)
{
    for (TSection& s : FSections)
        if (s.Name.compare(ASection, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const TIniFile::TSection* TIniFile::Find(const QString& ASection) const
{
    return const_cast<TIniFile*>(this)->Find(ASection);
}

bool TIniFile::SectionExists(const QString& ASection) const
{
    return Find(ASection) != nullptr;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const
{
    if (const TSection* s = Find(ASection))
        for (const auto& [key, value] : s->Values)
            if (key.compare(AKey, Qt::CaseInsensitive) == 0) return value;
    return ADefault;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const
{
    bool ok = false;
    const int v = ReadString(ASection, AKey).trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue)
{
    TSection* s = Find(ASection);
    if (!s) {
        FSections.append({ASection, {}});
        s = &FSections.last();
    }
    for (auto& [key, value] : s->Values) {
        if (key.compare(AKey, Qt::CaseInsensitive) == 0) {
            value = AValue;
            return;
        }
    }
    s->Values.append({AKey, AValue});
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue)
{
    WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::UpdateFile() const
{
    QString text;
    for (const TSection& s : FSections) {
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\r\n");
        for (const auto& [key, value] : s.Values)
            text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    const QByteArray bytes = IsCp1251Encodable(text) ? UnicodeToCp1251(text)
                                                     : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        return false;
    return f.commit();
}

} // namespace kelvor
