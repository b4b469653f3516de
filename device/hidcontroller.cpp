#include "hidcontroller.h"

#include "device/hidreadthread.h"

#include <QScopeGuard>
#include <QSet>
#include <utility>

namespace kelvor {

// ---------------------------------------------------------------- THidDevice

THidDevice::THidDevice(THidController* controller, const THidDeviceInfo& info, bool readWrite)
    : FController(controller), FInfo(info), FHasReadWriteAccess(readWrite),
      FSleepTime(controller->FSleepTime), FPollingDelay(controller->FPollingDelay),
      FOnData(controller->FOnDeviceData), FOnDataError(controller->FOnDeviceDataError)
{
}

THidDevice::~THidDevice()
{
    StopThread();
}

QString THidDevice::ProductName()
{
    if (FInfo.ProductName.isEmpty()) {
        // A device without a product string would otherwise be asked on every
        // report it sends.
        const int interval = FController->FProductQueryInterval;
        if (!FLastProductQuery.isValid() || FLastProductQuery.elapsed() >= interval) {
            FLastProductQuery.start();
            FInfo.ProductName = FController->FBackend->QueryProductString(FInfo);
        }
    }
    return FInfo.ProductName;
}

void THidDevice::SetOnData(TDataEvent handler)
{
    if (!handler) {
        // The report the thread may hold still goes to the old handler.
        StopThread();
        FOnData = nullptr;
        return;
    }
    FOnData = std::move(handler);
    StartThreadIfReady();
}

void THidDevice::StartThreadIfReady()
{
    if (FThread || !FCheckedOut || !FPluggedIn || !FHasReadWriteAccess || !FOnData)
        return;
    FThread = std::make_unique<THidReadThread>(this, FInfo, FController->FBackend.get(), FSleepTime,
                                               FPollingDelay);
    FThread->Start();
}

void THidDevice::StopThread()
{
    if (!FThread)
        return;
    FThread->Stop();
    FThread.reset();
}

void THidDevice::DeliverData(const quint8* buffer, int bytes)
{
    if (!FOnData || bytes <= 0)
        return;
    FController->DeliveryBegins();
    const auto end = qScopeGuard([this] { FController->DeliveryEnds(); });
    FOnData(this, buffer[0], buffer + 1, static_cast<quint16>(bytes - 1));
}

void THidDevice::DeliverError(quint32 error)
{
    if (!FOnDataError)
        return;
    FController->DeliveryBegins();
    const auto end = qScopeGuard([this] { FController->DeliveryEnds(); });
    FOnDataError(this, error);
}

// ------------------------------------------------------------ THidController

THidController::THidController(QObject* parent) : THidController(CreateDefaultHidBackend(), parent)
{
}

THidController::THidController(std::unique_ptr<THidBackend> backend, QObject* parent)
    : QObject(parent), FBackend(std::move(backend))
{
    Init();
}

void THidController::Init()
{
    if (!FBackend)
        return;
    FBackend->Watch([this] { DeviceChangeNotified(); });
    // The first listing runs once the event loop runs, after the owner has
    // been built completely, and always ends with OnDeviceChange.
    QMetaObject::invokeMethod(this, &THidController::DeviceChangeNotified, Qt::QueuedConnection);
}

THidController::~THidController()
{
    FDestroying = true;
    // Threads first: they read through the backend.
    for (THidDevice* d : std::as_const(FList))
        d->StopThread();
    const QList<THidDevice*> list = std::exchange(FList, {});
    for (THidDevice* d : list)
        delete d;
}

int THidController::Enumerate()
{
    if (!FOnEnumerate)
        return 0;
    int calls = 0;
    for (int i = 0; i < FList.size(); ++i) {
        THidDevice* d = FList.at(i);
        if (!d->FPluggedIn)
            continue;
        ++calls;
        if (!FOnEnumerate(d, i))
            break;
    }
    return calls;
}

bool THidController::CheckOutByIndex(THidDevice*& HidDev, int Idx)
{
    HidDev = nullptr;
    if (Idx < 0 || Idx >= FList.size())
        return false;
    THidDevice* d = FList.at(Idx);
    if (d->FCheckedOut)
        return false;
    d->FCheckedOut = true;
    d->StartThreadIfReady();
    HidDev = d;
    return true;
}

THidDevice* THidController::NewDevice(const THidDeviceInfo& info)
{
    // Opening for reading and writing may fail (hidraw nodes belong to root
    // unless a udev rule grants access): the device is then listed as not
    // readable; its identification came from the listing.
    return new THidDevice(this, info, FBackend->CanOpenReadWrite(info));
}

void THidController::Release(THidDevice*& HidDev)
{
    THidDevice* d = HidDev;
    HidDev = nullptr;
    if (!d)
        return;
    const qsizetype idx = FList.indexOf(d);
    if (idx < 0)
        return; // not ours, or released already
    d->StopThread();
    if (d->FPluggedIn && !FDestroying) {
        THidDevice* fresh = NewDevice(d->FInfo);
        fresh->FOnData = d->FOnData;
        fresh->FOnDataError = d->FOnDataError;
        fresh->FSleepTime = d->FSleepTime;
        fresh->FPollingDelay = d->FPollingDelay;
        FList[idx] = fresh;
    } else {
        FList.removeAt(idx);
    }
    delete d;
}

void THidController::Refresh()
{
    DeviceChangeNotified();
}

void THidController::DeviceChangeNotified()
{
    if (FDestroying || !FBackend)
        return;
    // Not while a refresh or a delivery is running (a nested event loop in a
    // handler): the list or the device handed over must not change under it.
    // The refresh is not lost, it runs when they are over.
    if (FRefreshing || FDeliveryDepth > 0) {
        FRefreshPending = true;
        return;
    }
    RunRefresh();
}

void THidController::DeliveryEnds()
{
    if (--FDeliveryDepth == 0 && FRefreshPending && !FRefreshing) {
        FRefreshPending = false;
        QMetaObject::invokeMethod(this, &THidController::DeviceChangeNotified,
                                  Qt::QueuedConnection);
    }
}

void THidController::RunRefresh()
{
    FRefreshing = true;
    bool changed = !FInitialDone;
    FInitialDone = true;

    const QList<THidDeviceInfo> listing = FBackend->Enumerate();
    QSet<QByteArray> present;
    for (const THidDeviceInfo& info : listing)
        present.insert(info.Instance);

    // Devices that are gone: unplugged; freed at once unless checked out.
    QSet<QByteArray> known;
    for (qsizetype i = 0; i < FList.size();) {
        THidDevice* d = FList.at(i);
        if (d->FPluggedIn && !present.contains(d->FInfo.Instance)) {
            d->FPluggedIn = false;
            changed = true;
            if (!d->FCheckedOut) {
                FList.removeAt(i);
                delete d;
                continue;
            }
        }
        if (d->FPluggedIn)
            known.insert(d->FInfo.Instance);
        ++i;
    }
    // New devices are appended in the order the system lists them.
    for (const THidDeviceInfo& info : listing) {
        if (known.contains(info.Instance))
            continue;
        known.insert(info.Instance);
        FList.append(NewDevice(info));
        changed = true;
    }

    if (changed && FOnDeviceChange)
        FOnDeviceChange(this);
    FRefreshing = false;
    if (FRefreshPending && FDeliveryDepth == 0) {
        FRefreshPending = false;
        QMetaObject::invokeMethod(this, &THidController::DeviceChangeNotified,
                                  Qt::QueuedConnection);
    }
}

} // namespace kelvor
