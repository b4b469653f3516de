#include "report/widgets/wordreport.h"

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
#include <QLocale>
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

QString ShortDate(TDateTime AValue)
{
    // A procedure made without a birthday keeps the day count 0: an empty
    // field rather than 30 December 1899.
    if (AValue == 0)
        return QString();
    return QLocale().toString(DateToQt(AValue), QLocale::ShortFormat);
}

// Draws the chart at ASize, as if its view had that size, and puts the chart
// back as it was. A chart outside any scene (no window) gets one for the call.
// A stabilogram's curves are envelopes per device pixel column: built for the
// picture's pixels while it is drawn, for the view's again afterwards.
void PaintChart(QChart* AChart, QPainter* APainter, QSize ASize)
{
    struct TRestore {
        QChart* Chart;
        QRectF Geometry;
        std::unique_ptr<QGraphicsScene> OwnScene;
        double Density;
        ~TRestore()
        {
            TStabilogram::SetPixelDensity(Chart, Density);
            // A chart in no scene is painted nowhere: its curves stay built
            // for the pictures, the next page's most likely need.
            TStabilogram::HoldEnvelopes(Chart, OwnScene != nullptr);
            Chart->setGeometry(Geometry);
            if (Chart->layout())
                Chart->layout()->activate();
            TStabilogram::HoldEnvelopes(Chart, false);
            if (!OwnScene)
                TStabilogram::Refresh(Chart); // a shown chart at once
            if (OwnScene)
                OwnScene->removeItem(Chart); // the scene must not free the chart
        }
    } restore{AChart, AChart->geometry(), nullptr, TStabilogram::PixelDensity(AChart)};
    TStabilogram::SetPixelDensity(AChart, APainter->device()->devicePixelRatioF());

    QGraphicsScene* scene = AChart->scene();
    if (!scene) {
        restore.OwnScene = std::make_unique<QGraphicsScene>();
        restore.OwnScene->addItem(AChart);
        scene = restore.OwnScene.get();
    }
    AChart->setGeometry(QRectF(restore.Geometry.topLeft(), QSizeF(ASize)));
    if (AChart->layout())
        AChart->layout()->activate();
    TStabilogram::Refresh(AChart);
    scene->render(APainter, QRectF(QPointF(0, 0), QSizeF(ASize)),
                  AChart->mapRectToScene(AChart->rect()), Qt::IgnoreAspectRatio);
}

// Shows a seance's curves exactly when the seance is enabled, on every way
// out of the report, so a failed export leaves the stabilogram as it was.
class TSeriesRestore {
public:
    explicit TSeriesRestore(TZazoProcedure* AProc) : FProc(AProc) {}
    ~TSeriesRestore()
    {
        for (int i = 0; i < FProc->Count(); ++i)
            TStabilogram::SetSeanceActive(FProc->Items(i), FProc->Items(i)->Enabled());
    }
    TSeriesRestore(const TSeriesRestore&) = delete;
    TSeriesRestore& operator=(const TSeriesRestore&) = delete;

private:
    TZazoProcedure* FProc;
};

void Title(TWordDocument& ADoc)
{
    TWordRange r = ADoc.Range();
    r.SetFontSize(12);
    r.SetFontName(QStringLiteral("Arial"));
    r.SetAlignment(wdAlignParagraphCenter);
    r.InsertBefore(QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ"));
    r.InsertAfter(QStringLiteral("\r\n"));
    r.InsertParagraphAfter();
}

void PatientTable(TWordDocument& ADoc, const TZazoProcedure& AProc)
{
    TWordTable& t = ADoc.AddTable(End(ADoc), 6, 2);
    const QString labels[5] = {QStringLiteral("Ф.И.О.Пациента: "),
                               QStringLiteral("Дата рождения: "),
                               QStringLiteral("Длина стопы (мм): "),
                               QStringLiteral("Дата процедуры: "), QStringLiteral("Ф.И.О.Врача: ")};
    const QString values[5] = {AProc.PacientFIO(), ShortDate(AProc.Birthday()),
                               QString::number(AProc.FootLength()), ShortDate(AProc.ProcDate()),
                               AProc.DoctorFIO()};
    for (int i = 0; i < 5; ++i) {
        FillCell(t, i + 1, 1, labels[i], 9, false, wdAlignParagraphRight, true);
        FillCell(t, i + 1, 2, QLatin1Char(' ') + values[i], 9, false, wdAlignParagraphLeft, true);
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
                seance->Draw(s, QRect(QPoint(0, 0), ReportStatoSize), -1, false, false, true,
                             nullptr);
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

// The stabilogram and results table of a procedure shown in no window. The
// seances' series slots are put back as they were when it goes.
class TOwnViews {
public:
    explicit TOwnViews(TZazoProcedure* AProc) : FProc(AProc)
    {
        for (int i = 0; i < AProc->Count(); ++i)
            FSlots.push_back({AProc->Items(i)->XSer(), AProc->Items(i)->YSer()});
    }
    ~TOwnViews()
    {
        if (FStabilogram)
            FStabilogram->Clear(FProc);
        for (int i = 0; i < FProc->Count() && i < static_cast<int>(FSlots.size()); ++i) {
            FProc->Items(i)->SetXSer(FSlots[i].first);
            FProc->Items(i)->SetYSer(FSlots[i].second);
        }
    }
    TOwnViews(const TOwnViews&) = delete;
    TOwnViews& operator=(const TOwnViews&) = delete;

    QChart* Chart()
    {
        if (!FStabilogram) {
            FStabilogram = std::make_unique<TStabilogram>();
            FStabilogram->Rebuild(FProc);
        }
        return FStabilogram->Chart();
    }
    const TStringGrid* Grid()
    {
        if (!FResults) {
            FResults = std::make_unique<TfclsCalcRes>();
            FResults->UpdateData(FProc);
        }
        return FResults->sg;
    }

private:
    TZazoProcedure* FProc;
    std::vector<std::pair<void*, void*>> FSlots;
    std::unique_ptr<TStabilogram> FStabilogram;
    std::unique_ptr<TfclsCalcRes> FResults;
};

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
