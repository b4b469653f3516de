// The default clock: monotonic between anchors, tied to the wall clock again
// at every re-anchor (the start of a recording or a procedure).
#include "base/clock.h"

#include <QTest>
#include <QThread>

using namespace kelvor;

class TestClock : public QObject {
    Q_OBJECT

    TDateTime wall = 45000.5; // 12:00

    static constexpr double kSecond = 1.0 / 86400.0;

private slots:
    void init()
    {
        SetWallClock([this] { return wall; });
    }
    void cleanup() { SetWallClock({}); }

    void runsMonotonicUntilReanchored()
    {
        const TDateTime first = Now();
        QVERIFY(qAbs(first - 45000.5) < kSecond);
        // A time-zone change of three hours and a clock set back an hour:
        // the running clock does not jump.
        wall += 3.0 / 24;
        QThread::msleep(20);
        const TDateTime second = Now();
        QVERIFY(second > first);
        QVERIFY(second - first < kSecond);
        wall -= 1.0 / 24;
        QVERIFY(Now() >= second);

        // Re-anchored: the wall clock's time of day, running on from there.
        ReanchorClock();
        const TDateTime third = Now();
        QVERIFY(qAbs(third - (45000.5 + 2.0 / 24)) < kSecond);
        QThread::msleep(20);
        QVERIFY(Now() > third);
    }

    void installedClockIsNotTouched()
    {
        TManualClock manual(40000);
        TClockGuard guard(&manual);
        wall = 46000;
        ReanchorClock();
        QCOMPARE(Now(), 40000.0);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
