#pragma once
// One reading thread per checked-out readable device. It reads one input
// report at a time and hands it to the user-interface thread synchronously:
// the next read is issued only after the report has been handled there.
#include "device/hidbackend.h"

#include <QObject>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvor {

class THidDevice;

class THidReadThread : public QObject {
    Q_OBJECT

public:
    // device: the receiver of the deliveries (used on the user-interface
    // thread only); info: what the thread opens; backend must outlive it.
    THidReadThread(THidDevice* device, const THidDeviceInfo& info, THidBackend* backend,
                   int sleepTimeMs, int pollingDelayMs);
    ~THidReadThread() override;

    void Start();
    // Asks the thread to stop and waits for it to end, handing over every
    // delivery it requests meanwhile, so a thread blocked in a delivery can
    // finish. Must not be called from a handler of this thread's deliveries.
    void Stop();

    // Whether the thread waits for the user-interface thread to take a report
    // or an error.
    bool DeliveryPending() const;
    int LastBytes() const;     // bytes of the last completed read
    quint32 LastError() const; // code of the last failure, 0 if none

protected:
    bool event(QEvent* e) override;

private:
    enum class TKind { None, Data, Error };

    void Run();
    // Reading thread: hands one delivery over and waits until it was handled.
    void Deliver(TKind kind, int bytes, quint32 error);
    // Reading thread: waits ms or until asked to stop; false when asked.
    bool SleepUnlessStopped(int ms);
    bool StopRequested();
    // User-interface thread: runs the handler of the pending delivery.
    void ServePending();

    THidDevice* FDevice;
    THidDeviceInfo FInfo;
    THidBackend* FBackend;
    int FSleepTime;
    int FPollingDelay;
    std::vector<quint8> FBuffer;

    mutable std::mutex FMutex;
    std::condition_variable FCond;
    bool FStop = false;
    bool FFinished = false;
    bool FServing = false;
    TKind FPending = TKind::None;
    int FPendingBytes = 0;
    quint32 FPendingError = 0;
    int FLastBytes = 0;
    quint32 FLastError = 0;
    std::thread FThread;
};

} // namespace kelvor
