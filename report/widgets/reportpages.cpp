#include "report/widgets/reportpages.h"

#include "report/widgets/reportcontent.h"
#include "report/widgets/screencanvas.h"
#include "report/widgets/wordreport.h"

#include "base/errors.h"
#include "base/savefile.h"
#include "core/procedure.h"
#include "core/zazolist.h"
#include "widgets/stringgrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace kelvor {

namespace {

// Layout units are screen pixels (96 to the inch), the unit the report's
// pictures are sized in; fonts are given in them as well (12 px = 9 pt).
constexpr double Dpi = 96;
constexpr double CellPadding = 3;
// Stabilogram curves: columns per layout pixel, near a printer's resolution.
constexpr double ChartDensity = 4;

class TPageWriter {
public:
    TPageWriter(QPagedPaintDevice& ADevice, QPainter& APainter)
        : FDevice(ADevice), FPainter(APainter)
    {
        const double scale = ADevice.logicalDpiX() / Dpi;
        FPainter.scale(scale, ADevice.logicalDpiY() / Dpi);
        FWidth = ADevice.width() / scale;
        FHeight = ADevice.height() / (ADevice.logicalDpiY() / Dpi);
    }

    double Width() const { return FWidth; }
    double Y() const { return FY; }
    void Skip(double AHeight) { FY += AHeight; }

    // Starts a new page unless AHeight still fits on this one (or nothing is
    // on this one yet: what is taller than a page is drawn cut).
    void Need(double AHeight)
    {
        if (FY > 0 && FY + AHeight > FHeight)
            NewPage();
    }
    void NewPage()
    {
        if (!FDevice.newPage())
            throw EKelvorError("Не удалось начать новую страницу");
        FY = 0;
    }

    QFont Font(double APixels, bool ABold = false) const
    {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(static_cast<int>(APixels));
        f.setBold(ABold);
        return f;
    }

    // A paragraph of wrapped text across AWidth from AX.
    void Paragraph(const QString& AText, const QFont& AFont, Qt::Alignment AAlign, double AX = 0,
                   double AWidth = -1)
    {
        if (AWidth < 0)
            AWidth = FWidth - AX;
        const double h = TextHeight(AText, AFont, AWidth);
        Need(h);
        FPainter.setFont(AFont);
        FPainter.setPen(Qt::black);
        FPainter.drawText(QRectF(AX, FY, AWidth, h), AAlign | Qt::TextWordWrap, AText);
        FY += h;
    }

    // Pixel sizes are in layout units, so the font's own metrics measure in
    // them; a little width is kept back for glyphs a shade wider on paper.
    static double TextHeight(const QString& AText, const QFont& AFont, double AWidth)
    {
        const QFontMetricsF fm(AFont);
        const QRectF r = fm.boundingRect(QRectF(0, 0, AWidth * 0.95, 1e9),
                                         Qt::TextWordWrap | Qt::AlignLeft, AText);
        return std::ceil(std::max(r.height(), fm.height()));
    }

    QPainter& Painter() { return FPainter; }

private:
    QPagedPaintDevice& FDevice;
    QPainter& FPainter;
    double FWidth = 0, FHeight = 0, FY = 0;
};

void PatientFields(TPageWriter& APage, const TZazoProcedure& AProc)
{
    const QFont font = APage.Font(12);
    const QList<TReportField> fields = ReportPatientFields(AProc);
    double labelWidth = 0;
    for (const TReportField& f : fields)
        labelWidth = std::max(labelWidth, QFontMetricsF(font).horizontalAdvance(f.Label) * 1.1);
    labelWidth = std::min(labelWidth + 20, APage.Width() / 2);
    for (const TReportField& f : fields) {
        const double h = std::max(APage.TextHeight(f.Label, font, labelWidth),
                                  APage.TextHeight(f.Value, font, APage.Width() - labelWidth));
        APage.Need(h);
        QPainter& p = APage.Painter();
        p.setFont(font);
        p.drawText(QRectF(0, APage.Y(), labelWidth, h), Qt::AlignRight | Qt::TextWordWrap, f.Label);
        p.drawText(QRectF(labelWidth, APage.Y(), APage.Width() - labelWidth, h),
                   Qt::AlignLeft | Qt::TextWordWrap, QLatin1Char(' ') + f.Value);
        APage.Skip(h + 2);
    }
}

void Records(TPageWriter& APage, TZazoProcedure& AProc)
{
    const QFont font = APage.Font(12);
    const double pictureX = APage.Width() - ReportStatoSize.width() - CellPadding;
    for (int i = 0; i < AProc.Count(); ++i) {
        TZazoList* seance = AProc.Items(i);
        const QString text =
            ReportConditions(*seance).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const double h = ReportStatoSize.height() + 2 * CellPadding;
        APage.Need(h);
        QPainter& p = APage.Painter();
        const double y = APage.Y();
        p.setPen(QPen(Qt::black, 0.75));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0, y, APage.Width(), h));
        p.drawLine(QPointF(pictureX - CellPadding, y), QPointF(pictureX - CellPadding, y + h));
        p.setFont(font);
        p.drawText(
            QRectF(CellPadding, y + CellPadding, pictureX - 3 * CellPadding, h - 2 * CellPadding),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        p.save();
        p.translate(pictureX, y + CellPadding);
        p.setClipRect(QRect(QPoint(0, 0), ReportStatoSize));
        PaintScreenDrawing(&p, ReportStatoSize, [seance](QPainter* s) {
            // Each seance fitted to its own trace: a quiet stander's trace is
            // otherwise a dot on paper.
            seance->Draw(s, QRect(QPoint(0, 0), ReportStatoSize), -1, false, false, true, nullptr,
                         FitView(*seance));
        });
        p.restore();
        APage.Skip(h);
    }
}

void Stabilograms(TPageWriter& APage, TZazoProcedure& AProc, QChart* AChart)
{
    TSeriesRestore restore(&AProc);
    const QFont font = APage.Font(11);
    for (int i = 0; i < AProc.Count(); ++i) {
        ShowSeanceAlone(AProc, i);
        const QString caption = QStringLiteral("Сеанс %1").arg(i + 1);
        APage.Need(APage.TextHeight(caption, font, APage.Width()) + ReportChartSize.height());
        APage.Paragraph(caption, font, Qt::AlignLeft);
        QPainter& p = APage.Painter();
        p.save();
        p.translate(0, APage.Y());
        p.setClipRect(QRect(QPoint(0, 0), ReportChartSize));
        PaintChart(AChart, &p, ReportChartSize, ChartDensity);
        p.restore();
        APage.Skip(ReportChartSize.height() + 8);
    }
}

// The results table across the page: the first column (the names) as wide
// as the Word report makes it relative to the others, the text wrapped in
// its cells, the header row repeated on every page the table runs onto.
void ResultsTable(TPageWriter& APage, const TStringGrid& AGrid)
{
    const int rows = AGrid.RowCount();
    const int cols = AGrid.ColCount();
    if (rows == 0 || cols == 0)
        return;
    const QFont font = APage.Font(10);
    const QFont headerFont = APage.Font(10, true);
    const double first = 130, other = 46;
    const double k = APage.Width() / (first + other * (cols - 1));
    std::vector<double> x(cols + 1, 0);
    for (int c = 0; c < cols; ++c)
        x[c + 1] = x[c] + (c == 0 ? first : other) * k;

    auto rowHeight = [&](int r) {
        double h = 0;
        for (int c = 0; c < cols; ++c)
            h = std::max(h, APage.TextHeight(AGrid.Cells(c, r), r == 0 ? headerFont : font,
                                             x[c + 1] - x[c] - 2 * CellPadding));
        return h + 2 * CellPadding;
    };
    auto drawRow = [&](int r, double h) {
        QPainter& p = APage.Painter();
        const double y = APage.Y();
        p.setFont(r == 0 ? headerFont : font);
        p.setPen(QPen(Qt::black, 0.75));
        p.setBrush(Qt::NoBrush);
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(x[c], y, x[c + 1] - x[c], h);
            p.drawRect(cell);
            p.drawText(cell.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, AGrid.Cells(c, r));
        }
        APage.Skip(h);
    };
    const double headerHeight = rowHeight(0);
    APage.Need(headerHeight + (rows > 1 ? rowHeight(1) : 0));
    drawRow(0, headerHeight);
    for (int r = 1; r < rows; ++r) {
        const double h = rowHeight(r);
        const double before = APage.Y();
        APage.Need(h);
        if (APage.Y() < before) // a new page: the header again
            drawRow(0, headerHeight);
        drawRow(r, h);
    }
}

} // namespace

void PaintReportPages(QPagedPaintDevice& ADevice, TZazoProcedure* AProc, QChart* AChart,
                      const TStringGrid* AGrid)
{
    if (!AProc || AProc->Count() == 0)
        throw EKelvorError(QStringLiteral("Данные пусты!").toStdString());
    TOwnViews own(AProc);
    if (!AChart)
        AChart = own.Chart();
    if (!AGrid)
        AGrid = own.Grid();

    QPainter painter;
    if (!painter.begin(&ADevice))
        throw EKelvorError(QStringLiteral("Не удалось начать печать").toStdString());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TPageWriter page(ADevice, painter);

    page.Paragraph(ReportTitle(), page.Font(16, true), Qt::AlignHCenter);
    page.Skip(12);
    PatientFields(page, *AProc);
    page.Skip(8);
    page.Paragraph(QStringLiteral("ЗАПИСИ"), page.Font(12, true), Qt::AlignLeft);
    page.Skip(4);
    Records(page, *AProc);

    page.NewPage();
    page.Paragraph(QStringLiteral("Стабилограммы"), page.Font(12, true), Qt::AlignLeft);
    page.Skip(4);
    Stabilograms(page, *AProc, AChart);

    page.Skip(8);
    page.Paragraph(QStringLiteral("Результаты"), page.Font(12, true), Qt::AlignLeft);
    page.Skip(4);
    ResultsTable(page, *AGrid);
    if (!painter.end())
        throw EKelvorError(QStringLiteral("Не удалось завершить печать").toStdString());
}

void WritePdfReport(TZazoProcedure* AProc, QChart* AChart, const TStringGrid* AGrid,
                    const QString& AFileName)
{
    if (!AProc || AProc->Count() == 0)
        throw EKelvorError(QStringLiteral("Данные пусты!").toStdString());
    const QString error = WriteFileSafely(AFileName, [&](QIODevice& ADevice) {
        QPdfWriter pdf(&ADevice);
        pdf.setCreator(QStringLiteral("Kelvor"));
        pdf.setTitle(ReportTitle());
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter));
        PaintReportPages(pdf, AProc, AChart, AGrid);
        return true;
    });
    if (!error.isEmpty())
        throw EKelvorError((AFileName + QStringLiteral(": ") + error).toStdString());
}

void WritePdfReport(TZazoProcedure* AProc, const QString& AFileName)
{
    WritePdfReport(AProc, nullptr, nullptr, AFileName);
}

} // namespace kelvor
