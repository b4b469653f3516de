// The main window under a fast platform: the user-interface thread's work per
// report (line built, history, decode, add, repaint request) at the start of a
// recording and after 600,000 samples, with repaints coalesced as on screen;
// and the start-up to the shown window.
#include "base/prompt.h"
#include "base/clock.h"
#include "core/zazolist.h"
#include "device/widgets/usbzazo.h"
#include "ui/main/fmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelvor;

namespace {

struct TWindow {
    QTemporaryDir dir;
    TPromptLog prompts;
    std::unique_ptr<TFmMain> fm;
    THidDevice* device = nullptr;
    QByteArray report;

    TWindow()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        // A platform that is present but quiet: the benchmark delivers the reports.
        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=1,seed=3");
        fm = std::make_unique<TFmMain>();
        fm->resize(1000, 720);
        fm->show();
        fm->Timer1->stop();
        QElapsedTimer t;
        t.start();
        while (!fm->fmUSBZazo->CurrentDevice() && t.elapsed() < 10000) {
            fm->fmUSBZazo->GetZazo(true);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        fm->fmUSBZazo->GetZazo(true);
        device = fm->fmUSBZazo->CurrentDevice();
        if (!fm->fmUSBZazo->ReadBtn->isChecked())
            device = nullptr;
        report = QByteArray("W:11AD0 X:2EE0 Y:14C08 ");
        report.append('\0');
        fm->btnStartOper->click();
        fm->btnStart->click();
    }

    // One platform report as the HID layer hands it to the panel.
    void Deliver(int i)
    {
        report[3] = "0123456789"[i % 10];
        fm->fmUSBZazo->HidCtlDeviceData(
            device, 0, reinterpret_cast<const quint8*>(report.constData()), quint16(report.size()));
    }
};

void RunReports(benchmark::State& state, int prefill)
{
    TWindow w;
    if (!w.device) {
        state.SkipWithError("no simulated platform");
        return;
    }
    for (int i = 0; i < prefill; ++i)
        w.fm->LiveSeance()->Add(70000 + i % 100, (i % 2000) * 5, (i % 3000) * 3, false);
    int i = 0;
    for (auto _ : state) {
        w.Deliver(i++);
        // About 60 repaints a second at 1,000 reports a second.
        if (i % 16 == 0)
            QCoreApplication::processEvents();
    }
    state.counters["samples"] = w.fm->LiveSeance()->Count();
    state.counters["history"] = w.fm->fmUSBZazo->HistoryListBox->count();
    w.prompts.Answers = {mrNo};
    w.fm->btnStop->click();
}

void BM_ReportAtStart(benchmark::State& state)
{
    RunReports(state, 0);
}
BENCHMARK(BM_ReportAtStart)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_ReportAt600k(benchmark::State& state)
{
    RunReports(state, 600000);
}
BENCHMARK(BM_ReportAt600k)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_StartupToShown(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
    qunsetenv("KELVOR_SIMULATED_PLATFORM");
    for (auto _ : state) {
        auto fm = std::make_unique<TFmMain>();
        fm->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(fm->isVisible());
        state.PauseTiming();
        fm.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShown)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
