#pragma once
// Shared by the device tests: a report source whose readings count up, so a
// test sees every lost or repeated report, and a wait that does not run the
// event loop (to keep a reading thread blocked in its hand-over).
#include "device/platform/simulated/simsource.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>

namespace kelvor::test {

// Reading n (from 1) is W = 70000 + n, X = n, Y = 2n.
class TCounterSource : public TReportSource {
public:
    std::optional<TSimReport> Next() override
    {
        const int n = ++FCount;
        TSimReport r;
        r.Data = ZazoReportText(70000 + n, n, 2 * n);
        return r;
    }
    int Produced() const { return FCount; }

private:
    std::atomic<int> FCount{0};
};

// Polls cond without processing events; false when it did not hold in time.
inline bool WaitWithoutEvents(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace kelvor::test
