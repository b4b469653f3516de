#include "clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>

namespace kelvor {

namespace {

std::mutex gWallMutex;
std::function<TDateTime()> gWallClock;

TDateTime WallNow()
{
    {
        const std::lock_guard<std::mutex> lock(gWallMutex);
        if (gWallClock)
            return gWallClock();
    }
    return DateTimeFromQt(QDateTime::currentDateTime());
}

class TMonotonicClock : public TClock {
public:
    TMonotonicClock() { Reanchor(); }
    TDateTime Now() const override
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        // Whole milliseconds since the anchor, as the stamps are compared in ms.
        return FAnchor + static_cast<double>(FTimer.elapsed()) / MSecsPerDay;
    }
    void Reanchor()
    {
        const TDateTime wall = WallNow();
        const std::lock_guard<std::mutex> lock(FMutex);
        FAnchor = wall;
        FTimer.start();
    }

private:
    mutable std::mutex FMutex;
    TDateTime FAnchor = 0;
    QElapsedTimer FTimer;
};

std::atomic<const TClock*> gClock{nullptr};

TMonotonicClock& SystemClock()
{
    static TMonotonicClock clock;
    return clock;
}

} // namespace

const TClock& Clock()
{
    const TClock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

void SetClock(const TClock* clock)
{
    gClock.store(clock, std::memory_order_release);
}

void ReanchorClock()
{
    SystemClock().Reanchor();
}

void SetWallClock(std::function<TDateTime()> wall)
{
    {
        const std::lock_guard<std::mutex> lock(gWallMutex);
        gWallClock = std::move(wall);
    }
    ReanchorClock();
}

} // namespace kelvor
