#pragma once
// The stabilogram: X(t) and Y(t) of every seance as two line series of one
// chart. The main window shows it; the Word report draws it seance by seance.
// A series holds the min/max envelope of its samples per pixel column of the
// plot (core/envelope.h), rebuilt when the plot's width, the time axis or the
// seances change: a 12,000 s seance draws like every sample at a fraction of
// the points, and the samples stay only in their seance.
#include "core/envelope.h"

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <QString>
#include <utility>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

namespace kelvor {

class TZazoList;
class TZazoProcedure;

class TStabilogram {
public:
    // A white chart, legend at the bottom (right of the plot when the titles
    // need the room), "t,sec" and "mm" (-120 ... 120)
    // axes, and the red placeholder series Series1.
    TStabilogram();
    ~TStabilogram();
    TStabilogram(const TStabilogram&) = delete;
    TStabilogram& operator=(const TStabilogram&) = delete;

    // The chart; owned by the stabilogram unless TakeChart handed it to a view.
    QChart* Chart() const { return FChart; }
    QChart* TakeChart();
    QLineSeries* Series1() const { return FSeries1; }
    QValueAxis* AxisBottom() const { return FAxisBottom; }
    QValueAxis* AxisLeft() const { return FAxisLeft; }

    // Removes and frees every series (the placeholder included) and clears
    // the series slots of the procedure's seances.
    void Clear(TZazoProcedure* AProc);
    // Adds the two curves of a seance (its parameters computed first); they
    // are active exactly when the seance is enabled.
    void AddSeance(TZazoList* ASeance);
    // Every series removed, then the curves of every seance in order.
    void Rebuild(TZazoProcedure* AProc);
    // Shows or hides both curves of a seance.
    static void SetSeanceActive(TZazoList* ASeance, bool AActive);

    // "hh:nn:ss Открыты Американская".
    static QString SeanceCaption(const TZazoList* ASeance);
    // Y(t) offset of a seance in mm: its nominal zero with NormalizeZero on.
    static double ZeroOffset(const TZazoList* ASeance);

    // The grid the series were last built for, in device pixels.
    const TEnvelopeGrid& Grid() const { return FGrid; }

    // Device pixels per logical pixel of what AChart (a stabilogram's chart)
    // is painted on next: the envelope keeps one column per device pixel.
    // 0 follows the chart's view (1 without one). Takes effect at the next
    // layout of the chart, or at once with Refresh.
    static void SetPixelDensity(QChart* AChart, double ADensity);
    static double PixelDensity(QChart* AChart);
    // Brings the envelopes of AChart up to date with its layout now.
    static void Refresh(QChart* AChart);
    // While held, layouts of AChart leave its envelopes as they are (a chart
    // drawn into pictures and given back a geometry nobody looks at).
    static void HoldEnvelopes(QChart* AChart, bool AHold);

private:
    struct TCurves {
        TZazoList* Seance;
        QLineSeries* X;
        QLineSeries* Y;
        QString Time;       // "hh:nn:ss" of the start
        QString Conditions; // "Открыты Американская"
    };
    void UpdateAxisRange();
    // Legend titles name the seance whole: below the plot on one or two
    // lines while the shown seances' titles fit side by side there, otherwise
    // right of it on as few lines as fit. Lays the chart out at once, which
    // rebuilds the envelopes: only with the time axis up to date. The second
    // form, for a chart about to be laid out at AWidth, leaves the layout to
    // come.
    void ArrangeLegend();
    void ArrangeLegend(double AWidth, bool ALayOut);
    TEnvelopeGrid CurrentGrid() const;
    void Fill(const TCurves& ACurves);
    // Rebuilds every envelope when the grid changed (or always with AForce).
    void RefreshEnvelopes(bool AForce);

    QChart* FChart;
    bool FOwnsChart = true;
    QLineSeries* FSeries1;
    QValueAxis* FAxisBottom;
    QValueAxis* FAxisLeft;
    std::vector<TCurves> FCurves;
    TEnvelopeGrid FGrid;
    std::pair<double, double> FGridAxis{0, 0}; // the time axis FGrid was built for
    double FDensity = 0;
    bool FHold = false;
    bool FBatch = false; // Rebuild fills once at the end
    QMetaObject::Connection FConnections[3];
    bool FLegendPending = false; // titles changed for a resize under way
    // Passes the chart's new width to a callback before the chart handles
    // its resize.
    class TResizeFilter : public QObject {
    public:
        explicit TResizeFilter(std::function<void(double)> AOnResize)
            : FOnResize(std::move(AOnResize))
        {
        }
        bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    private:
        std::function<void(double)> FOnResize;
    };
    TResizeFilter* FResizeFilter = nullptr;
};

} // namespace kelvor
