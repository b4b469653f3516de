// Measurement core: parameters of a 12,000 s seance against a plain loop,
// one device line decoded and stored, procedure files saved and loaded.
#include "base/clock.h"
#include "core/devline.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace kelvor;

namespace {

constexpr int kSamples = 1'200'000; // 12,000 s at 100 Hz

// A seance of n samples, 10 ms apart, swaying around the middle of the feet.
void FillSeance(TZazoList& z, int n)
{
    TManualClock clock(45000);
    TClockGuard guard(&clock);
    z.SetFootLength(270);
    for (int i = 0; i < n; ++i) {
        z.Add(70000 + i % 500, static_cast<int>(8000 * std::sin(i * 0.001)),
              static_cast<int>(-30000 + 6000 * std::cos(i * 0.0007)), false);
        clock.AdvanceMs(10);
    }
}

TZazoList& BigSeance()
{
    static TZazoList z;
    if (z.Count() == 0)
        FillSeance(z, kSamples);
    return z;
}

void BM_CalcValues(benchmark::State& state)
{
    TZazoList& z = BigSeance();
    for (auto _ : state) {
        // Appending and deleting the last sample makes the parameters stale.
        state.PauseTiming();
        z.AddStamped(70000, 0, 0, z.Items(z.Count() - 1)->FT);
        z.Delete(z.Count() - 1);
        state.ResumeTiming();
        z.CalcValues();
        benchmark::DoNotOptimize(z.GetValue(25));
    }
    state.counters["samples"] = z.Count();
}
BENCHMARK(BM_CalcValues)->Unit(benchmark::kMillisecond);

// The same arithmetic as a plain loop over a flat array: the reference the
// calculation is held against.
void BM_FlatLoopReference(benchmark::State& state)
{
    TZazoList& z = BigSeance();
    std::vector<TZazoData> flat;
    flat.reserve(z.Count());
    for (int i = 0; i < z.Count(); ++i)
        flat.push_back(*z.Items(i));
    const double yBeg = -170, xBeg = 100, yEnd = 100, xEnd = 100, zb = -40;
    for (auto _ : state) {
        double sumX = 0, sumY = 0;
        for (const TZazoData& s : flat) {
            sumX += s.FX / 1000.0;
            sumY += s.FY / 1000.0;
        }
        const double n = static_cast<double>(flat.size());
        const double mX = float(sumX / n), mY = float(sumY / n);
        double w = 0, sx = 0, sy = 0, sr = 0, ax = 0, ay = 0, l = 0, lx = 0, ly = 0, lat = 0,
               toe = 0, px = 0, py = 0;
        std::size_t m = 0;
        bool first = true;
        const double slope = (xEnd - xBeg) / (yEnd - yBeg);
        for (const TZazoData& s : flat) {
            const double x = s.FX / 1000.0, y = s.FY / 1000.0;
            if (s.FW > 0) {
                w += s.FW;
                ++m;
            }
            const double ex = x - mX, ey = y - mY, dx = std::fabs(ex), dy = std::fabs(ey);
            sx += dx;
            sy += dy;
            sr += std::sqrt(ex * ex + ey * ey);
            ax = dx > ax ? dx : ax;
            ay = dy > ay ? dy : ay;
            if (!first) {
                const double ddx = x - px, ddy = y - py;
                l += std::sqrt(ddx * ddx + ddy * ddy);
                lx += std::fabs(ddx);
                ly += std::fabs(ddy);
            }
            first = false;
            px = x;
            py = y;
            const double h = xBeg + (y - yBeg) * slope;
            lat += h == 0 ? 0 : x / (2 * h);
            toe += (zb > y ? (zb - y) / (yBeg - zb) : (zb - y) / (zb - yEnd)) / 2;
        }
        benchmark::DoNotOptimize(w + sx + sy + sr + ax + ay + l + lx + ly + lat + toe + double(m));
    }
}
BENCHMARK(BM_FlatLoopReference)->Unit(benchmark::kMillisecond);

void BM_DecodeAndAdd(benchmark::State& state)
{
    QByteArray data("W:11AD0 X:2EE0 Y:14C08 ");
    data.append('\0');
    const QByteArray line =
        BuildDeviceLine("RERUDERA", 0, reinterpret_cast<const std::uint8_t*>(data.constData()), 24);
    TZazoList z;
    z.SetFootLength(270);
    z.SetCalcCoord(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(z.Add(line, false));
        if (z.Count() >= kSamples) {
            state.PauseTiming();
            z.Clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_DecodeAndAdd)->Unit(benchmark::kNanosecond);

// Peak resident memory since the last reset, in bytes.
long long PeakRss()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmHWM:") {
            long long kb = 0;
            f >> kb;
            return kb * 1024;
        }
        f.ignore(1 << 20, '\n');
    }
    return 0;
}
long long CurrentRss()
{
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            long long kb = 0;
            f >> kb;
            return kb * 1024;
        }
        f.ignore(1 << 20, '\n');
    }
    return 0;
}
void ResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct TProcFixture {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    TProcFixture()
    {
        path = dir.filePath(QStringLiteral("big.std"));
        TZazoProcedure proc;
        proc.SetFootLength(270);
        proc.Add(45000, true, sftUSA, 12000)->Assign(&BigSeance());
        proc.SaveToFile(path);
        bytes = QFile(path).size();
    }
};
TProcFixture& ProcFixture()
{
    static TProcFixture f;
    return f;
}

void BM_SaveProcedure(benchmark::State& state)
{
    TProcFixture& fx = ProcFixture();
    TZazoProcedure proc;
    proc.Add(45000, true, sftUSA, 12000)->Assign(&BigSeance());
    const QString path = fx.dir.filePath(QStringLiteral("save.std"));
    for (auto _ : state)
        benchmark::DoNotOptimize(proc.SaveToFile(path));
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_SaveProcedure)->Unit(benchmark::kMillisecond);

void BM_LoadProcedure(benchmark::State& state)
{
    TProcFixture& fx = ProcFixture();
    double peakRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakRss();
        const long long before = CurrentRss();
        state.ResumeTiming();
        {
            TZazoProcedure proc;
            benchmark::DoNotOptimize(proc.LoadFromFile(fx.path));
            const double samplesBytes = double(proc.Items(0)->Count()) * sizeof(TZazoData);
            peakRatio = std::max(peakRatio, double(PeakRss() - before) / samplesBytes);
        }
    }
    state.SetBytesProcessed(state.iterations() * fx.bytes);
    state.counters["peak_mem_over_samples"] = peakRatio;
    state.counters["file_MB"] = fx.bytes / 1e6;
}
BENCHMARK(BM_LoadProcedure)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
