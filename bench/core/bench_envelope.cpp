// The min/max envelope of a 12,000 s seance (1,200,000 samples, both curves)
// for plots of 500 (the report's picture), 1,000 and 4,000 device pixel
// columns, and of a 60 s seance for comparison; and the chart points the
// old way took: every sample of both curves as points.
#include "../common/longprocedure.h"

#include "core/envelope.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kelvor;

namespace {

TZazoList& Seance(int ASeconds)
{
    static std::map<int, std::unique_ptr<TZazoProcedure>> procs;
    auto& p = procs[ASeconds];
    if (!p) {
        p = std::make_unique<TZazoProcedure>();
        TZazoList* z = p->Add(46000.4, true, sftUSA, ASeconds);
        bench::FillSeance(z, ASeconds * 100, 5);
    }
    return *p->Items(0);
}

void BM_Envelope(benchmark::State& state)
{
    const TZazoList& z = Seance(int(state.range(0)));
    const double tMax = z.Items(z.Count() - 1)->FS / 1000.0;
    const TEnvelopeGrid g = TEnvelopeGrid::ForAxis(0, tMax, 40.5, double(state.range(1)));
    std::size_t points = 0;
    for (auto _ : state) {
        const TSeanceEnvelope e = BuildSeanceEnvelope(z, g, 12);
        points = e.X.size() + e.Y.size();
        benchmark::DoNotOptimize(e.X.constData());
    }
    state.counters["samples"] = z.Count();
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * z.Count());
}
BENCHMARK(BM_Envelope)
    ->Args({12000, 500})
    ->Args({12000, 1000})
    ->Args({12000, 4000})
    ->Args({60, 1000})
    ->Unit(benchmark::kMillisecond);

// What the chart received before: both curves with every sample.
void BM_EverySamplePoints(benchmark::State& state)
{
    const TZazoList& z = Seance(int(state.range(0)));
    for (auto _ : state) {
        QList<QPointF> xp, yp;
        xp.reserve(z.Count());
        yp.reserve(z.Count());
        z.ForEachRun([&](const TZazoData* d, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                xp.append(QPointF(d[i].FS / 1000.0, d[i].FX / 1000.0));
                yp.append(QPointF(d[i].FS / 1000.0, d[i].FY / 1000.0 + 12));
            }
        });
        benchmark::DoNotOptimize(xp.constData());
    }
}
BENCHMARK(BM_EverySamplePoints)->Arg(12000)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
