#pragma once
// The Word report of a procedure: title, patient and doctor, one row per
// seance with its conditions and statokinesiogram, a page of stabilograms and
// the results table, written as a .docx document.
#include <QSize>
#include <QString>

class QChart;

namespace kelvor {

class TStringGrid;
class TWordDocument;
class TZazoProcedure;

// Pictures, in screen pixels (shown at 96 pixels to the inch).
inline constexpr QSize ReportStatoSize{200, 200};
inline constexpr QSize ReportChartSize{500, 250};

// Fills an empty document with the report of AProc. The stabilograms are
// drawn from AChart with one seance's two curves shown at a time; afterwards,
// whatever happened, a seance's curves are shown exactly when the seance is
// enabled. The results table copies AGrid's cells. Throws std::exception
// (EWordError from the document layer) whose text is the one to show; "Данные
// пусты!" for no procedure or no seance.
void BuildWordReport(TWordDocument& ADoc, TZazoProcedure* AProc, QChart* AChart,
                     const TStringGrid* AGrid);

// Builds the report and saves it as AFileName. On failure nothing is left
// under that name (an existing file keeps its contents).
void WriteWordReport(TZazoProcedure* AProc, QChart* AChart, const TStringGrid* AGrid,
                     const QString& AFileName);

// The same report without a window: the stabilogram and the results table are
// built for the call and dropped afterwards. Needs a QApplication.
void WriteWordReport(TZazoProcedure* AProc, const QString& AFileName);

} // namespace kelvor
