#include "clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <atomic>
#include <cmath>

namespace kelvor {

namespace {

class TMonotonicClock : public TClock {
public:
    TMonotonicClock()
    {
        FAnchor = DateTimeFromQt(QDateTime::currentDateTime());
        FTimer.start();
    }
    TDateTime Now() const override
    {
        // Whole milliseconds since the anchor, as the stamps are compared in ms.
        return FAnchor + static_cast<double>(FTimer.elapsed()) / MSecsPerDay;
    }

private:
    TDateTime FAnchor;
    QElapsedTimer FTimer;
};

std::atomic<const TClock*> gClock{nullptr};

const TClock& SystemClock()
{
    static const TMonotonicClock clock;
    return clock;
}

} // namespace

const TClock& Clock()
{
    const TClock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

void SetClock(const TClock* clock) { gClock.store(clock, std::memory_order_release); }

} // namespace kelvor
