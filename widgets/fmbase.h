#pragma once
// The base component of dialog windows: a unique name, a place in the
// process-wide registry through which events are broadcast, a settings folder
// and a placement file beside the executable, and a gradient for marked paint
// boxes.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace kelvor {

class TFormStorage;

enum TBaseEventType : std::uint8_t {
    betCreate,
    betDestroy,
    betChange,
    betCommand,
    betConnect,
    betDeconnect,
    betUserChange,
    betSelectItem,
    betTimer,
    betClientInfo,
    betClientError,
    betStartProcess,
    betStopProcess,
    betProcess,
    betOther,
    betError,
    betLogon,
    betUpdateData,
    betActivate,
    betShowMessage,
    betApplyChange,
    betLanguage
};

class TFmBase;
using TFmBaseEvent =
    std::function<void(TFmBase* Sender, TBaseEventType AEventType, const QString& AInfo)>;

// A plain QWidget with this value in its "Tag" property is painted with the
// gradient of PaintBoxPaint.
inline constexpr int kGradientPaintBoxTag = 112233;

class TFmBase : public QObject {
    Q_OBJECT
public:
    // The name comes from the owner's object name (its class name when that
    // is empty) without a leading "T", made unique among the live instances
    // ("W", "W1", "W2", …).
    explicit TFmBase(QObject* AOwner);
    ~TFmBase() override;

    QString Name() const { return objectName(); }

    void SetOnBaseEvent(TFmBaseEvent AHandler) { FBaseEvent = std::move(AHandler); }
    void SetLocalize(bool AValue) { FLocalize = AValue; }

    bool Processed() const { return FProcessed; }
    void SetProcessed(bool AValue);
    bool ProcessShow() const { return FProcessShow; }
    void SetProcessShow(bool AValue);
    double ProcessComplit() const { return FProcessComplit; }
    QString ProcessText() const { return FProcessText; }
    void SetDisbleShowProcessForm(bool AValue) { FDisbleShowProcessForm = AValue; }

    // The settings folder: the data folder, then a folder named like the
    // executable, with a trailing "/"; created when missing.
    QString GetSettingDir() const;
    // The placement file: the settings folder, the executable's name, "_",
    // "Unknown" and ".ini".
    QString IniFileName() const;
    // The placement section: the component's name.
    QString IniSection() const { return Name(); }
    // Points a placement storage at the placement file and section.
    void FormStorageInit(TFormStorage* AFormStorage) const;

    // Delivers the event to every registered instance, the sender included,
    // in registration order. A command whose info holds "RELOAD:" reaches
    // nobody.
    void SendEvent(TBaseEventType AEventType, const QString& AInfo);
    // The live instance of that name (trimmed, any letter case), or null.
    static TFmBase* FindBaseForm(const QString& AName);
    // The live instances in creation order; null while there is none.
    static const QList<TFmBase*>* Registry();

    void StartProcess(const QString& AText);
    void StopProcess(const QString& AText);
    bool GetAction(const QString&) const { return true; }

    // Paints the gradient into a paint box; for use inside its paint event.
    static void PaintBoxPaint(QWidget* Sender);
    // The gradient of a paint box of the given size: bands of height
    // max(1, round(height / 20)), band k white darkened by 2k + 2 per cent.
    static QImage PaintBoxImage(const QSize& ASize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Deliver(TFmBase* ASender, TBaseEventType AEventType, const QString& AInfo);

    bool FLocalize = false;
    TFmBaseEvent FBaseEvent;
    bool FProcessed = false;
    double FProcessComplit = 0;
    QString FProcessText;
    bool FProcessShow = false;
    int FLockCounht = 0;
    bool FDisbleShowProcessForm = false;
};

} // namespace kelvor
