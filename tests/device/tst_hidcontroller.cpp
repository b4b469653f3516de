// The HID controller on the simulated platform: listing, refresh, check-out,
// reading threads, release, unplugging and read errors.
#include "device/hidcontroller.h"
#include "device/hidreadthread.h"
#include "device/platform/simulated/simbackend.h"
#include "simtestutil.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>

using namespace kelvor;
using kelvor::test::TCounterSource;

namespace {

struct TDelivery {
    THidDevice* dev;
    int reportId;
    QByteArray data;
    bool onUiThread;
};

// A controller on a simulated backend that records every event.
struct TFixture {
    TSimulatedHidBackend* sim = nullptr;
    std::unique_ptr<THidController> ctl;
    int changes = 0;
    QList<TDelivery> reports;
    QList<quint32> errors;

    TFixture()
    {
        auto backend = std::make_unique<TSimulatedHidBackend>();
        sim = backend.get();
        ctl = std::make_unique<THidController>(std::move(backend));
        ctl->SetOnDeviceChange([this](QObject*) { ++changes; });
        ctl->SetOnDeviceData([this](THidDevice* d, quint8 id, const quint8* data, quint16 size) {
            reports.append({d, id, QByteArray(reinterpret_cast<const char*>(data), size),
                            QThread::currentThread() == qApp->thread()});
        });
        ctl->SetOnDeviceDataError([this](THidDevice*, quint32 e) { errors.append(e); });
    }
    // The controller first: stopping its threads may still deliver.
    ~TFixture() { ctl.reset(); }

    int Add(const QString& product, bool rw = true, std::shared_ptr<TReportSource> src = {},
            double rate = 0)
    {
        TSimulatedDeviceSpec conf;
        conf.ProductName = product;
        conf.ReadWriteAccess = rw;
        conf.Source = std::move(src);
        conf.Rate = rate;
        conf.InputReportLength = 32;
        return sim->AddDevice(conf);
    }
};

} // namespace

class TestHidController : public QObject {
    Q_OBJECT

private slots:
    void firstRefreshListsDevicesInOrderOnceTheLoopRuns()
    {
        TFixture f;
        f.Add(QStringLiteral("RERUDERA"));
        f.Add(QStringLiteral("Keyboard"), false);
        // Nothing before the event loop runs, then one change for the listing.
        QCOMPARE(f.ctl->Count(), 0);
        QCOMPARE(f.changes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 1, 5000);
        QCOMPARE(f.ctl->Device(0)->ProductName(), QStringLiteral("RERUDERA"));
        QCOMPARE(f.ctl->Device(1)->ProductName(), QStringLiteral("Keyboard"));
        QVERIFY(f.ctl->Device(0)->HasReadWriteAccess());
        QVERIFY(!f.ctl->Device(1)->HasReadWriteAccess());
        QCOMPARE(f.ctl->Device(1)->Attributes().VendorID, quint16(0x1209));

        // The same devices again: no change.
        f.ctl->Refresh();
        QCOMPARE(f.changes, 1);
    }

    void initialRefreshReportsAChangeEvenWithoutDevices()
    {
        TFixture f;
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 1, 5000);
        QCOMPARE(f.ctl->Count(), 0);
    }

    void newDeviceIsAppendedAndReported()
    {
        TFixture f;
        f.Add(QStringLiteral("A"));
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 1, 5000);
        THidDevice* first = f.ctl->Device(0);
        f.Add(QStringLiteral("B"));
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 2, 5000);
        QCOMPARE(f.ctl->Count(), 2);
        QCOMPARE(f.ctl->Device(0), first); // unchanged entries stay
        QCOMPARE(f.ctl->Device(1)->ProductName(), QStringLiteral("B"));
    }

    void enumerateVisitsPluggedDevicesUntilToldToStop()
    {
        TFixture f;
        QCOMPARE(f.ctl->Enumerate(), 0); // no handler: no calls
        for (const char* name : {"A", "B", "C"})
            f.Add(QString::fromLatin1(name));
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 3, 5000);
        QList<int> seen;
        f.ctl->SetOnEnumerate([&](THidDevice* d, int idx) {
            seen.append(idx);
            return d->ProductName() != QLatin1String("B");
        });
        QCOMPARE(f.ctl->Enumerate(), 2);
        QCOMPARE(seen, (QList<int>{0, 1}));
    }

    void checkOutStartsThreadsOnlyForReadableDevices()
    {
        TFixture f;
        f.Add(QStringLiteral("RERUDERA"), true);
        f.Add(QStringLiteral("Keyboard"), false);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 2, 5000);
        THidDevice* d = nullptr;
        QVERIFY(!f.ctl->CheckOutByIndex(d, 2));
        QVERIFY(!d);
        QVERIFY(!f.ctl->CheckOutByIndex(d, -1));
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QCOMPARE(d, f.ctl->Device(0));
        QVERIFY(d->IsCheckedOut());
        QVERIFY(d->ReadThread());
        THidDevice* again = nullptr;
        QVERIFY(!f.ctl->CheckOutByIndex(again, 0));
        QVERIFY(!again);

        THidDevice* kb = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(kb, 1));
        QVERIFY(!kb->ReadThread());
        QCOMPARE(f.sim->OpenReaders(2), 0);
        f.ctl->Release(d);
        f.ctl->Release(kb);
    }

    void reportsArriveInOrderOnTheUiThreadOneAtATime()
    {
        TFixture f;
        f.ctl->SetOnDeviceData({}); // before the listing: devices get no data handler
        auto src = std::make_shared<TCounterSource>();
        const int id = f.Add(QStringLiteral("RERUDERA"), true, src, 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QVERIFY(!d->ReadThread()); // no data handler, no thread
        // The next read is issued only after the report was handled: the
        // device never gives out more reports than were delivered.
        int maxAhead = 0;
        d->SetOnData([&](THidDevice* dev, quint8 rid, const quint8* data, quint16 size) {
            f.reports.append({dev, rid, QByteArray(reinterpret_cast<const char*>(data), size),
                              QThread::currentThread() == qApp->thread()});
            maxAhead = std::max(maxAhead, int(f.sim->ReportsSent(id)) - int(f.reports.size()));
        });
        QVERIFY(d->ReadThread());
        QTRY_VERIFY_WITH_TIMEOUT(f.reports.size() >= 200, 10000);
        d->SetOnData({}); // removing the handler stops the thread
        QVERIFY(!d->ReadThread());
        QCOMPARE(f.sim->OpenReaders(id), 0);
        f.ctl->Release(d);
        QCOMPARE(maxAhead, 0);
        for (int i = 0; i < f.reports.size(); ++i) {
            const TDelivery& r = f.reports.at(i);
            QVERIFY(r.onUiThread);
            QCOMPARE(r.reportId, 0);
            QCOMPARE(r.data.size(), 31); // input report length 32 less the ID byte
            QVERIFY2(r.data.startsWith(ZazoReportText(70001 + i, i + 1, 2 * (i + 1))),
                     r.data.constData());
        }
        QCOMPARE(int(f.sim->ReportsSent(id)), int(f.reports.size()));
    }

    void releaseReplacesAPresentDeviceByAFreshEntry()
    {
        TFixture f;
        const int id =
            f.Add(QStringLiteral("RERUDERA"), true, std::make_shared<TCounterSource>(), 500);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!f.reports.isEmpty(), 5000);
        THidDevice* held = d;
        f.ctl->Release(d);
        QVERIFY(!d);
        QCOMPARE(f.sim->OpenReaders(id), 0);
        QCOMPARE(f.ctl->Count(), 1);
        THidDevice* fresh = f.ctl->Device(0);
        QVERIFY(!fresh->IsCheckedOut());
        QVERIFY(fresh->IsPluggedIn());
        QCOMPARE(fresh->DeviceInstance(), QByteArray("sim:1:1"));
        // Released twice, or something never checked out: ignored.
        f.ctl->Release(held);
        QCOMPARE(f.ctl->Count(), 1);
        // The fresh entry can be checked out and read again.
        const qsizetype before = f.reports.size();
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_VERIFY_WITH_TIMEOUT(f.reports.size() > before, 5000);
        f.ctl->Release(d);
    }

    void unpluggedCheckedOutDeviceStaysUntilReleased()
    {
        TFixture f;
        const int id =
            f.Add(QStringLiteral("RERUDERA"), true, std::make_shared<TCounterSource>(), 200);
        const int other = f.Add(QStringLiteral("Mouse"));
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!f.reports.isEmpty(), 5000);

        f.sim->Unplug(id);
        f.sim->Unplug(other); // not checked out: leaves the list at once
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 2, 5000);
        QCOMPARE(f.ctl->Count(), 1);
        QCOMPARE(f.ctl->Device(0), d);
        QVERIFY(!d->IsPluggedIn());
        // The thread keeps trying until it is released: errors meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!f.errors.isEmpty(), 5000);
        QVERIFY(f.errors.contains(quint32(ENODEV)) || f.errors.contains(quint32(ENOENT)));
        QCOMPARE(f.ctl->Enumerate(), 0);

        f.ctl->Release(d);
        QCOMPARE(f.ctl->Count(), 0);

        // Plugged in again: a new entry, reported as a change.
        f.sim->Plug(id);
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 3, 5000);
        QCOMPARE(f.ctl->Count(), 1);
        QCOMPARE(f.ctl->Device(0)->DeviceInstance(), QByteArray("sim:1:2"));
    }

    void readErrorsAreDeliveredAndReadingGoesOn()
    {
        TFixture f;
        const int id =
            f.Add(QStringLiteral("RERUDERA"), true, std::make_shared<TCounterSource>(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        f.sim->InjectReadErrors(id, 3, EIO);
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), 3, 10000);
        QCOMPARE(f.errors, (QList<quint32>{EIO, EIO, EIO}));
        QTRY_VERIFY_WITH_TIMEOUT(!f.reports.isEmpty(), 5000);
        QCOMPARE(f.errors.size(), 3);
        f.ctl->Release(d);
        QVERIFY(!SysErrorMessage(EIO).isEmpty());
    }

    void productStringIsAskedAgainWhileEmpty()
    {
        TFixture f;
        const int id = f.Add(QStringLiteral("RERUDERA"));
        f.sim->FailProductQueries(id, 1);
        f.ctl->SetProductQueryInterval(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = f.ctl->Device(0);
        QCOMPARE(d->ProductName(), QString()); // the listing and the first query failed
        QCOMPARE(d->ProductName(), QStringLiteral("RERUDERA"));
    }

    // A handler that runs a nested event loop must not see its device freed
    // under it by a refresh: the refresh waits until the delivery is over.
    void refreshWaitsForADeliveryInProgress()
    {
        TFixture f;
        const int id =
            f.Add(QStringLiteral("RERUDERA"), true, std::make_shared<TCounterSource>(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 1, 5000);
        THidDevice* d = nullptr;
        bool nested = false;
        int countInHandler = -1;
        f.ctl->SetOnDeviceChange([&](QObject*) {
            ++f.changes;
            f.ctl->Release(d);
        });
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        d->SetOnData([&](THidDevice* dev, quint8, const quint8*, quint16) {
            if (nested)
                return;
            nested = true;
            f.sim->Unplug(id);
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
            countInHandler = f.ctl->Count();
            QVERIFY(dev->IsCheckedOut());
        });
        QTRY_VERIFY_WITH_TIMEOUT(nested, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.changes, 2, 5000);
        QCOMPARE(countInHandler, 1);
        QVERIFY(!d);
        QCOMPARE(f.ctl->Count(), 0);
    }

    void destroyingTheControllerStopsAllThreads()
    {
        auto f = std::make_unique<TFixture>();
        const int a = f->Add(QStringLiteral("A"), true, std::make_shared<TCounterSource>(), 0);
        const int b = f->Add(QStringLiteral("B"), true, std::make_shared<TCounterSource>(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f->ctl->Count(), 2, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f->ctl->CheckOutByIndex(d, 0));
        QVERIFY(f->ctl->CheckOutByIndex(d, 1));
        QTRY_VERIFY_WITH_TIMEOUT(f->reports.size() > 10, 5000);
        TSimulatedHidBackend* sim = f->sim;
        QVERIFY(sim->OpenReaders(a) + sim->OpenReaders(b) > 0);
        f->ctl.reset(); // must not hang with both threads waiting in a hand-over
        f.reset();
    }
};

QTEST_GUILESS_MAIN(TestHidController)
#include "tst_hidcontroller.moc"
