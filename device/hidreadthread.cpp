#include "hidreadthread.h"

#include "device/hidcontroller.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace kelvor {

namespace {
// Largest hidraw report (4096) and its report-ID byte: the buffer for devices
// whose input report length the backend does not know.
constexpr int kMaxReportLength = 4097;

QEvent::Type DeliveryEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
} // namespace

THidReadThread::THidReadThread(THidDevice* device, const THidDeviceInfo& info, THidBackend* backend,
                               int sleepTimeMs, int pollingDelayMs)
    : FDevice(device), FInfo(info), FBackend(backend), FSleepTime(std::max(1, sleepTimeMs)),
      FPollingDelay(std::max(0, pollingDelayMs)),
      FBuffer(info.InputReportLength > 0 ? info.InputReportLength : kMaxReportLength)
{
}

THidReadThread::~THidReadThread()
{
    Stop();
}

void THidReadThread::Start()
{
    if (FThread.joinable())
        return;
    FThread = std::thread([this] { Run(); });
}

void THidReadThread::Stop()
{
    if (!FThread.joinable())
        return;
    {
        std::lock_guard lk(FMutex);
        Q_ASSERT_X(!FServing, "THidReadThread::Stop", "called from its own delivery");
        FStop = true;
    }
    FCond.notify_all();
    for (;;) {
        std::unique_lock lk(FMutex);
        FCond.wait(lk, [this] { return FFinished || (FPending != TKind::None && !FServing); });
        if (FPending != TKind::None && !FServing) {
            lk.unlock();
            ServePending();
            continue;
        }
        break;
    }
    FThread.join();
}

bool THidReadThread::DeliveryPending() const
{
    std::lock_guard lk(FMutex);
    return FPending != TKind::None;
}

int THidReadThread::LastBytes() const
{
    std::lock_guard lk(FMutex);
    return FLastBytes;
}

quint32 THidReadThread::LastError() const
{
    std::lock_guard lk(FMutex);
    return FLastError;
}

bool THidReadThread::event(QEvent* e)
{
    if (e->type() == DeliveryEventType()) {
        ServePending();
        return true;
    }
    return QObject::event(e);
}

bool THidReadThread::StopRequested()
{
    std::lock_guard lk(FMutex);
    return FStop;
}

bool THidReadThread::SleepUnlessStopped(int ms)
{
    std::unique_lock lk(FMutex);
    return !FCond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return FStop; });
}

void THidReadThread::Deliver(TKind kind, int bytes, quint32 error)
{
    {
        std::lock_guard lk(FMutex);
        FPending = kind;
        FPendingBytes = bytes;
        FPendingError = error;
    }
    // Wakes the user-interface thread; a stop in progress serves the delivery
    // itself. The event dies with this object, so a late one is harmless.
    QCoreApplication::postEvent(this, new QEvent(DeliveryEventType()));
    FCond.notify_all();
    std::unique_lock lk(FMutex);
    FCond.wait(lk, [this] { return FPending == TKind::None; });
}

void THidReadThread::ServePending()
{
    std::unique_lock lk(FMutex);
    if (FPending == TKind::None || FServing)
        return;
    const TKind kind = FPending;
    const int bytes = FPendingBytes;
    const quint32 error = FPendingError;
    FServing = true;
    lk.unlock();

    // The reading thread is blocked until the delivery is marked done, so the
    // buffer is stable; the mark is set even if a handler throws.
    struct TDone {
        THidReadThread* t;
        ~TDone()
        {
            {
                std::lock_guard lk(t->FMutex);
                t->FServing = false;
                t->FPending = TKind::None;
            }
            t->FCond.notify_all();
        }
    } done{this};
    if (kind == TKind::Data)
        FDevice->DeliverData(FBuffer.data(), bytes);
    else
        FDevice->DeliverError(error);
}

void THidReadThread::Run()
{
    std::unique_ptr<THidReader> reader;
    const int length = static_cast<int>(FBuffer.size());
    while (!StopRequested()) {
        std::fill(FBuffer.begin(), FBuffer.end(), quint8(0));
        quint32 error = 0;
        if (!reader) {
            reader = FBackend->OpenReader(FInfo, error);
            if (!reader) {
                {
                    std::lock_guard lk(FMutex);
                    FLastError = error;
                }
                Deliver(TKind::Error, 0, error);
                SleepUnlessStopped(FSleepTime);
                continue;
            }
        }
        const int n = reader->Read(FBuffer.data(), length, FSleepTime, error);
        {
            std::lock_guard lk(FMutex);
            if (n < 0)
                FLastError = error;
            else
                FLastBytes = n;
        }
        if (n < 0) {
            // Reopened on the next round: a device that came back is read again.
            reader.reset();
            Deliver(TKind::Error, 0, error);
            SleepUnlessStopped(FSleepTime);
            continue;
        }
        // A report that completed while a stop was asked for is still handed
        // over: nothing read from the device is dropped.
        if (n > 0) {
            Deliver(TKind::Data, n, 0);
            if (FPollingDelay > 0)
                SleepUnlessStopped(FPollingDelay);
        }
    }
    reader.reset();
    {
        std::lock_guard lk(FMutex);
        FFinished = true;
    }
    FCond.notify_all();
}

} // namespace kelvor
