#pragma once
// HID access: the controller keeps the list of HID devices present, tells its
// owner when that set changes, and lets the owner take devices into use
// ("check out"). Every checked-out device that opens for reading and writing
// gets a reading thread whose reports and read errors reach the owner on the
// user-interface thread, one at a time.
#include "device/hidbackend.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

namespace kelvor {

class THidController;
class THidReadThread;

// One HID device interface. Owned by its controller: the owner of a check-out
// gives it back with THidController::Release and never frees it.
class THidDevice {
public:
    using TDataEvent =
        std::function<void(THidDevice* HidDev, quint8 ReportID, const quint8* Data, quint16 Size)>;
    using TDataErrorEvent = std::function<void(THidDevice* HidDev, quint32 Error)>;

    THidDevice(const THidDevice&) = delete;
    THidDevice& operator=(const THidDevice&) = delete;

    // The product string; while it is empty the device is asked again (at most
    // once per the controller's product query interval).
    QString ProductName();
    const THidAttributes& Attributes() const { return FInfo.Attributes; }
    bool HasReadWriteAccess() const { return FHasReadWriteAccess; }
    bool IsPluggedIn() const { return FPluggedIn; }
    bool IsCheckedOut() const { return FCheckedOut; }
    const QByteArray& DeviceInstance() const { return FInfo.Instance; }
    // The running reading thread, or null.
    THidReadThread* ReadThread() const { return FThread.get(); }

    // Removing the data handler stops the reading thread; setting one starts
    // it when the device is checked out, plugged in and readable.
    void SetOnData(TDataEvent handler);
    void SetOnDataError(TDataErrorEvent handler) { FOnDataError = std::move(handler); }

private:
    friend class THidController;
    friend class THidReadThread;

    THidDevice(THidController* controller, const THidDeviceInfo& info, bool readWrite);
    ~THidDevice();

    void StartThreadIfReady();
    void StopThread();
    // User-interface thread, from the reading thread's hand-over.
    void DeliverData(const quint8* buffer, int bytes);
    void DeliverError(quint32 error);

    THidController* FController;
    THidDeviceInfo FInfo;
    bool FHasReadWriteAccess;
    bool FPluggedIn = true;
    bool FCheckedOut = false;
    int FSleepTime = 100;
    int FPollingDelay = 0;
    QElapsedTimer FLastProductQuery;
    TDataEvent FOnData;
    TDataErrorEvent FOnDataError;
    std::unique_ptr<THidReadThread> FThread;
};

class THidController : public QObject {
    Q_OBJECT

public:
    using TEnumerateEvent = std::function<bool(THidDevice* HidDev, int Idx)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    // With the program's backend (CreateDefaultHidBackend).
    explicit THidController(QObject* parent = nullptr);
    explicit THidController(std::unique_ptr<THidBackend> backend, QObject* parent = nullptr);
    // Releases every device, stopping its reading thread.
    ~THidController() override;

    // Calls OnEnumerate for every plugged-in device in list order until it
    // returns false; returns the number of calls.
    int Enumerate();
    // Checks out the device at Idx when it is not checked out yet, starting
    // its reading thread when it is readable.
    bool CheckOutByIndex(THidDevice*& HidDev, int Idx);
    // Gives a checked-out device back: its thread is stopped, a device still
    // present is replaced by a fresh entry, a vanished one leaves the list.
    // HidDev becomes null.
    void Release(THidDevice*& HidDev);

    int Count() const { return static_cast<int>(FList.size()); }
    THidDevice* Device(int Idx) const { return FList.value(Idx); }
    THidBackend* Backend() const { return FBackend.get(); }

    // Lists the devices again now (the backend's change notification does the
    // same from the event loop).
    void Refresh();

    void SetThreadSleepTime(int ms) { FSleepTime = ms; }
    void SetPollingDelay(int ms) { FPollingDelay = ms; }
    void SetProductQueryInterval(int ms) { FProductQueryInterval = ms; }

    void SetOnEnumerate(TEnumerateEvent h) { FOnEnumerate = std::move(h); }
    void SetOnDeviceChange(TNotifyEvent h) { FOnDeviceChange = std::move(h); }
    // Copied into every device when it is created.
    void SetOnDeviceData(THidDevice::TDataEvent h) { FOnDeviceData = std::move(h); }
    void SetOnDeviceDataError(THidDevice::TDataErrorEvent h) { FOnDeviceDataError = std::move(h); }

private:
    friend class THidDevice;

    void Init();
    void DeviceChangeNotified();
    void RunRefresh();
    THidDevice* NewDevice(const THidDeviceInfo& info);
    void DeliveryBegins() { ++FDeliveryDepth; }
    void DeliveryEnds();

    std::unique_ptr<THidBackend> FBackend;
    QList<THidDevice*> FList;
    TEnumerateEvent FOnEnumerate;
    TNotifyEvent FOnDeviceChange;
    THidDevice::TDataEvent FOnDeviceData;
    THidDevice::TDataErrorEvent FOnDeviceDataError;
    int FSleepTime = 100;
    int FPollingDelay = 0;
    int FProductQueryInterval = 1000;
    bool FInitialDone = false;
    bool FDestroying = false;
    bool FRefreshing = false;
    bool FRefreshPending = false;
    int FDeliveryDepth = 0;
};

} // namespace kelvor
