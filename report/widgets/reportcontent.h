#pragma once
// What every layout of a procedure's report shows, gathered once: the title,
// the patient fields, each seance's conditions, the stabilogram drawn one
// seance at a time, and the stabilogram and results table of a procedure
// shown in no window. The Word document and the printed page lay it out.
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QChart;
class QPainter;

namespace kelvor {

class TStabilogram;
class TStringGrid;
class TfclsCalcRes;
class TZazoList;
class TZazoProcedure;

QString ReportTitle();

struct TReportField {
    QString Label; // with its colon and a trailing blank, as the table shows it
    QString Value;
};
// Patient, birthday, foot length, procedure date and doctor.
QList<TReportField> ReportPatientFields(const TZazoProcedure& AProc);

// Eyes, placement and duration of a seance, one per line ("\r\n" between).
QString ReportConditions(TZazoList& ASeance);

// Draws the chart at ASize, as if its view had that size, and puts the chart
// back as it was. A chart outside any scene (no window) gets one for the call.
// A stabilogram's curves are envelopes per device pixel column: built for the
// picture's pixels while it is drawn, for the view's again afterwards:
// ADensity columns per chart pixel, or with 0 the painter's device pixels.
void PaintChart(QChart* AChart, QPainter* APainter, QSize ASize, double ADensity = 0);

// Shows a seance's curves exactly when the seance is enabled, on every way
// out of the report, so a failed export leaves the stabilogram as it was.
class TSeriesRestore {
public:
    explicit TSeriesRestore(TZazoProcedure* AProc) : FProc(AProc) {}
    ~TSeriesRestore();
    TSeriesRestore(const TSeriesRestore&) = delete;
    TSeriesRestore& operator=(const TSeriesRestore&) = delete;

private:
    TZazoProcedure* FProc;
};

// Shows the curves of seance AIndex alone.
void ShowSeanceAlone(TZazoProcedure& AProc, int AIndex);

// The stabilogram and results table of a procedure shown in no window. The
// seances' series slots are put back as they were when it goes.
class TOwnViews {
public:
    explicit TOwnViews(TZazoProcedure* AProc);
    ~TOwnViews();
    TOwnViews(const TOwnViews&) = delete;
    TOwnViews& operator=(const TOwnViews&) = delete;

    QChart* Chart();
    const TStringGrid* Grid();

private:
    TZazoProcedure* FProc;
    std::vector<std::pair<void*, void*>> FSlots;
    std::unique_ptr<TStabilogram> FStabilogram;
    std::unique_ptr<TfclsCalcRes> FResults;
};

} // namespace kelvor
