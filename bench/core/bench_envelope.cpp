// The min/max envelope of a 12,000 s seance (1,200,000 samples, both curves)
// for plots of 500 (the report's picture), 1,000 and 4,000 device pixel
// columns, and of a 60 s seance for comparison (a rebuild: the seance's
// block extremes are kept from the first); the same read sample by sample;
// building the block extremes; and the chart points the old way took: every
// sample of both curves as points.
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

// The same envelope read sample by sample, without the seance's block
// extremes: what a rebuild cost before them.
void BM_EnvelopeSampleBySample(benchmark::State& state)
{
    const TZazoList& z = Seance(int(state.range(0)));
    const double tMax = z.Items(z.Count() - 1)->FS / 1000.0;
    const TEnvelopeGrid g = TEnvelopeGrid::ForAxis(0, tMax, 40.5, double(state.range(1)));
    const std::size_t n = std::size_t(z.Count());
    for (auto _ : state) {
        TColumnEnvelope xs(g, n), ys(g, n);
        z.ForEachRun([&](const TZazoData* d, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                const double t = d[i].FS / 1000.0;
                const std::int64_t c = g.Column(t);
                xs.AddInColumn(c, t, d[i].FX / 1000.0);
                ys.AddInColumn(c, t, d[i].FY / 1000.0 + 12);
            }
        });
        benchmark::DoNotOptimize(xs.Take().constData());
        benchmark::DoNotOptimize(ys.Take().constData());
    }
}
BENCHMARK(BM_EnvelopeSampleBySample)
    ->Args({12000, 1000})
    ->Args({12000, 4000})
    ->Unit(benchmark::kMillisecond);

// The block extremes a seance keeps for its envelopes, built once per
// change of its samples.
void BM_EnvelopeBlocks(benchmark::State& state)
{
    const TZazoList& z = Seance(int(state.range(0)));
    for (auto _ : state) {
        const TEnvelopeBlocks b = BuildEnvelopeBlocks(z);
        benchmark::DoNotOptimize(b.Blocks.data());
    }
    state.counters["extra_bytes_per_sample"] =
        double(sizeof(TEnvelopeBlocks::TBlock)) / TEnvelopeBlocks::BlockSize;
}
BENCHMARK(BM_EnvelopeBlocks)->Arg(12000)->Unit(benchmark::kMillisecond);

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
