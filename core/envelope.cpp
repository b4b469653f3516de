#include "envelope.h"

#include "samplestore.h"
#include "zazolist.h"

#include <algorithm>

namespace kelvor {

TEnvelopeGrid TEnvelopeGrid::ForAxis(double ATMin, double ATMax, double ALeft, double AWidth)
{
    TEnvelopeGrid g;
    const double span = ATMax - ATMin;
    g.TMin = ATMin;
    g.Scale = span > 0 && AWidth > 0 ? AWidth / span : 0;
    g.Left = ALeft;
    g.Columns = AWidth > 0 ? static_cast<int>(std::ceil(AWidth)) : 0;
    return g;
}

TColumnEnvelope::TColumnEnvelope(const TEnvelopeGrid& AGrid, std::size_t ASamples)
    : FGrid(AGrid),
      // An axis of no width (not laid out yet) gives no columns to reduce to.
      FKeepAll(AGrid.Columns <= 0 || !(AGrid.Scale > 0) ||
               ASamples < std::size_t(KeepAllBelow) * std::size_t(AGrid.Columns))
{
    FPoints.reserve(
        FKeepAll ? qsizetype(ASamples)
                 : qsizetype(std::min<std::size_t>(ASamples, 4 * std::size_t(AGrid.Columns) + 8)));
}

void TColumnEnvelope::StartColumn(std::int64_t AColumn, const TSample& ASample)
{
    Flush();
    FOpen = true;
    FColumn = AColumn;
    FFirst = FMin = FMax = FLast = ASample;
}

void TColumnEnvelope::Flush()
{
    if (!FOpen)
        return;
    FOpen = false;
    TSample p[4] = {FFirst, FMin, FMax, FLast};
    std::sort(p, p + 4, [](const TSample& a, const TSample& b) { return a.Index < b.Index; });
    for (int i = 0; i < 4; ++i)
        if (i == 0 || p[i].Index != p[i - 1].Index)
            FPoints.append(QPointF(p[i].T, p[i].V));
}

QList<QPointF> TColumnEnvelope::Take()
{
    Flush();
    FIndex = 0;
    QList<QPointF> r;
    r.swap(FPoints);
    return r;
}

// Blocks are counted from the start of the seance and never straddle runs.
static_assert(TChunkedStore<TZazoData>::ChunkSize % TEnvelopeBlocks::BlockSize == 0);

TEnvelopeBlocks BuildEnvelopeBlocks(const TZazoList& ASeance)
{
    constexpr std::size_t B = TEnvelopeBlocks::BlockSize;
    TEnvelopeBlocks r;
    r.Blocks.reserve(static_cast<std::size_t>(ASeance.Count()) / B);
    ASeance.ForEachRun([&](const TZazoData* d, std::size_t count) {
        for (std::size_t s = 0; s + B <= count; s += B) {
            const TZazoData* p = d + s;
            std::uint8_t minX = 0, maxX = 0, minY = 0, maxY = 0;
            bool ordered = true;
            for (std::uint8_t i = 1; i < B; ++i) {
                // Strict comparisons: ties keep the earliest sample.
                if (p[i].FX < p[minX].FX)
                    minX = i;
                if (p[i].FX > p[maxX].FX)
                    maxX = i;
                if (p[i].FY < p[minY].FY)
                    minY = i;
                if (p[i].FY > p[maxY].FY)
                    maxY = i;
                ordered = ordered && p[i].FS >= p[i - 1].FS;
            }
            r.Blocks.push_back({p[0].FS, p[B - 1].FS, p[minX].FX, p[maxX].FX, p[minY].FY,
                                p[maxY].FY, minX, maxX, minY, maxY, ordered});
        }
    });
    return r;
}

TSeanceEnvelope BuildSeanceEnvelope(const TZazoList& ASeance, const TEnvelopeGrid& AGrid,
                                    double AYOffset)
{
    const std::size_t n = static_cast<std::size_t>(ASeance.Count());
    TColumnEnvelope xs(AGrid, n), ys(AGrid, n);
    const bool keepAll = xs.KeepsEverySample();
    if (keepAll) {
        ASeance.ForEachRun([&](const TZazoData* d, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                const double t = d[i].FS / 1000.0;
                xs.Add(t, d[i].FX / 1000.0);
                ys.Add(t, d[i].FY / 1000.0 + AYOffset);
            }
        });
        return {xs.Take(), ys.Take()};
    }
    constexpr std::size_t B = TEnvelopeBlocks::BlockSize;
    const std::vector<TEnvelopeBlocks::TBlock>& blocks = ASeance.EnvelopeBlocks().Blocks;
    std::size_t base = 0; // series index of the run's first sample
    ASeance.ForEachRun([&](const TZazoData* d, std::size_t count) {
        // Both curves share the time base: one column per sample.
        auto one = [&](std::size_t i) {
            const double t = d[i].FS / 1000.0;
            const std::int64_t c = AGrid.Column(t);
            xs.AddInColumn(c, t, d[i].FX / 1000.0);
            ys.AddInColumn(c, t, d[i].FY / 1000.0 + AYOffset);
        };
        std::size_t i = 0;
        for (; i + B <= count; i += B) {
            const std::size_t b = (base + i) / B;
            if (b < blocks.size() && blocks[b].Ordered) {
                const TEnvelopeBlocks::TBlock& k = blocks[b];
                const double t0 = k.FirstS / 1000.0, t1 = k.LastS / 1000.0;
                const std::int64_t c = AGrid.Column(t0);
                // The column is monotonic in time: an ordered block whose
                // ends share a column lies in it entirely.
                if (AGrid.Column(t1) == c) {
                    const std::size_t at = base + i;
                    const TZazoData* p = d + i;
                    auto timeOf = [p, at](std::size_t index) { return p[index - at].FS / 1000.0; };
                    xs.AddRunInColumn(c, t0, p[0].FX / 1000.0, at, k.MinX / 1000.0, at + k.AtMinX,
                                      k.MaxX / 1000.0, at + k.AtMaxX, t1, p[B - 1].FX / 1000.0,
                                      at + B - 1, timeOf);
                    ys.AddRunInColumn(c, t0, p[0].FY / 1000.0 + AYOffset, at,
                                      k.MinY / 1000.0 + AYOffset, at + k.AtMinY,
                                      k.MaxY / 1000.0 + AYOffset, at + k.AtMaxY, t1,
                                      p[B - 1].FY / 1000.0 + AYOffset, at + B - 1, timeOf);
                    continue;
                }
            }
            for (std::size_t j = i; j < i + B; ++j)
                one(j);
        }
        for (; i < count; ++i)
            one(i);
        base += count;
    });
    return {xs.Take(), ys.Take()};
}

const TEnvelopeBlocks& TZazoList::EnvelopeBlocks() const
{
    if (!FEnvelopeBlocks)
        FEnvelopeBlocks = std::make_shared<const TEnvelopeBlocks>(BuildEnvelopeBlocks(*this));
    return *FEnvelopeBlocks;
}

} // namespace kelvor
