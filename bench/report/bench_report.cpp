// The Word report of a procedure drawn off screen, as `kelvor-cli report`
// does it: file read, parameters, statokinesiograms, stabilograms, results,
// .docx written. Two seances of 12,000 s at 100 Hz against two of 60 s; the
// peak resident memory is the process's (run one case per process for a
// figure of its own: --benchmark_filter).
#include "../common/longprocedure.h"

#include "report/widgets/wordreport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelvor;

namespace {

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

void BM_Report(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.std"));
    if (!bench::MakeLongProcedure(file, int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("fixture not written");
        return;
    }
    const double before = StatusMB("VmRSS:");
    const QString out = dir.filePath(QStringLiteral("r.docx"));
    for (auto _ : state) {
        TZazoProcedure proc;
        proc.LoadFromFile(file);
        WriteWordReport(&proc, out);
    }
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = StatusMB("VmHWM:");
    state.counters["docx_KB"] = QFile(out).size() / 1024.0;
}
BENCHMARK(BM_Report)->Args({2, 12000})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Report)->Args({2, 60})->Unit(benchmark::kMillisecond)->Iterations(10);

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
