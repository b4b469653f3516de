#pragma once
// The report of a procedure on paper: the same content as the Word report
// (title, patient, seances with their statokinesiograms, stabilograms and the
// results table) laid out by Qt's painter on the pages of a PDF file or a
// printer. Text stays text and drawings stay lines, so the PDF can be
// searched and printed at any size.
#include <QString>

class QChart;
class QPagedPaintDevice;

namespace kelvor {

class TStringGrid;
class TZazoProcedure;

// Paints the report on ADevice, whose page size and margins are already set
// (a QPdfWriter, or a QPrinter the print dialog set up). AChart and AGrid as
// for the Word report: null builds them for the call. Throws std::exception
// with the text to show; "Данные пусты!" for no procedure or no seance.
void PaintReportPages(QPagedPaintDevice& ADevice, TZazoProcedure* AProc, QChart* AChart,
                      const TStringGrid* AGrid);

// The report as a PDF file on A4. On failure nothing is left under the name
// (an existing file keeps its contents).
void WritePdfReport(TZazoProcedure* AProc, QChart* AChart, const TStringGrid* AGrid,
                    const QString& AFileName);
// The same without a window. Needs a QApplication.
void WritePdfReport(TZazoProcedure* AProc, const QString& AFileName);

} // namespace kelvor
