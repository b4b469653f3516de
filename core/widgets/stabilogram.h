#pragma once
// The stabilogram: X(t) and Y(t) of every seance as two line series of one
// chart. The main window shows it; the Word report draws it seance by seance.
#include <QString>

class QChart;
class QLineSeries;
class QValueAxis;

namespace kelvor {

class TZazoList;
class TZazoProcedure;

class TStabilogram {
public:
    // A white chart, legend at the bottom, "t,sec" and "mm" (-120 ... 120)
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

private:
    void UpdateAxisRange();

    QChart* FChart;
    bool FOwnsChart = true;
    QLineSeries* FSeries1;
    QValueAxis* FAxisBottom;
    QValueAxis* FAxisLeft;
};

} // namespace kelvor
