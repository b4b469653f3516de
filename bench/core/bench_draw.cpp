// Statokinesiogram repaint of a 600 x 600 view during a 12,000 s recording:
// drawing every segment each time against the trace cache, which keeps the
// finished trace and adds only the segments of new samples; the same drawing
// in the view fitted to the trace, and the fit.
#include "base/draw.h"
#include "core/settings.h"
#include "core/tracecache.h"
#include "core/zazolist.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace kelvor;

namespace {

constexpr int kSamples = 1'200'000; // 12,000 s at 100 Hz
const QSize kView(600, 600);
// The view's rectangle shrunk by 15 % of the width and 10 % of the height on each side.
const QRect kRect(90, 60, 420, 480);

// Body sway: a centre of pressure pulled back towards a drifting balance point,
// a few tenths of a millimetre per report, now and then a step.
struct TSway {
    std::mt19937 rng{20240607};
    std::normal_distribution<double> noise{0.0, 1.0};
    double x = 0, y = -30000, vx = 0, vy = 0;
    QPoint Next()
    {
        vx = 0.95 * vx - 0.002 * x + 100 * noise(rng);
        vy = 0.95 * vy - 0.002 * (y + 30000) + 100 * noise(rng);
        x += vx;
        y += vy;
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }
};

// Every report moves the point to another pixel: the worst case for drawing.
struct TJitter {
    std::mt19937 rng{7};
    QPoint Next()
    {
        return QPoint(static_cast<int>(rng() % 160000) - 80000,
                      static_cast<int>(rng() % 160000) - 110000);
    }
};

template <typename Source> void Record(TZazoList& z, Source& source, int n)
{
    for (int i = 0; i < n; ++i) {
        const QPoint p = source.Next();
        z.AddStamped(70000 + i % 700, p.x(), p.y(), 45000.0 + z.Count() * 10 / MSecsPerDay);
    }
    const QPoint p = source.Next();
    z.Add(70500, p.x(), p.y(), true);
}

template <typename Source> TZazoList& Recording()
{
    static TZazoList z;
    static Source source;
    if (z.Count() == 0) {
        z.SetFootLength(270);
        Record(z, source, kSamples);
    }
    return z;
}

QImage NewView()
{
    QImage img(kView, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// What the view does without a cache: fill, then draw every segment.
template <typename Source> void BM_RepaintNaive(benchmark::State& state)
{
    TZazoList& z = Recording<Source>();
    QImage view = NewView();
    for (auto _ : state) {
        QPainter p(&view);
        p.fillRect(QRect(QPoint(0, 0), kView), Qt::white);
        z.Draw(&p, kRect, -1, true, true, true, nullptr);
    }
    state.counters["samples"] = z.Count();
}
BENCHMARK(BM_RepaintNaive<TSway>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintNaive<TJitter>)->Unit(benchmark::kMillisecond);

// The same in the view fitted to the trace ("Вписать"): the first picture
// after opening a procedure, and each change of the fit.
template <typename Source> void BM_RepaintNaiveFitted(benchmark::State& state)
{
    TZazoList& z = Recording<Source>();
    const TStatoView view = FitView(z);
    QImage img = NewView();
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(QRect(QPoint(0, 0), kView), Qt::white);
        z.Draw(&p, kRect, -1, true, true, true, nullptr, view);
    }
    state.counters["zoom"] = view.Zoom;
}
BENCHMARK(BM_RepaintNaiveFitted<TSway>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintNaiveFitted<TJitter>)->Unit(benchmark::kMillisecond);

// The fit itself, worked out at every repaint with "Вписать" on.
void BM_FitView(benchmark::State& state)
{
    TZazoList& z = Recording<TSway>();
    for (auto _ : state)
        benchmark::DoNotOptimize(FitView(z));
    state.counters["samples"] = z.Count();
}
BENCHMARK(BM_FitView)->Unit(benchmark::kMillisecond);

// A recording in progress: one report (one new sample) per repaint.
template <typename Source> void BM_RepaintCached(benchmark::State& state)
{
    TZazoList& z = Recording<Source>();
    Source source;
    TTraceCache cache;
    QImage view = NewView();
    {
        QPainter p(&view);
        cache.Paint(&p, kView, Qt::white, z, kRect, -1, true, true, true, nullptr);
    }
    const int start = z.Count();
    for (auto _ : state) {
        Record(z, source, 1);
        QPainter p(&view);
        cache.Paint(&p, kView, Qt::white, z, kRect, -1, true, true, true, nullptr);
    }
    state.counters["samples"] = z.Count();
    state.counters["rebuilds"] = cache.Rebuilds();
    // Give the shared recording back its size.
    while (z.Count() > start)
        z.Delete(z.Count() - 1);
}
BENCHMARK(BM_RepaintCached<TSway>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCached<TJitter>)->Unit(benchmark::kMillisecond);

// Repaints without a new sample (the timer tick, a window expose).
void BM_RepaintCachedUnchanged(benchmark::State& state)
{
    TZazoList& z = Recording<TSway>();
    TTraceCache cache;
    QImage view = NewView();
    for (auto _ : state) {
        QPainter p(&view);
        cache.Paint(&p, kView, Qt::white, z, kRect, -1, true, true, true, nullptr);
    }
    state.counters["rebuilds"] = cache.Rebuilds();
}
BENCHMARK(BM_RepaintCachedUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
