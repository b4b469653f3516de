#include "fmbase.h"

#include "formstorage.h"

#include "base/datafolder.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace kelvor {

namespace {

QList<TFmBase*>* gRegistry = nullptr;

QString ClassName(const QObject* o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

QString DropLeadingT(const QString& name)
{
    return name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

bool NameTaken(const QString& name)
{
    const QString wanted = name.trimmed();
    for (const TFmBase* b : *gRegistry)
        if (b->Name().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Rounds halves to the even neighbour.
int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// A paint box without painting of its own.
bool IsPlainPaintBox(const QWidget* w)
{
    return w->metaObject() == &QWidget::staticMetaObject &&
           w->property("Tag").toInt() == kGradientPaintBoxTag;
}

} // namespace

TFmBase::TFmBase(QObject* AOwner) : QObject(AOwner)
{
    if (!gRegistry)
        gRegistry = new QList<TFmBase*>;

    QString name;
    if (AOwner) {
        name = AOwner->objectName();
        if (name.isEmpty())
            name = ClassName(AOwner);
        name = DropLeadingT(name);
    }
    if (name.isEmpty())
        name = DropLeadingT(ClassName(this));
    for (QChar& c : name)
        if (c.unicode() < 33)
            c = QLatin1Char('_');
    QString candidate = name;
    for (int i = 1; NameTaken(candidate); ++i)
        candidate = name + QString::number(i);
    setObjectName(candidate);

    gRegistry->append(this);
    FDisbleShowProcessForm = false;

    // Qt text is Unicode: there is no character set to give the controls.
    if (auto* owner = qobject_cast<QWidget*>(AOwner))
        for (QWidget* w : owner->findChildren<QWidget*>())
            if (IsPlainPaintBox(w))
                w->installEventFilter(this);

    SendEvent(betCreate, QString());
}

TFmBase::~TFmBase()
{
    FBaseEvent = nullptr;
    if (gRegistry) {
        gRegistry->removeOne(this);
        if (gRegistry->isEmpty()) {
            delete gRegistry;
            gRegistry = nullptr;
        }
    }
    SendEvent(betDestroy, QString());
    FProcessShow = false;
}

const QList<TFmBase*>* TFmBase::Registry()
{
    return gRegistry;
}

void TFmBase::SetProcessed(bool AValue)
{
    if (AValue == FProcessed)
        return;
    if (AValue)
        StartProcess(QString());
    else
        StopProcess(QString());
}

void TFmBase::SetProcessShow(bool AValue)
{
    if (!AValue)
        FProcessShow = false;
    else if (FProcessed && !FDisbleShowProcessForm)
        FProcessShow = true;
}

QString TFmBase::GetSettingDir() const
{
    // DataFilePath gives the executable's base name for a suffix.
    const QFileInfo exe(DataFilePath(QStringLiteral(".ini")));
    const QString dir = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/');
}

QString TFmBase::IniFileName() const
{
    const QString base = QFileInfo(DataFilePath(QStringLiteral(".ini"))).completeBaseName();
    return GetSettingDir() + base + QStringLiteral("_Unknown.ini");
}

void TFmBase::FormStorageInit(TFormStorage* AFormStorage) const
{
    if (!AFormStorage)
        return;
    AFormStorage->SetActive(false);
    AFormStorage->SetIniFileName(IniFileName());
    AFormStorage->SetIniSection(IniSection());
    AFormStorage->SetActive(true);
}

void TFmBase::Deliver(TFmBase* ASender, TBaseEventType AEventType, const QString& AInfo)
{
    if (FBaseEvent) {
        // The handler may replace itself while it runs.
        const TFmBaseEvent handler = FBaseEvent;
        handler(ASender, AEventType, AInfo);
    }
}

void TFmBase::SendEvent(TBaseEventType AEventType, const QString& AInfo)
{
    if (!gRegistry) {
        Deliver(this, AEventType, AInfo);
        return;
    }
    // Handlers may free instances: the length is read again at every step.
    for (qsizetype i = 0; gRegistry && i < gRegistry->size(); ++i) {
        if (AEventType == betCommand && AInfo.contains(QLatin1String("RELOAD:")))
            return;
        gRegistry->at(i)->Deliver(this, AEventType, AInfo);
    }
}

TFmBase* TFmBase::FindBaseForm(const QString& AName)
{
    if (!gRegistry)
        return nullptr;
    const QString wanted = AName.trimmed();
    for (TFmBase* b : *gRegistry)
        if (b->Name().compare(wanted, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

void TFmBase::StartProcess(const QString& AText)
{
    FProcessed = true;
    FProcessText = AText;
    SendEvent(betStartProcess, AText);
    if (!FDisbleShowProcessForm)
        FProcessShow = true;
}

void TFmBase::StopProcess(const QString& AText)
{
    FProcessed = false;
    FProcessShow = false;
    FProcessComplit = 0;
    SendEvent(betStopProcess, AText);
}

QImage TFmBase::PaintBoxImage(const QSize& ASize)
{
    QImage image(ASize.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int height = image.height();
    const int band = std::max(1, RoundEven(height / 20.0));
    QPainter p(&image);
    for (int k = 0, top = 0; top <= height; ++k, top += band) {
        const int percent = 2 * k + 2;
        const int c = std::max(0, 255 - RoundEven(255.0 * percent / 100.0));
        p.fillRect(QRect(0, top, image.width(), band), QColor(c, c, c));
    }
    return image;
}

void TFmBase::PaintBoxPaint(QWidget* Sender)
{
    if (!Sender)
        return;
    const QImage image = PaintBoxImage(Sender->size());
    QPainter painter(Sender);
    painter.drawImage(QPoint(0, 0), image);
}

bool TFmBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        if (auto* box = qobject_cast<QWidget*>(watched)) {
            PaintBoxPaint(box);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelvor
