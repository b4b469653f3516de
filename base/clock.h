#pragma once
// The one source of "now" for the measurement core and the recording loop.
// The default clock is monotonic, anchored to the local date-time when it is
// first read and again at every ReanchorClock() (the start of a recording and
// of a procedure), so a daylight-saving change or a clock step during a
// recording cannot make sample intervals negative or an hour long, while a
// suspend or a clock change between recordings does not leave later start
// times wrong. Tests install a manual clock and advance it, or step the wall
// clock under the default clock.
#include "datetime.h"

#include <QtGlobal>

#include <functional>

namespace kelvor {

class TClock {
public:
    virtual ~TClock() = default;
    // Local date-time, millisecond resolution.
    virtual TDateTime Now() const = 0;
};

// The clock in force.
const TClock& Clock();
inline TDateTime Now()
{
    return Clock().Now();
}

// Installs a clock (not owned); nullptr restores the system clock.
void SetClock(const TClock* clock);

// Ties the default clock to the wall clock again: its next reading is the
// local date-time now, and it runs monotonic from there. An installed clock
// is not touched.
void ReanchorClock();
// The wall clock (local date-time) the default clock anchors to; empty
// restores the system's. Re-anchors at once. For tests.
void SetWallClock(std::function<TDateTime()> wall);

class TManualClock : public TClock {
public:
    explicit TManualClock(TDateTime start = 0) : FNow(start) {}
    TDateTime Now() const override { return FNow; }
    void Set(TDateTime value) { FNow = value; }
    void AdvanceMs(qint64 ms) { FNow += ms / MSecsPerDay; }

private:
    TDateTime FNow;
};

// Installs a clock for the lifetime of the guard.
class TClockGuard {
public:
    explicit TClockGuard(const TClock* clock) { SetClock(clock); }
    ~TClockGuard() { SetClock(nullptr); }
    TClockGuard(const TClockGuard&) = delete;
    TClockGuard& operator=(const TClockGuard&) = delete;
};

} // namespace kelvor
