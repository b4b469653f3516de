// Results page: the table's layout with and without seances, the split of the
// parameter names, the number formats in two locales, the owner-drawn cells
// and the context menu.
#include "core/measures.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "core/zazolist.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <memory>

using namespace kelvor;

namespace {

const QColor kFace(210, 211, 212);
const QColor kShadow(120, 121, 122);
const QColor kWindow(250, 250, 250);
const QColor kHighlight(10, 60, 200);
const QColor kPaleBlue(240, 251, 255);
// Rows of the 26 parameters with the header row, and all rows with the measures.
const int kParamRows = 27;
const int kAllRows = kParamRows + static_cast<int>(MeasureInfos().size());

// A seance of n samples 1 s apart at the given place and weight.
void Record(TZazoList* s, int n, qint32 w, qint32 x = 0, qint32 y = 0)
{
    s->SetFootLength(270);
    for (int i = 0; i < n; ++i)
        s->AddStamped(w, x, y, 45000.0 + i / 86400.0);
}

// A seance swaying ampX and ampY mm, 50 samples a second for 10 s.
TZazoList* Sway(TZazoProcedure& proc, bool openEyes, double ampX, double ampY, bool enabled = true)
{
    TZazoList* s = proc.Add(45000, openEyes, sftUSA, 10);
    s->SetFootLength(270);
    for (int i = 0; i < 500; ++i)
        s->AddStamped(70000, static_cast<qint32>(std::nearbyint(1000 * ampX * std::sin(i / 8.0))),
                      static_cast<qint32>(std::nearbyint(1000 * ampY * std::cos(i / 13.0))),
                      45000.0 + i / 50.0 / 86400.0);
    s->SetEnabled(enabled);
    return s;
}

int MeasureRow(const char* key)
{
    const auto& infos = MeasureInfos();
    for (std::size_t k = 0; k < infos.size(); ++k)
        if (QByteArray(infos[k].key) == key)
            return kParamRows + static_cast<int>(k);
    return -1;
}

std::unique_ptr<TZazoProcedure> ThreeSeances()
{
    auto proc = std::make_unique<TZazoProcedure>();
    Record(proc->Add(45000, true, sftUSA, 60), 5, 70000);
    Record(proc->Add(45000, false, sftEuro, 60), 5, 80250);
    Record(proc->Add(45000, true, sftUSA, 60), 5, 1234500);
    return proc;
}

QImage drawCell(TfclsCalcRes& form, int col, int row, TGridDrawState state, QRect* rect)
{
    *rect = QRect(5, 4, col == 0 ? 276 : 90, 40);
    QImage img(300, 50, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    form.sgDrawCell(&p, col, row, *rect, state);
    return img;
}

} // namespace

class TestCalcRes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QPalette pal = QApplication::palette();
        pal.setColor(QPalette::Button, kFace);
        pal.setColor(QPalette::Dark, kShadow);
        pal.setColor(QPalette::Base, kWindow);
        pal.setColor(QPalette::Highlight, kHighlight);
        QApplication::setPalette(pal);
    }
    void init()
    {
        ResetMeasurementSettings();
        QLocale::setDefault(QLocale::c());
    }

    void components()
    {
        TfclsCalcRes form;
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Panel1->isHidden());
        QCOMPARE(form.Panel1->height(), 49);
        QVERIFY(form.Panel2->isVisible());
        QCOMPARE(form.sg->FixedCols(), 1);
        QCOMPARE(form.sg->FixedRows(), 1);
        QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(form.font().pointSize(), 8);
        QCOMPARE(form.Proc(), nullptr);
        // The grid sits inside a one-pixel frame.
        QCOMPARE(form.sg->geometry(), form.Panel2->rect().adjusted(1, 1, -1, -1));

        QCOMPARE(form.PopupMenu1->actions(),
                 (QList<QAction*>{form.pmiSaveAs, form.pmiSaveWorrd, form.pmiSavePdf, form.pmiPrint,
                                  form.pmiSaveCsv}));
        QCOMPARE(form.pmiSavePdf->text(), QStringLiteral("Сохранить отчёт в PDF…"));
        QCOMPARE(form.pmiPrint->text(), QStringLiteral("Печать…"));
        QCOMPARE(form.pmiSaveAs->text(), QStringLiteral("Сохранить процедуру"));
        QCOMPARE(form.pmiSaveWorrd->text(), QStringLiteral("Выгрузить в MS WORD"));
        QCOMPARE(form.pmiSaveCsv->text(), QStringLiteral("Сохранить таблицу в CSV…"));
        int saves = 0;
        connect(form.pmiSaveAs, &QAction::triggered, &form, [&saves] { ++saves; });
        form.pmiSaveAs->trigger();
        QCOMPARE(saves, 1);
        emit form.sg->customContextMenuRequested(QPoint(20, 20));
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        form.PopupMenu1->hide();
    }

    void emptyLayout_data()
    {
        QTest::addColumn<int>("seances"); // -1: no procedure
        QTest::addColumn<int>("columns");
        QTest::newRow("no procedure") << -1 << 2;
        QTest::newRow("no seances") << 0 << 2;
        QTest::newRow("seance without samples") << 1 << 3;
    }
    void emptyLayout()
    {
        QFETCH(int, seances);
        QFETCH(int, columns);
        std::unique_ptr<TZazoProcedure> proc;
        if (seances >= 0) {
            proc = std::make_unique<TZazoProcedure>();
            for (int i = 0; i < seances; ++i)
                proc->Add(45000, true, sftUSA, 60);
        }
        TfclsCalcRes form;
        form.SetProc(proc.get());
        QCOMPARE(form.Proc(), proc.get());
        TStringGrid* sg = form.sg;
        QCOMPARE(sg->ColCount(), columns);
        QCOMPARE(sg->RowCount(), 16);
        QCOMPARE(sg->Cells(0, 0), QString());
        QCOMPARE(sg->Cells(1, 0), QStringLiteral("Обозн.(ед.)"));
        QCOMPARE(sg->Cells(0, 1), QStringLiteral("Среднее положение ЦД в фронтальной плоскости"));
        QCOMPARE(sg->Cells(1, 1), QStringLiteral("X(мм)"));
        QCOMPARE(sg->Cells(0, 5),
                 QStringLiteral("Отношение среднеквадратических отклонений сагиттальной "
                                "плоскости к фронтальной"));
        QCOMPARE(sg->Cells(1, 5), QStringLiteral("s/f (ед.)"));
        QCOMPARE(sg->Cells(0, 12), QStringLiteral("Площадь статокинезиограммы"));
        QCOMPARE(sg->Cells(1, 12), QStringLiteral("S(мм2)"));
        QCOMPARE(sg->Cells(0, 15), QStringLiteral("Нагрузка на левую конечность"));
        QCOMPARE(sg->Cells(1, 15), QStringLiteral("Лев% (%)"));
        if (columns == 3) {
            QCOMPARE(sg->Cells(2, 0), QStringLiteral("Сеанс 1"));
            for (int r = 1; r < 16; ++r)
                QCOMPARE(sg->Cells(2, r), QStringLiteral("0.0"));
        }

        // Sizes follow the grid's font.
        const QFontMetrics fm(sg->font());
        QCOMPARE(sg->ColWidths(0), 276);
        QCOMPARE(sg->ColWidths(1), fm.horizontalAdvance(QStringLiteral("Обозн.(ед.)  ")) + 10);
        QCOMPARE(sg->RowHeights(0), int(std::nearbyint(fm.height() * 1.3)));
        QCOMPARE(sg->RowHeights(1), int(std::nearbyint(fm.height() * 2.6)));
        QCOMPARE(sg->RowHeights(15), sg->RowHeights(1));
    }

    void threeSeances()
    {
        auto proc = ThreeSeances(); // nothing computed yet
        TfclsCalcRes form;
        form.UpdateData(proc.get());
        TStringGrid* sg = form.sg;
        // Eyes open, closed, open: a Romberg pair, so one more column.
        QCOMPARE(sg->ColCount(), 6);
        QCOMPARE(sg->RowCount(), kAllRows);
        const QStringList header{QString(),
                                 QStringLiteral("Обозн.(ед.)"),
                                 QStringLiteral("Сеанс 1"),
                                 QStringLiteral("Сеанс 2"),
                                 QStringLiteral("Сеанс 3"),
                                 QStringLiteral("КР, %")};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(sg->Cells(c, 0), header[c]);
        QCOMPARE(sg->Cells(0, 3), QStringLiteral("Вес"));
        QCOMPARE(sg->Cells(1, 3), QStringLiteral("W(кг)"));
        QCOMPARE(sg->Cells(0, 16),
                 QStringLiteral("Среднеквадратическое отклонение ЦД в обеих плоскостях"));
        QCOMPARE(sg->Cells(1, 16), QStringLiteral("(мм)"));
        QCOMPARE(sg->Cells(0, 26), QStringLiteral("Скорость ЦД в сагиттальной плоскости"));
        QCOMPARE(sg->Cells(1, 26), QStringLiteral("Vs(мм/с)"));
        // Row r holds position r - 1: the weight, and the 4 s duration.
        QCOMPARE(sg->Cells(2, 3), QStringLiteral("70.0"));
        QCOMPARE(sg->Cells(3, 3), QStringLiteral("80.25"));
        QCOMPARE(sg->Cells(4, 3), QStringLiteral("1,234.5"));
        QCOMPARE(sg->Cells(2, 23), QStringLiteral("4.0"));
        QCOMPARE(sg->ColWidths(4), sg->ColWidths(1));
    }

    void numberFormats_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected"); // positions 0, 1, 2
        QTest::newRow("decimal comma")
            << QLocale(QLocale::Russian, QLocale::Russia)
            << QStringList{"0,123", "2,0", QStringLiteral("1\u00a0234,5")};
        QTest::newRow("decimal point") << QLocale(QLocale::English, QLocale::UnitedStates)
                                       << QStringList{"0.123", "2.0", "1,234.5"};
    }
    void numberFormats()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        QLocale::setDefault(locale);
        NormalizeZero = 0;
        // Mean X 0.12345 mm (a 32-bit value), mean Y 2 mm, weight 1234.5 kg.
        TZazoProcedure proc;
        TZazoList* s = proc.Add(45000, true, sftUSA, 60);
        s->SetFootLength(270);
        for (int i = 0; i < 20; ++i)
            s->AddStamped(1234500, i < 11 ? 123 : 124, 2000, 45000.0 + i / 86400.0);
        TfclsCalcRes form;
        form.UpdateData(&proc);
        for (int pos = 0; pos < 3; ++pos)
            QCOMPARE(form.sg->Cells(2, pos + 1), expected[pos]);
    }

    void rowsComeFromTheFirstSeanceWithParameters()
    {
        TZazoProcedure proc;
        proc.Add(45000, true, sftUSA, 60); // no samples
        Record(proc.Add(45000, true, sftUSA, 60), 3, 75000);
        TfclsCalcRes form;
        form.UpdateData(&proc);
        QCOMPARE(form.sg->RowCount(), kAllRows);
        QCOMPARE(form.sg->Cells(2, 3), QStringLiteral("0.0"));
        QCOMPARE(form.sg->Cells(3, 3), QStringLiteral("75.0"));
    }

    void namesSplitAtTheFirstComma()
    {
        TZazoProcedure proc;
        TZazoList* s = proc.Add(45000, true, sftUSA, 60);
        Record(s, 3, 70000);
        s->CalcValues();
        // Names of other forms, kept because the parameters are current.
        s->AddNamedValue(QStringLiteral("  Без запятой "), 1);
        s->AddNamedValue(QStringLiteral("Пусто,  "), 2);
        s->AddNamedValue(QStringLiteral(" Вес , W(кг), брутто"), 3);
        TfclsCalcRes form;
        form.UpdateData(&proc);
        TStringGrid* sg = form.sg;
        QCOMPARE(sg->RowCount(), kAllRows + 3);
        QCOMPARE(sg->Cells(0, 27), QStringLiteral("Без запятой"));
        QCOMPARE(sg->Cells(1, 27), QStringLiteral("Без запятой"));
        QCOMPARE(sg->Cells(0, 28), QStringLiteral("Пусто,  "));
        QCOMPARE(sg->Cells(1, 28), QString());
        QCOMPARE(sg->Cells(0, 29), QStringLiteral("Вес"));
        QCOMPARE(sg->Cells(1, 29), QStringLiteral("W(кг), брутто"));
        QCOMPARE(sg->Cells(2, 29), QStringLiteral("3.0"));
    }

    // The measures follow the 26 parameters: "description, designation" rows,
    // blank where a measure is undefined, never 0.
    void measureRows()
    {
        TZazoProcedure proc;
        TZazoList* a = Sway(proc, true, 4, 6);
        Record(proc.Add(45000, true, sftUSA, 60), 2, 70000, 1000, 2000); // two samples
        TfclsCalcRes form;
        form.UpdateData(&proc);
        TStringGrid* sg = form.sg;
        QCOMPARE(sg->ColCount(), 4); // no eyes-closed seance: no Romberg column
        const int S = MeasureRow("ellipseArea"), LS = MeasureRow("lengthOverArea");
        QCOMPARE(sg->Cells(0, S), QStringLiteral("Площадь статокинезиограммы"));
        QCOMPARE(sg->Cells(1, S), QStringLiteral("S(мм2)"));
        QCOMPARE(sg->Cells(0, LS),
                 QStringLiteral("Отношение длины статокинезиограммы к её площади"));
        QCOMPARE(sg->Cells(1, LS), QStringLiteral("L/S (1/мм)"));
        QCOMPARE(sg->Cells(1, MeasureRow("x.f50")), QStringLiteral("F50x(Гц)"));
        QCOMPARE(sg->Cells(1, MeasureRow("y.totalPower")), QStringLiteral("Py(мм2)"));
        const TMeasures& m = a->Measures();
        QCOMPARE(sg->Cells(2, S), FormatResultValue(*m.ellipseArea));
        QCOMPARE(sg->Cells(2, MeasureRow("y.f95")), FormatResultValue(*m.y.f95));
        // Two samples at one place: no ellipse, no spectrum; a spread of 0.
        QCOMPARE(sg->Cells(3, S), QString());
        QCOMPARE(sg->Cells(3, LS), QString());
        QCOMPARE(sg->Cells(3, MeasureRow("x.totalPower")), QString());
        QCOMPARE(sg->Cells(3, MeasureRow("sdX")), QStringLiteral("0.0"));
        // Every measure row and only those carry a definition.
        for (int r = 0; r < sg->RowCount(); ++r)
            QCOMPARE(form.RowTip(r).isEmpty(), r < kParamRows);
    }

    // Resting the mouse on a measure's row shows its definition.
    void tooltipOnAMeasureRow()
    {
        auto proc = ThreeSeances();
        TfclsCalcRes form;
        form.resize(700, 4000); // every row in view
        form.UpdateData(proc.get());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* vp = form.sg->viewport();
        const int row = MeasureRow("ellipseArea");
        const QPoint at = form.sg->CellRect(0, row).center();
        QHelpEvent help(QEvent::ToolTip, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), MeasureInfos()[row - kParamRows].tip);
        QVERIFY(QToolTip::text().contains(QStringLiteral("95 %")));
        // On a parameter's row: nothing.
        const QPoint on = form.sg->CellRect(0, 3).center();
        QHelpEvent none(QEvent::ToolTip, on, vp->mapToGlobal(on));
        QApplication::sendEvent(vp, &none);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void rombergColumn_data()
    {
        // Seances: eyes open?, sway X, sway Y, enabled?
        QTest::addColumn<QList<QList<double>>>("seances");
        QTest::addColumn<bool>("column");
        QTest::newRow("eyes open only")
            << QList<QList<double>>{{1, 4, 6, 1}, {1, 3, 5, 1}} << false;
        QTest::newRow("partner disabled")
            << QList<QList<double>>{{1, 4, 6, 1}, {0, 8, 9, 0}} << false;
        QTest::newRow("a disabled seance takes no part")
            << QList<QList<double>>{{1, 4, 6, 1}, {0, 8, 9, 1}, {0, 50, 50, 0}} << true;
        QTest::newRow("zero eyes-open mean")
            << QList<QList<double>>{{1, 0, 6, 1}, {0, 8, 9, 1}} << true;
    }

    void rombergColumn()
    {
        QFETCH(QList<QList<double>>, seances);
        QFETCH(bool, column);
        TZazoProcedure proc;
        for (const QList<double>& s : seances)
            Sway(proc, s[0] != 0, s[1], s[2], s[3] != 0);
        TfclsCalcRes form;
        form.UpdateData(&proc);
        TStringGrid* sg = form.sg;
        const int n = static_cast<int>(seances.size());
        QCOMPARE(sg->ColCount(), 2 + n + (column ? 1 : 0));
        if (!column)
            return;
        const int col = 2 + n;
        QCOMPARE(sg->Cells(col, 0), QStringLiteral("КР, %"));
        // Only the quotient's positions and measures are filled.
        QCOMPARE(sg->Cells(col, 1 + ppMeanX), QString());
        QCOMPARE(sg->Cells(col, 1 + ppDuration), QString());
        QCOMPARE(sg->Cells(col, MeasureRow("x.f50")), QString());
        // Eyes open is seance 1, eyes closed seance 2, in every row.
        auto rq = [&](auto get) { return FormatResultValue(100 * get(1) / get(0)); };
        const int sdY = MeasureRow("sdY");
        QCOMPARE(sg->Cells(col, sdY), rq([&](int i) { return *proc.Items(i)->Measures().sdY; }));
        QCOMPARE(sg->Cells(col, 1 + ppLength),
                 rq([&](int i) { return proc.Items(i)->GetValue(ppLength); }));
        const bool zeroX = seances[0][1] == 0;
        QCOMPARE(sg->Cells(col, MeasureRow("sdX")).isEmpty(), zeroX);
        QCOMPARE(sg->Cells(col, 1 + ppDeviationX).isEmpty(), zeroX);
        QCOMPARE(sg->Cells(col, MeasureRow("ellipseArea")).isEmpty(), zeroX);
    }

    void rebuildKeepsNothingOfTheLastTable()
    {
        TZazoProcedure first, second;
        TZazoList* a = first.Add(45000, true, sftUSA, 60);
        Record(a, 3, 70000);
        a->CalcValues();
        a->AddNamedValue(QStringLiteral("Дополнительно, Д(ед.)"), 1);
        TZazoList* b = second.Add(45000, true, sftUSA, 60);
        Record(b, 3, 70000);
        b->CalcValues();
        b->AddNamedValue(QStringLiteral("Без обозначения,"), 1);
        TfclsCalcRes form;
        form.UpdateData(&first);
        QCOMPARE(form.sg->Cells(1, 27), QStringLiteral("Д(ед.)"));
        form.UpdateData(&second);
        QCOMPARE(form.sg->Cells(1, 27), QString());
        form.UpdateData(ThreeSeances().get());
        form.UpdateData(nullptr);
        QCOMPARE(form.sg->ColCount(), 2);
        QCOMPARE(form.sg->RowCount(), 16);
        QCOMPARE(form.sg->Cells(2, 0), QString());
    }

    void cellColours_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("lines");
        QTest::newRow("description") << 0 << 3 << int(gdFixed) << kFace << kShadow;
        QTest::newRow("header") << 2 << 0 << int(gdFixed) << kFace << kShadow;
        QTest::newRow("even row") << 2 << 2 << 0 << kPaleBlue << kFace;
        QTest::newRow("odd row") << 2 << 3 << 0 << kWindow << kFace;
        QTest::newRow("designation") << 1 << 4 << 0 << kPaleBlue << kFace;
        QTest::newRow("selected") << 1 << 1 << int(gdSelected) << kHighlight << kFace;
        QTest::newRow("selected and focused")
            << 2 << 5 << int(gdSelected | gdFocused) << kHighlight << kFace;
        QTest::newRow("focused") << 2 << 5 << int(gdFocused) << kShadow << kFace;
    }
    void cellColours()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, state);
        QFETCH(QColor, background);
        QFETCH(QColor, lines);
        auto proc = ThreeSeances();
        TfclsCalcRes form;
        form.UpdateData(proc.get());
        QRect r;
        const QImage img = drawCell(form, col, row, TGridDrawState(state), &r);
        const int right = r.x() + r.width(), bottom = r.y() + r.height();
        QCOMPARE(img.pixelColor(r.left() + 1, r.top() + 1), background);
        QCOMPARE(img.pixelColor(right - 2, r.top() + 1), background);
        // Bottom and right edges only, inside the cell.
        QCOMPARE(img.pixelColor(r.left(), bottom - 1), lines);
        QCOMPARE(img.pixelColor(right - 1, bottom - 1), lines);
        QCOMPARE(img.pixelColor(right - 1, r.top() + 1), lines);
        QCOMPARE(img.pixelColor(r.left(), r.top()), background);
        QCOMPARE(img.pixelColor(right - 1, r.top()), background);
        QCOMPARE(img.pixelColor(right, r.top() + 1), QColor(Qt::magenta));
        QCOMPARE(img.pixelColor(r.left(), bottom), QColor(Qt::magenta));
    }

    // The same text in rows 7 and 9 (same background) looks the same unless a
    // row number is drawn in front of it.
    void rowNumbersOnlyInColumnZero()
    {
        auto proc = ThreeSeances();
        TfclsCalcRes form;
        form.UpdateData(proc.get());
        for (int col = 0; col < 4; ++col) {
            form.sg->SetCells(col, 9, form.sg->Cells(col, 7));
            QRect r;
            const TGridDrawState state = col == 0 ? TGridDrawState(gdFixed) : TGridDrawState();
            const QImage seven = drawCell(form, col, 7, state, &r);
            const QImage nine = drawCell(form, col, 9, state, &r);
            QCOMPARE(seven != nine, col == 0);
        }
        // Row 0 of column 0 is empty: no number either.
        QRect r;
        const QImage corner = drawCell(form, 0, 0, gdFixed, &r);
        QImage blank(corner.size(), QImage::Format_RGB32);
        blank.fill(Qt::magenta);
        QPainter p(&blank);
        p.fillRect(r, kFace);
        p.setPen(kShadow);
        p.drawLine(r.left(), r.bottom(), r.right() - 1, r.bottom());
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        p.end();
        QCOMPARE(corner, blank);
    }

    void currentCellFollowsKeysAndClicks()
    {
        auto proc = ThreeSeances();
        TfclsCalcRes form;
        form.resize(500, 300);
        form.UpdateData(proc.get());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TStringGrid* sg = form.sg;
        QCOMPARE(sg->Col(), 1);
        QCOMPARE(sg->Row(), 1);
        sg->setFocus();
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(sg, Qt::Key_Down);
        QCOMPARE(sg->Row(), 26);
        QVERIFY(sg->TopRow() > 1); // scrolled: the last row is in view
        const QRect last = sg->CellRect(sg->Col(), 26);
        QVERIFY(!last.isEmpty());
        QVERIFY(last.bottom() < sg->viewport()->height());
        QTest::keyClick(sg, Qt::Key_Right);
        QCOMPARE(sg->Col(), 2);
        const int row = sg->TopRow() + 1;
        QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, sg->CellRect(1, row).center());
        QCOMPARE(sg->Col(), 1);
        QCOMPARE(sg->Row(), row);
        // Fixed cells cannot become current.
        QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(sg->Col(), 1);
        QCOMPARE(sg->Row(), row);
    }
};

QTEST_MAIN(TestCalcRes)
#include "tst_calcres.moc"
