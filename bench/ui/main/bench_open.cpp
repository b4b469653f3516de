// "Открыть" of a long procedure through the main window (offscreen): the time
// until the window answers again (file read, parameters, stabilogram, the
// page painted), the resident memory afterwards, and switching to and
// resizing the stabilogram page. Two seances of 12,000 s at 100 Hz against
// two of 60 s. The procedure file is made at start in a temporary folder.
#include "../../common/longprocedure.h"

#include "base/prompt.h"
#include "ui/main/fmmain.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kelvor;

namespace {

// Resident and peak resident memory of this process, MB.
double StatusMB(const char* AKey)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(int(qstrlen(AKey))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct TFixture {
    QTemporaryDir dir;
    std::map<std::pair<int, int>, QString> files;

    QString File(int ASeances, int ASeconds)
    {
        auto& f = files[{ASeances, ASeconds}];
        if (f.isEmpty()) {
            f = dir.filePath(QStringLiteral("p%1x%2.std").arg(ASeances).arg(ASeconds));
            if (!bench::MakeLongProcedure(f, ASeances, ASeconds))
                f.clear();
        }
        return f;
    }
};

TFixture& Fixture()
{
    static TFixture f;
    return f;
}

struct TWindow {
    QTemporaryDir data;
    TPromptLog prompts;
    std::unique_ptr<TFmMain> fm;

    TWindow()
    {
        qputenv("KELVOR_DATA_DIR", data.path().toUtf8());
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        fm = std::make_unique<TFmMain>();
        fm->resize(1000, 720);
        fm->show();
        QCoreApplication::processEvents();
    }

    // Presses "Открыть", answers the file dialog and waits until the window
    // has handled everything the opening queued and painted itself.
    void Open(const QString& AFile)
    {
        prompts.FileAnswers = {AFile};
        fm->btnOpenProc->click();
        QCoreApplication::processEvents();
        fm->repaint();
    }
};

void BM_OpenToUsable(benchmark::State& state)
{
    const QString file = Fixture().File(int(state.range(0)), int(state.range(1)));
    if (file.isEmpty()) {
        state.SkipWithError("fixture not written");
        return;
    }
    const double fileMB = QFile(file).size() / 1048576.0;
    TWindow w;
    const double before = StatusMB("VmRSS:");
    double first = 0;
    for (auto _ : state) {
        w.Open(file);
        if (first == 0) {
            state.PauseTiming();
            first = StatusMB("VmRSS:");
            state.ResumeTiming();
        }
    }
    if (!w.fm->LoadedData() || !w.fm->Proc() || w.fm->Proc()->Count() != state.range(0))
        state.SkipWithError("procedure not opened");
    state.counters["file_MB"] = fileMB;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_first_open_MB"] = first;
    state.counters["rss_after_MB"] = StatusMB("VmRSS:"); // after every iteration's opening
    state.counters["samples_MB"] =
        double(state.range(0)) * state.range(1) * 100 * sizeof(TZazoData) / 1048576.0;
}
BENCHMARK(BM_OpenToUsable)->Args({2, 12000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenToUsable)->Args({2, 60})->Unit(benchmark::kMillisecond)->Iterations(20);

// With the procedure open: shows the stabilogram page and paints it, then
// back to the first page; and a resize of the window on the stabilogram page.
void BM_StabilogramPage(benchmark::State& state)
{
    const QString file = Fixture().File(int(state.range(0)), int(state.range(1)));
    TWindow w;
    w.Open(file);
    for (auto _ : state) {
        w.fm->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        w.fm->repaint();
        state.PauseTiming();
        w.fm->PageControl1->setCurrentIndex(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StabilogramPage)->Args({2, 12000})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StabilogramPage)->Args({2, 60})->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StabilogramResize(benchmark::State& state)
{
    const QString file = Fixture().File(int(state.range(0)), int(state.range(1)));
    TWindow w;
    w.Open(file);
    w.fm->PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        w.fm->resize(1000 + (i++ % 2) * 137, 720);
        QCoreApplication::processEvents();
        w.fm->repaint();
    }
}
BENCHMARK(BM_StabilogramResize)->Args({2, 12000})->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_StabilogramResize)->Args({2, 60})->Unit(benchmark::kMillisecond)->Iterations(20);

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
