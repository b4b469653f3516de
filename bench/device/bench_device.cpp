// The platform input chain on the simulated platform: reading thread,
// synchronous hand-over, the device panel (line built, logged, history
// trimmed) and OnDataEvent into a seance's text Add. Also the share of the
// user-interface thread a 1 kHz platform takes, and how long a reading
// thread takes to stop.
#include "core/zazolist.h"
#include "device/hidcontroller.h"
#include "device/hidreadthread.h"
#include "device/platform/simulated/simbackend.h"
#include "device/widgets/usbzazo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace kelvor;

namespace {

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A panel reading one simulated platform into a seance.
struct TChain {
    TSimulatedHidBackend* sim = nullptr;
    std::unique_ptr<TfmUSBZazo> fm;
    TZazoList seance;
    qint64 handled = 0;

    explicit TChain(double rate)
    {
        auto backend = std::make_unique<TSimulatedHidBackend>();
        sim = backend.get();
        TSimulatedDeviceSpec conf;
        conf.Rate = rate;
        conf.Source = std::make_shared<TSyntheticSway>(7, rate > 0 ? rate : 1000);
        sim->AddDevice(conf);
        fm = std::make_unique<TfmUSBZazo>(std::move(backend));
        fm->SetOnDataEvent([this](QObject*, const QByteArray& line) {
            // A recording: every reading stored, as during a seance.
            if (seance.Count() >= 200000)
                seance.Clear();
            seance.Add(line, false);
            ++handled;
        });
        while (fm->DevListBox->count() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        fm->GetZazo(true);
    }
};

void BM_ReportChain(benchmark::State& state)
{
    TChain chain(0); // as fast as the chain takes the reports
    // Warm up: the history full, so every report also trims it.
    while (chain.handled < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qint64 total = 0;
    for (auto _ : state) {
        const qint64 target = chain.handled + 1000;
        while (chain.handled < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        total += 1000;
    }
    state.SetItemsProcessed(total);
    state.counters["history"] = chain.fm->HistoryListBox->count();
}
BENCHMARK(BM_ReportChain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same hand-over without the panel: what the layer itself costs.
void BM_HandOverOnly(benchmark::State& state)
{
    auto backend = std::make_unique<TSimulatedHidBackend>();
    TSimulatedDeviceSpec conf;
    conf.Rate = 0;
    conf.Source = std::make_shared<TSyntheticSway>(7, 1000);
    backend->AddDevice(conf);
    THidController ctl(std::move(backend));
    qint64 handled = 0;
    ctl.SetOnDeviceData([&](THidDevice*, quint8, const quint8*, quint16) { ++handled; });
    while (ctl.Count() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    THidDevice* d = nullptr;
    ctl.CheckOutByIndex(d, 0);
    qint64 total = 0;
    for (auto _ : state) {
        const qint64 target = handled + 1000;
        while (handled < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        total += 1000;
    }
    ctl.Release(d);
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_HandOverOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A 1 kHz platform for 3 s: the user-interface thread's processor time over
// the wall time (the target is at most a fifth).
void BM_UiShareAt1kHz(benchmark::State& state)
{
    TChain chain(1000);
    while (chain.handled < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    double share = 0;
    double rate = 0;
    for (auto _ : state) {
        const qint64 start = chain.handled;
        const double cpu0 = ThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = wall.nsecsElapsed() * 1e-9;
        share = (ThreadCpuSeconds() - cpu0) / seconds;
        rate = double(chain.handled - start) / seconds;
    }
    state.counters["ui_share"] = share;
    state.counters["reports_per_s"] = rate;
}
BENCHMARK(BM_UiShareAt1kHz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Release of a checked-out device whose thread waits for a silent device
// (arg 0) or is blocked handing a report to a busy user-interface thread
// (arg 1). Manual time: the release alone.
void BM_StopLatency(benchmark::State& state)
{
    const bool blocked = state.range(0) == 1;
    auto backend = std::make_unique<TSimulatedHidBackend>();
    TSimulatedDeviceSpec conf;
    conf.Rate = 0;
    if (blocked)
        conf.Source = std::make_shared<TSyntheticSway>(7, 1000);
    backend->AddDevice(conf);
    THidController ctl(std::move(backend));
    ctl.SetOnDeviceData([](THidDevice*, quint8, const quint8*, quint16) {});
    while (ctl.Count() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    double worst = 0;
    for (auto _ : state) {
        THidDevice* d = nullptr;
        ctl.CheckOutByIndex(d, 0);
        if (blocked) {
            while (!d->ReadThread()->DeliveryPending())
                QThread::usleep(100);
        } else {
            // Somewhere in the read's 100 ms wait.
            QThread::msleep(5 + QRandomGenerator::global()->bounded(100));
        }
        QElapsedTimer t;
        t.start();
        ctl.Release(d);
        const double s = t.nsecsElapsed() * 1e-9;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_StopLatency)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
