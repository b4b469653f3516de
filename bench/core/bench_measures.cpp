// The standard measures of a seance against the 26 parameters of the same
// seance, in the same run: a 12,000 s recording at 100 Hz (target: within
// 5× CalcValues) and an ordinary 60 s seance (target: within 2 ms).
#include "core/measures.h"
#include "core/zazolist.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace kelvor;

namespace {

// n samples 10 ms apart (the platform's rate), swaying around the middle of
// the feet; with jitter, the stamps wander ±3 ms as a real clock's do, which
// forces the resampling step.
void FillSeance(TZazoList& z, int n, bool jitter)
{
    z.SetFootLength(270);
    const double t0 = 45000;
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        const double ms = i * 10.0 + (jitter ? static_cast<int>((state >> 16) % 7) - 3 : 0);
        z.AddStamped(70000 + i % 500, static_cast<int>(8000 * std::sin(i * 0.001)),
                     static_cast<int>(-30000 + 6000 * std::cos(i * 0.0007)), t0 + ms / 86400000.0);
    }
}

TZazoList& Seance(int which)
{
    static TZazoList big, minute, minuteJitter;
    TZazoList* all[3] = {&big, &minute, &minuteJitter};
    TZazoList& z = *all[which];
    if (z.Count() == 0)
        FillSeance(z, which == 0 ? 1'200'000 : 6000, which == 2);
    return z;
}

// Appending and deleting the last sample makes both results stale.
void Invalidate(TZazoList& z)
{
    z.AddStamped(70000, 0, 0, z.Items(z.Count() - 1)->FT);
    z.Delete(z.Count() - 1);
}

void BM_CalcValues(benchmark::State& state)
{
    TZazoList& z = Seance(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Invalidate(z);
        state.ResumeTiming();
        z.CalcValues();
        benchmark::DoNotOptimize(z.GetValue(ppSpeedY));
    }
    state.counters["samples"] = z.Count();
}

void BM_Measures(benchmark::State& state)
{
    TZazoList& z = Seance(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Invalidate(z);
        state.ResumeTiming();
        benchmark::DoNotOptimize(z.Measures().y.dispersion);
    }
    state.counters["samples"] = z.Count();
}

} // namespace

// Argument: 0 = 1,200,000 samples, 1 = 60 s at 100 Hz, 2 = the same with clock jitter.
BENCHMARK(BM_CalcValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measures)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
