#pragma once
// Min/max envelope of a time series per pixel column of a plot. Each column
// keeps the first, the lowest, the highest and the last sample that fall in
// it, in time order, so a polyline through the envelope covers, column by
// column, exactly the pixels a polyline through every sample covers: no peak
// is lost, and a 1,200,000-sample seance becomes a few thousand points.
// Series with fewer than KeepAllBelow samples per column keep every sample.
// No widgets: the stabilogram on screen and in the Word report both use it.
#include <QList>
#include <QPointF>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kelvor {

class TZazoList;

// Where samples land on the plot: time t is drawn at the pixel x
// Left + (t - TMin) * Scale (the chart's own mapping), and column k holds
// the samples whose x lies in [k, k + 1). Columns outside the plot are kept
// too (the lines into the plot from outside depend on them).
struct TEnvelopeGrid {
    double TMin = 0;
    double Scale = 0; // pixels per time unit
    double Left = 0;
    int Columns = 0; // the plot's width in columns, for the keep-every-sample rule

    // The grid of a plot whose time axis shows [ATMin, ATMax] on the pixels
    // [ALeft, ALeft + AWidth).
    static TEnvelopeGrid ForAxis(double ATMin, double ATMax, double ALeft, double AWidth);
    std::int64_t Column(double t) const
    {
        return static_cast<std::int64_t>(std::floor((t - TMin) * Scale + Left));
    }
    bool operator==(const TEnvelopeGrid&) const = default;
};

// Builds the envelope of one series from samples added in time order.
class TColumnEnvelope {
public:
    static constexpr int KeepAllBelow = 4; // samples per column

    // ASamples: how many samples will be added (decides whether every sample
    // is kept); the grid's Columns must be positive for any reduction.
    TColumnEnvelope(const TEnvelopeGrid& AGrid, std::size_t ASamples);

    void Add(double t, double v)
    {
        if (FKeepAll)
            FPoints.append(QPointF(t, v));
        else
            AddInColumn(FGrid.Column(t), t, v);
    }
    // Add for a sample whose column (FGrid.Column(t)) is known, when series of
    // one time base share it; not for a builder that keeps every sample.
    void AddInColumn(std::int64_t c, double t, double v)
    {
        const TSample s{t, v, FIndex++};
        if (!FOpen || c != FColumn) {
            StartColumn(c, s);
            return;
        }
        // Ties keep the earliest sample: the lowest and highest values are
        // drawn where they were first reached.
        if (v < FMin.V)
            FMin = s;
        if (v > FMax.V)
            FMax = s;
        FLast = s;
    }
    // A run of samples that all fall in column c, given by its first and
    // last sample and its lowest and highest values (the earliest where
    // values tie) with their indices in the series: the same as adding each
    // of the run in turn. ATimeOf(index) gives a sample's time, asked only
    // for an extreme the column keeps. The next sample added takes the index
    // after ALastIndex.
    template <typename FTimeOf>
    void AddRunInColumn(std::int64_t c, double AFirstT, double AFirstV, std::size_t AFirstIndex,
                        double AMinV, std::size_t AMinIndex, double AMaxV, std::size_t AMaxIndex,
                        double ALastT, double ALastV, std::size_t ALastIndex, FTimeOf&& ATimeOf)
    {
        const TSample first{AFirstT, AFirstV, AFirstIndex};
        if (!FOpen || c != FColumn)
            StartColumn(c, first);
        if (AMinV < FMin.V)
            FMin = {ATimeOf(AMinIndex), AMinV, AMinIndex};
        if (AMaxV > FMax.V)
            FMax = {ATimeOf(AMaxIndex), AMaxV, AMaxIndex};
        FLast = {ALastT, ALastV, ALastIndex};
        FIndex = ALastIndex + 1;
    }
    // The points in time order; the builder is empty afterwards.
    QList<QPointF> Take();
    bool KeepsEverySample() const { return FKeepAll; }

private:
    struct TSample {
        double T, V;
        std::size_t Index;
    };
    void Flush();
    void StartColumn(std::int64_t AColumn, const TSample& ASample);

    TEnvelopeGrid FGrid;
    bool FKeepAll;
    QList<QPointF> FPoints;
    bool FOpen = false;
    std::int64_t FColumn = 0;
    std::size_t FIndex = 0;
    TSample FFirst{}, FMin{}, FMax{}, FLast{};
};

// Per block of BlockSize samples of a seance (blocks never straddle the
// sample store's runs): the lowest and highest X and Y and where in the block
// they are first reached, the times of its ends, and whether the time never
// goes back inside it (32 bytes for 64 samples of 40). A block
// whose first and last samples share a column then adds to the envelope at
// the cost of one sample: a rebuild for a new width costs per column, not per
// sample, reading the blocks in order rather than the samples.
struct TEnvelopeBlocks {
    static constexpr std::size_t BlockSize = 64;
    struct TBlock {
        std::int32_t FirstS, LastS;                  // FS of the first and last sample
        std::int32_t MinX, MaxX, MinY, MaxY;         // FX and FY extremes
        std::uint8_t AtMinX, AtMaxX, AtMinY, AtMaxY; // their offsets in the block
        bool Ordered;                                // FS never decreases in the block
    };
    std::vector<TBlock> Blocks; // the complete blocks in order
};
TEnvelopeBlocks BuildEnvelopeBlocks(const TZazoList& ASeance);

// The two stabilogram curves of a seance: X(t) and Y(t) in mm against the
// time since the first sample in seconds, Y moved by AYOffset. Reduced
// curves take whole blocks (the seance's EnvelopeBlocks) where they lie in
// one column; nothing of the samples is kept but the envelope points.
struct TSeanceEnvelope {
    QList<QPointF> X, Y;
};
TSeanceEnvelope BuildSeanceEnvelope(const TZazoList& ASeance, const TEnvelopeGrid& AGrid,
                                    double AYOffset);

} // namespace kelvor
