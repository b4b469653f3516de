// Stopping a reading thread: it must end promptly wherever it is waiting,
// also while blocked in a hand-over to a busy user-interface thread, and
// every report it read must reach the handler.
#include "device/hidcontroller.h"
#include "device/hidreadthread.h"
#include "device/platform/simulated/simbackend.h"
#include "simtestutil.h"

#include <QElapsedTimer>
#include <QTest>
#include <cerrno>

using namespace kelvor;
using kelvor::test::TCounterSource;
using kelvor::test::WaitWithoutEvents;

namespace {
// Generous: a stop takes about one read slice (100 ms); this only catches a
// thread that does not end.
constexpr qint64 kStopBoundMs = 3000;

struct TFixture {
    TSimulatedHidBackend* sim = nullptr;
    std::unique_ptr<THidController> ctl;
    QList<int> weights;
    int errors = 0;
    int id = 0;

    explicit TFixture(std::shared_ptr<TReportSource> src, double rate = 0)
    {
        auto backend = std::make_unique<TSimulatedHidBackend>();
        sim = backend.get();
        TSimulatedDeviceSpec conf;
        conf.Source = std::move(src);
        conf.Rate = rate;
        id = sim->AddDevice(conf);
        ctl = std::make_unique<THidController>(std::move(backend));
        ctl->SetOnDeviceData([this](THidDevice*, quint8, const quint8* data, quint16 size) {
            const QByteArray text(reinterpret_cast<const char*>(data), size);
            const qsizetype w = text.indexOf("W:");
            weights.append(text.mid(w + 2, text.indexOf(' ', w) - w - 2).toInt(nullptr, 16));
        });
        ctl->SetOnDeviceDataError([this](THidDevice*, quint32) { ++errors; });
    }
    ~TFixture() { ctl.reset(); }
};
} // namespace

class TestHidReadThread : public QObject {
    Q_OBJECT

private slots:
    void stopWhileBlockedInAHandOverServesItAndEnds()
    {
        TFixture f(std::make_shared<TCounterSource>());
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_VERIFY_WITH_TIMEOUT(f.weights.size() >= 20, 10000);

        // The user-interface thread is busy: the next report waits.
        QVERIFY(WaitWithoutEvents([&] { return d->ReadThread()->DeliveryPending(); }));
        const qsizetype before = f.weights.size();
        QElapsedTimer t;
        t.start();
        f.ctl->Release(d);
        const qint64 ms = t.elapsed();
        QVERIFY2(ms < kStopBoundMs, qPrintable(QString::number(ms)));

        // The waiting report was handed over during the stop, and every report
        // the device gave out was delivered, in order.
        QCOMPARE(f.weights.size(), before + 1);
        QCOMPARE(qsizetype(f.sim->ReportsSent(f.id)), f.weights.size());
        for (int i = 0; i < f.weights.size(); ++i)
            QCOMPARE(f.weights.at(i), 70001 + i);
        QCOMPARE(f.sim->OpenReaders(f.id), 0);
    }

    void stopWhileWaitingForASilentDevice()
    {
        TFixture f(nullptr); // never sends
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_COMPARE_WITH_TIMEOUT(f.sim->OpenReaders(f.id), 1, 5000);
        QElapsedTimer t;
        t.start();
        f.ctl->Release(d);
        QVERIFY(t.elapsed() < kStopBoundMs);
        QCOMPARE(f.sim->OpenReaders(f.id), 0);
        QCOMPARE(f.weights.size(), 0);
    }

    void stopWhileRetryingAfterErrors()
    {
        TFixture f(std::make_shared<TCounterSource>(), 100);
        f.sim->InjectReadErrors(f.id, 1000000, EIO);
        QTRY_COMPARE_WITH_TIMEOUT(f.ctl->Count(), 1, 5000);
        THidDevice* d = nullptr;
        QVERIFY(f.ctl->CheckOutByIndex(d, 0));
        QTRY_VERIFY_WITH_TIMEOUT(f.errors >= 2, 5000);
        QVERIFY(d->ReadThread()->LastError() == EIO);
        QElapsedTimer t;
        t.start();
        f.ctl->Release(d);
        QVERIFY(t.elapsed() < kStopBoundMs);
        QCOMPARE(f.weights.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHidReadThread)
#include "tst_hidreadthread.moc"
