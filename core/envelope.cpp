#include "envelope.h"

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

TSeanceEnvelope BuildSeanceEnvelope(const TZazoList& ASeance, const TEnvelopeGrid& AGrid,
                                    double AYOffset)
{
    const std::size_t n = static_cast<std::size_t>(ASeance.Count());
    TColumnEnvelope xs(AGrid, n), ys(AGrid, n);
    const bool keepAll = xs.KeepsEverySample();
    ASeance.ForEachRun([&](const TZazoData* d, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const double t = d[i].FS / 1000.0;
            if (keepAll) {
                xs.Add(t, d[i].FX / 1000.0);
                ys.Add(t, d[i].FY / 1000.0 + AYOffset);
            } else {
                // Both curves share the time base: one column per sample.
                const std::int64_t c = AGrid.Column(t);
                xs.AddInColumn(c, t, d[i].FX / 1000.0);
                ys.AddInColumn(c, t, d[i].FY / 1000.0 + AYOffset);
            }
        }
    });
    return {xs.Take(), ys.Take()};
}

} // namespace kelvor
