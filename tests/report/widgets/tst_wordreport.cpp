// The report of a procedure as the export writes it, read back with a real
// XML parser: its tables, texts, formats and pictures, the stabilogram left
// as it was, and failures that leave nothing behind.
#include "core/measures.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "core/widgets/stabilogram.h"
#include "core/zazolist.h"
#include "report/widgets/wordreport.h"
#include "report/worddocument.h"
#include "tests/report/widgets/reportfixture.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <QLineSeries>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// The results table's rows: header, the 26 parameters, the measures.
const int kResultRows = 27 + static_cast<int>(MeasureInfos().size());

// Points in a .docx: twentieths in tables, EMU (12700 a point) for pictures.
QString Twips(double APoints)
{
    return QString::number(qRound(APoints * 20));
}
qint64 Emu(double APixels)
{
    return qRound64(APixels * 0.75 * 12700);
}

QString Attr(const TNode* ANode, const QString& AName)
{
    return ANode ? ANode->Attr(AName) : QStringLiteral("<missing>");
}

const TNode* Path(const TNode* ANode, const QStringList& ANames)
{
    for (const QString& n : ANames) {
        if (!ANode)
            return nullptr;
        ANode = ANode->Kid(n);
    }
    return ANode;
}

// The image part a w:drawing shows.
QImage DrawingImage(const TReport& AReport, const TNode& ADrawing)
{
    const QList<const TNode*> blips = ADrawing.All(QStringLiteral("a:blip"));
    if (blips.size() != 1)
        return QImage();
    const QString id = blips[0]->Attr(QStringLiteral("r:embed"));
    QString error;
    const TNode rels =
        ParseXml(AReport.Parts.value(QStringLiteral("word/_rels/document.xml.rels")), &error);
    for (const TNode* r : rels.Kids(QStringLiteral("Relationship")))
        if (r->Attr(QStringLiteral("Id")) == id)
            return QImage::fromData(
                AReport.Parts.value(QStringLiteral("word/") + r->Attr(QStringLiteral("Target"))));
    return QImage();
}

int CountColour(const QImage& AImage, QColor AColour)
{
    const QImage img = AImage.convertToFormat(QImage::Format_RGB32);
    const QRgb want = AColour.rgb();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (line[x] | 0xff000000u) == want;
    }
    return n;
}

// The wider side of the box around the pixels of a colour.
int ColourSpan(const QImage& AImage, QColor AColour)
{
    const QImage img = AImage.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == AColour)
                box |= QRect(x, y, 1, 1);
    return std::max(box.width(), box.height());
}

QSize Extent(const TNode& ADrawing)
{
    const TNode* e = ADrawing.All(QStringLiteral("wp:extent")).value(0);
    return e ? QSize(e->Attr(QStringLiteral("cx")).toInt(), e->Attr(QStringLiteral("cy")).toInt())
             : QSize();
}

bool Visible(void* ASeries)
{
    return ASeries && static_cast<QLineSeries*>(ASeries)->isVisible();
}

// The body as a list: a table as "<table>", a paragraph as its text with a
// picture as "<picture>".
QStringList Outline(const TReport& AReport)
{
    QStringList out;
    for (const TNode& n : AReport.Body().Children) {
        if (n.Name == QLatin1String("w:tbl")) {
            out << QStringLiteral("<table>");
        } else if (n.Name == QLatin1String("w:p")) {
            QString text = n.WordText();
            for (int i = n.All(QStringLiteral("w:drawing")).size(); i > 0; --i)
                text += QStringLiteral("<picture>");
            out << text;
        }
    }
    return out;
}

// The views of the window: the stabilogram and the results table of a procedure.
struct TViews {
    TStabilogram Stabilogram;
    TfclsCalcRes Results;
    explicit TViews(TZazoProcedure* AProc)
    {
        Stabilogram.Rebuild(AProc);
        Results.UpdateData(AProc);
    }
};

} // namespace

class TestWordReport : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void documentOfTwoSeances()
    {
        // A locale whose short format has a two-digit year.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        auto proc = MakeProcedure();
        TViews views(proc.get());
        // The second seance is unticked in the seance list.
        proc->Items(1)->SetEnabled(false);
        TStabilogram::SetSeanceActive(proc->Items(1), false);

        const QString path = FDir.filePath(QStringLiteral("two.docx"));
        WriteWordReport(proc.get(), views.Stabilogram.Chart(), views.Results.sg, path);
        const TReport rep = ReadReport(path);
        QVERIFY2(rep.ParseError.isEmpty(), qPrintable(rep.ParseError));

        // The stabilogram shows what it showed before.
        QVERIFY(Visible(proc->Items(0)->XSer()) && Visible(proc->Items(0)->YSer()));
        QVERIFY(!Visible(proc->Items(1)->XSer()) && !Visible(proc->Items(1)->YSer()));

        const QStringList outline = Outline(rep);
        const QStringList expected = {QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ"),
                                      QString(),
                                      QStringLiteral("<table>"),
                                      QString(),
                                      QStringLiteral("ЗАПИСИ"),
                                      QStringLiteral("<table>"),
                                      QStringLiteral("\fСтабилограммы"),
                                      QStringLiteral("Сеанс 1"),
                                      QStringLiteral("<picture>"),
                                      QStringLiteral("Сеанс 2"),
                                      QStringLiteral("<picture>"),
                                      QString(),
                                      QStringLiteral("Результаты"),
                                      QStringLiteral("<table>"),
                                      QString()};
        QCOMPARE(outline, expected);

        // Title: centred, Arial 12.
        const TNode* title = rep.Paragraphs().value(0);
        QCOMPARE(Alignment(*title), QStringLiteral("center"));
        for (const TNode* run : title->Kids(QStringLiteral("w:r"))) {
            QCOMPARE(FontName(*run), QStringLiteral("Arial"));
            QCOMPARE(HalfPoints(*run), 24);
        }

        const QList<const TNode*> tables = rep.Tables();
        QCOMPARE(tables.size(), 3);
        // Eyes open and eyes closed: the Romberg column follows the seances.
        const QSize sizes[3] = {{2, 6}, {2, 2}, {5, kResultRows}};
        for (int t = 0; t < 3; ++t) {
            QCOMPARE(Rows(*tables[t]).size(), sizes[t].height());
            for (const TNode* row : Rows(*tables[t]))
                QCOMPARE(Cells(*row).size(), sizes[t].width());
        }

        // Patient: labels right-aligned, values after a blank, dates in the
        // user's locale with the century (as everywhere in the program), 9
        // points, rows 16 points high, padding 20.
        const QStringList labels = {
            QStringLiteral("Ф.И.О.Пациента: "),   QStringLiteral("Дата рождения: "),
            QStringLiteral("Длина стопы (мм): "), QStringLiteral("Дата процедуры: "),
            QStringLiteral("Ф.И.О.Врача: "),      QString()};
        const QStringList values = {QStringLiteral(" Иванов Иван Иванович"),
                                    QStringLiteral(" 5/1/1970"),
                                    QStringLiteral(" 270"),
                                    QStringLiteral(" 3/15/2017"),
                                    QStringLiteral(" Петров П.П."),
                                    QString()};
        const QList<const TNode*> patient = Rows(*tables[0]);
        for (int r = 0; r < 6; ++r) {
            const QList<const TNode*> cells = Cells(*patient[r]);
            QCOMPARE(CellText(*cells[0]), labels[r]);
            QCOMPARE(CellText(*cells[1]), values[r]);
            if (r == 5)
                continue;
            QCOMPARE(Attr(Path(patient[r], {"w:trPr", "w:trHeight"}), "w:val"), Twips(16));
            QCOMPARE(Alignment(*cells[0]->Kid(QStringLiteral("w:p"))), QStringLiteral("right"));
            QCOMPARE(Alignment(*cells[1]->Kid(QStringLiteral("w:p"))), QStringLiteral("left"));
            for (const TNode* run : cells[1]->All(QStringLiteral("w:r"))) {
                QCOMPARE(HalfPoints(*run), 18);
                QVERIFY(!IsBold(*run));
            }
        }
        QCOMPARE(Attr(Path(tables[0], {"w:tblPr", "w:tblCellMar", "w:left"}), "w:w"), Twips(20));

        // Seances: conditions and duration, and the statokinesiogram in its
        // own colour at 200 x 200, drawn at three times that or more.
        const QString conditions[2] = {
            QStringLiteral("Глаза открыты\rАмериканская постановка\rДлительность сеанса: 60 с"),
            QStringLiteral("Глаза закрыты\rЕвропейская постановка\rДлительность сеанса: 30 с")};
        const QList<const TNode*> seanceRows = Rows(*tables[1]);
        for (int i = 0; i < 2; ++i) {
            const QList<const TNode*> cells = Cells(*seanceRows[i]);
            QCOMPARE(CellText(*cells[0]), conditions[i]);
            for (const TNode* run : cells[0]->All(QStringLiteral("w:r")))
                QCOMPARE(HalfPoints(*run), 18);
            const QList<const TNode*> drawings = cells[1]->All(QStringLiteral("w:drawing"));
            QCOMPARE(drawings.size(), 1);
            QCOMPARE(Extent(*drawings[0]), QSize(Emu(200), Emu(200)));
            const QImage img = DrawingImage(rep, *drawings[0]);
            QVERIFY(img.width() >= 600 && img.height() >= 600);
            QVERIFY(CountColour(img, proc->Items(i)->Color()) > 100);
            QCOMPARE(CountColour(img, proc->Items(1 - i)->Color()), 0);
            // Fitted to its own trace: the wider extent of the trace spans
            // 0.8 of the square, however small the sway.
            const double span = ColourSpan(img, proc->Items(i)->Color()) / double(img.width());
            QVERIFY2(std::abs(span - 0.8) < 0.02, qPrintable(QString::number(span)));
        }

        // Stabilograms: each shows its own seance's two curves only, even the
        // unticked one, at 500 x 250 drawn at three times that or more.
        QCOMPARE(rep.Document.All(QStringLiteral("w:br")).size(), 1);
        QList<const TNode*> charts;
        for (const TNode* p : rep.Paragraphs())
            charts << p->All(QStringLiteral("w:drawing"));
        QCOMPARE(charts.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Extent(*charts[i]), QSize(Emu(500), Emu(250)));
            const QImage img = DrawingImage(rep, *charts[i]);
            QVERIFY(img.width() >= 1500 && img.height() >= 750);
            QVERIFY2(CountColour(img, proc->Items(i)->Color()) > 200, "own X curve missing");
            QCOMPARE(CountColour(img, proc->Items(1 - i)->Color()), 0);
        }
        QCOMPARE(rep.Parts.keys().filter(QStringLiteral("word/media/")).size(), 4);

        // Results: the grid's cells, 8 points, single cell borders inside a
        // double frame, widths 130 and 46.
        const TStringGrid* sg = views.Results.sg;
        const TNode& results = *tables[2];
        const QList<const TNode*> gridCols =
            results.Kid(QStringLiteral("w:tblGrid"))->Kids(QStringLiteral("w:gridCol"));
        QCOMPARE(gridCols.size(), 5);
        // Value columns widen to their widest number, never below 46.
        for (int c = 0; c < 2; ++c)
            QCOMPARE(gridCols[c]->Attr(QStringLiteral("w:w")), Twips(c == 0 ? 130 : 46));
        for (int c = 2; c < 5; ++c)
            QVERIFY(gridCols[c]->Attr(QStringLiteral("w:w")).toInt() >= Twips(46).toInt());
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"})
            QCOMPARE(Attr(Path(&results, {"w:tblPr", "w:tblBorders", side}), "w:val"),
                     QStringLiteral("double"));
        const QList<const TNode*> resultRows = Rows(results);
        for (int r = 0; r < kResultRows; ++r) {
            QCOMPARE(Attr(Path(resultRows[r], {"w:trPr", "w:trHeight"}), "w:val"), Twips(16));
            const QList<const TNode*> cells = Cells(*resultRows[r]);
            for (int c = 0; c < 5; ++c) {
                // Seance headings go on with the conditions, a value's spaces do not break.
                QCOMPARE(CellText(*cells[c])
                             .section(QLatin1Char('\r'), 0, 0)
                             .replace(QChar(0xA0), QLatin1Char(' ')),
                         sg->Cells(c, r));
                for (const TNode* run : cells[c]->All(QStringLiteral("w:r")))
                    QCOMPARE(HalfPoints(*run), 16);
                const QString outer[4] = {
                    r == 0 ? "double" : "single", c == 0 ? "double" : "single",
                    r == kResultRows - 1 ? "double" : "single", c == 4 ? "double" : "single"};
                int s = 0;
                for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"})
                    QCOMPARE(Attr(Path(cells[c], {"w:tcPr", "w:tcBorders", side}), "w:val"),
                             outer[s++]);
            }
        }
        QCOMPARE(CellText(*Cells(*resultRows[0])[3]),
                 QStringLiteral("Сеанс 2\rглаза закр.\rевроп."));
        QCOMPARE(CellText(*Cells(*resultRows[0])[4]), QStringLiteral("КР, %"));
        QVERIFY(!CellText(*Cells(*resultRows[23])[2]).isEmpty());
    }

    void eyesAndPlacement_data()
    {
        QTest::addColumn<bool>("openEyes");
        QTest::addColumn<int>("feet");
        QTest::addColumn<QString>("text");
        QTest::newRow("open, American")
            << true << int(sftUSA) << QStringLiteral("Глаза открыты\rАмериканская постановка");
        QTest::newRow("open, European")
            << true << int(sftEuro) << QStringLiteral("Глаза открыты\rЕвропейская постановка");
        QTest::newRow("closed, American")
            << false << int(sftUSA) << QStringLiteral("Глаза закрыты\rАмериканская постановка");
        QTest::newRow("closed, European")
            << false << int(sftEuro) << QStringLiteral("Глаза закрыты\rЕвропейская постановка");
    }
    void eyesAndPlacement()
    {
        QFETCH(bool, openEyes);
        QFETCH(int, feet);
        QFETCH(QString, text);
        auto proc = MakeProcedure();
        proc->Delete(1);
        proc->Items(0)->SetOpenEyes(openEyes);
        proc->Items(0)->SetStandFeet(TStandFeetType(feet));
        const QString path = FDir.filePath(QStringLiteral("one.docx"));
        WriteWordReport(proc.get(), path);
        const TReport rep = ReadReport(path);
        QVERIFY2(rep.ParseError.isEmpty(), qPrintable(rep.ParseError));
        const QList<const TNode*> rows = Rows(*rep.Tables().value(1));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(CellText(*Cells(*rows[0])[0]),
                 text + QStringLiteral("\rДлительность сеанса: 60 с"));
        QCOMPARE(Rows(*rep.Tables().value(2)).size(), kResultRows);
        QCOMPARE(Cells(*Rows(*rep.Tables().value(2))[0]).size(), 3);
    }

    // Without a window the report builds its own stabilogram and results
    // table: the same document, and the seances' series slots untouched.
    void withoutWindowSameDocument()
    {
        auto proc = MakeProcedure();
        const QString own = FDir.filePath(QStringLiteral("own.docx"));
        WriteWordReport(proc.get(), own);
        QCOMPARE(proc->Items(0)->XSer(), nullptr);
        QCOMPARE(proc->Items(1)->YSer(), nullptr);

        TViews views(proc.get());
        void* x0 = proc->Items(0)->XSer();
        const QString window = FDir.filePath(QStringLiteral("window.docx"));
        WriteWordReport(proc.get(), views.Stabilogram.Chart(), views.Results.sg, window);
        WriteWordReport(proc.get(), own);
        QCOMPARE(proc->Items(0)->XSer(), x0);
        QVERIFY(Visible(x0));
        QCOMPARE(ReadReport(own).Parts.value(QStringLiteral("word/document.xml")),
                 ReadReport(window).Parts.value(QStringLiteral("word/document.xml")));
    }

    void emptyData()
    {
        TZazoProcedure empty;
        for (TZazoProcedure* proc : {static_cast<TZazoProcedure*>(nullptr), &empty}) {
            TWordDocument doc;
            try {
                BuildWordReport(doc, proc, nullptr, nullptr);
                QFAIL("no error");
            } catch (const EWordError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Данные пусты!"));
            }
        }
    }

    // A target in a folder that does not exist: the reason comes back, no
    // file is left, and the stabilogram shows what it showed before.
    void failedWriteLeavesNothing()
    {
        auto proc = MakeProcedure();
        TViews views(proc.get());
        proc->Items(0)->SetEnabled(false);
        TStabilogram::SetSeanceActive(proc->Items(0), false);
        const QString folder = FDir.filePath(QStringLiteral("gone"));
        const QString path = folder + QStringLiteral("/report.docx");
        QString error;
        try {
            WriteWordReport(proc.get(), views.Stabilogram.Chart(), views.Results.sg, path);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!Visible(proc->Items(0)->XSer()) && !Visible(proc->Items(0)->YSer()));
        QVERIFY(Visible(proc->Items(1)->XSer()) && Visible(proc->Items(1)->YSer()));
    }
};

QTEST_MAIN(TestWordReport)
#include "tst_wordreport.moc"
