#include "report/widgets/wordreport.h"

#include "report/widgets/reportcontent.h"
#include "report/widgets/screencanvas.h"

#include "base/datetime.h"
#include "core/parampos.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "core/widgets/stabilogram.h"
#include "widgets/stringgrid.h"
#include "core/zazolist.h"
#include "report/worddocument.h"
#include "report/wordpicture.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace kelvor {

namespace {

// Position of the seance duration among the parameters.
constexpr int DurationValue = ppDuration;
constexpr double CellHeight = 16;

const TWdBorderType AllSides[] = {wdBorderTop, wdBorderBottom, wdBorderLeft, wdBorderRight};

void FillCell(TWordTable& ATable, int ARow, int AColumn, const QString& AText, double ASize,
              bool ABold, TWdParagraphAlignment AAlignment, bool ASetHeight)
{
    TWordCell& cell = ATable.Cell(ARow, AColumn);
    cell.Range().SetAlignment(AAlignment);
    cell.Range().SetText(AText);
    TWordRange r = cell.Range();
    r.SetFontSize(ASize);
    r.SetBold(ABold);
    if (ASetHeight)
        cell.SetHeight(CellHeight);
}

// The end of the document, where everything is appended: its last paragraph mark.
TWordRange End(TWordDocument& ADoc)
{
    return ADoc.Range(ADoc.End() - 1);
}

void Title(TWordDocument& ADoc)
{
    TWordRange r = ADoc.Range();
    r.SetFontSize(12);
    r.SetFontName(QStringLiteral("Arial"));
    r.SetAlignment(wdAlignParagraphCenter);
    r.InsertBefore(ReportTitle());
    r.InsertAfter(QStringLiteral("\r\n"));
    r.InsertParagraphAfter();
}

void PatientTable(TWordDocument& ADoc, const TZazoProcedure& AProc)
{
    TWordTable& t = ADoc.AddTable(End(ADoc), 6, 2);
    const QList<TReportField> rows = ReportPatientFields(AProc);
    for (int i = 0; i < rows.size(); ++i) {
        FillCell(t, i + 1, 1, rows[i].Label, 9, false, wdAlignParagraphRight, true);
        FillCell(t, i + 1, 2, QLatin1Char(' ') + rows[i].Value, 9, false, wdAlignParagraphLeft,
                 true);
    }
    t.SetLeftPadding(20);
    t.AutoFitColumn(1);
    t.AutoFitColumn(2);
}

QString Conditions(TZazoList& ASeance)
{
    ASeance.CalcValues();
    const double seconds = std::nearbyint(ASeance.GetValue(DurationValue));
    return (ASeance.OpenEyes() ? QStringLiteral("Глаза открыты")
                               : QStringLiteral("Глаза закрыты")) +
           QStringLiteral("\r\n") +
           (ASeance.StandFeet() == sftEuro ? QStringLiteral("Европейская постановка")
                                           : QStringLiteral("Американская постановка")) +
           QStringLiteral("\r\nДлительность сеанса: ") + QString::number(seconds, 'f', 0) +
           QStringLiteral(" с");
}

void SeanceTable(TWordDocument& ADoc, TZazoProcedure& AProc)
{
    TWordTable& t = ADoc.AddTable(End(ADoc), AProc.Count(), 2);
    for (int i = 0; i < AProc.Count(); ++i) {
        TZazoList* seance = AProc.Items(i);
        FillCell(t, i + 1, 1, Conditions(*seance), 9, false, wdAlignParagraphLeft, false);
        const TWordPicture stato = TWordPicture::Render(ReportStatoSize, [seance](QPainter* p) {
            PaintScreenDrawing(p, ReportStatoSize, [seance](QPainter* s) {
                // Each seance fitted to its own trace: a quiet stander's trace
                // is otherwise a dot on paper.
                seance->Draw(s, QRect(QPoint(0, 0), ReportStatoSize), -1, false, false, true,
                             nullptr, FitView(*seance));
            });
        });
        t.Cell(i + 1, 2).Range().Paste(stato);
    }
}

void Stabilograms(TWordDocument& ADoc, TZazoProcedure& AProc, QChart* AChart)
{
    TSeriesRestore restore(&AProc);
    for (int i = 0; i < AProc.Count(); ++i)
        TStabilogram::SetSeanceActive(AProc.Items(i), false);
    for (int i = 0; i < AProc.Count(); ++i) {
        if (i > 0)
            TStabilogram::SetSeanceActive(AProc.Items(i - 1), false);
        TStabilogram::SetSeanceActive(AProc.Items(i), true);
        const TWordPicture chart = TWordPicture::Render(
            ReportChartSize, [AChart](QPainter* p) { PaintChart(AChart, p, ReportChartSize); });
        TWordRange e = End(ADoc);
        e.SetAlignment(wdAlignParagraphLeft);
        e.SetFontSize(8);
        End(ADoc).InsertAfter(QStringLiteral("Сеанс %1\r\n").arg(i + 1));
        End(ADoc).Paste(chart);
        End(ADoc).InsertAfter(QStringLiteral("\r\n"));
    }
}

// A seance column's heading: the grid's caption and the seance's
// conditions, in words short enough not to break inside the column.
QString SeanceHeading(const QString& ACaption, const TZazoList& ASeance)
{
    return ACaption + QStringLiteral("\r\n") +
           (ASeance.OpenEyes() ? QStringLiteral("глаза откр.") : QStringLiteral("глаза закр.")) +
           QStringLiteral("\r\n") +
           (ASeance.StandFeet() == sftEuro ? QStringLiteral("европ.") : QStringLiteral("амер."));
}

void ResultsTable(TWordDocument& ADoc, const TStringGrid& AGrid, const TZazoProcedure& AProc)
{
    const int rows = AGrid.RowCount();
    const int cols = AGrid.ColCount();
    TWordTable& t = ADoc.AddTable(End(ADoc), rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            QString text = AGrid.Cells(c, r);
            const int seance = c - 2;
            if (r == 0 && seance >= 0 && seance < AProc.Count())
                text = SeanceHeading(text, *AProc.Items(seance));
            else if (r > 0 && c >= 2)
                // The thousands' space of a value must not break it in two.
                text.replace(QLatin1Char(' '), QChar(0xA0));
            FillCell(t, r + 1, c + 1, text, 8, false, wdAlignParagraphLeft, true);
            TWordCell& cell = t.Cell(r + 1, c + 1);
            for (TWdBorderType side : AllSides)
                cell.SetBorder(side, wdLineStyleSingle);
        }
    }
    // The heading comes again on every page the table runs onto.
    t.SetHeadingRows(1);
    t.SetColumnWidth(1, 130);
    // A value column is as wide as its widest number (1000 and more among
    // them) and never narrower than before: no number breaks inside its cell.
    t.SetColumnWidth(2, 46);
    for (int c = 3; c <= cols; ++c) {
        t.AutoFitColumn(c, 2);
        t.SetColumnWidth(c, std::max(46.0, t.ColumnWidth(c)));
    }
    for (TWdBorderType side : AllSides)
        t.SetBorder(side, wdLineStyleDouble);
}

} // namespace

void BuildWordReport(TWordDocument& ADoc, TZazoProcedure* AProc, QChart* AChart,
                     const TStringGrid* AGrid)
{
    if (!AProc || AProc->Count() == 0)
        throw EWordError(QStringLiteral("Данные пусты!"));
    TOwnViews own(AProc);
    if (!AChart)
        AChart = own.Chart();
    if (!AGrid)
        AGrid = own.Grid();

    ADoc.SetHideSpellingErrors(true);
    ADoc.SetHideGrammaticalErrors(true);
    Title(ADoc);
    End(ADoc).SetFontSize(9);
    PatientTable(ADoc, *AProc);
    End(ADoc).InsertAfter(QStringLiteral("\r\nЗАПИСИ\r\n"));
    SeanceTable(ADoc, *AProc);

    End(ADoc).InsertBreak();
    End(ADoc).SetFontSize(9);
    End(ADoc).InsertAfter(QStringLiteral("Стабилограммы\r\n"));
    Stabilograms(ADoc, *AProc, AChart);

    End(ADoc).InsertAfter(QStringLiteral("\r\nРезультаты\r\n"));
    ResultsTable(ADoc, *AGrid, *AProc);
}

QString ReportConditions(TZazoList& ASeance)
{
    return Conditions(ASeance);
}

void WriteWordReport(TZazoProcedure* AProc, QChart* AChart, const TStringGrid* AGrid,
                     const QString& AFileName)
{
    TWordDocument doc;
    BuildWordReport(doc, AProc, AChart, AGrid);
    doc.SaveAs(AFileName);
}

void WriteWordReport(TZazoProcedure* AProc, const QString& AFileName)
{
    WriteWordReport(AProc, nullptr, nullptr, AFileName);
}

} // namespace kelvor
