// The report document: what the ranges and tables do to the text, and what a
// reader finds in the .docx (read back with libzip and a real XML parser).
#include "report/worddocument.h"
#include "tests/report/docxtest.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

namespace {

const QString W = QStringLiteral("w:");

QString N(const char* AName)
{
    return QString::fromLatin1(AName);
}

// The w:body of the document as written.
TNode Body(const TWordDocument& ADoc)
{
    const QMap<QString, QByteArray> parts = ReadZip(ADoc.ToDocx());
    QString error;
    const TNode doc = ParseXml(parts.value(QStringLiteral("word/document.xml")), &error);
    if (!error.isEmpty())
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    const TNode* body = doc.Kid(N("w:body"));
    return body ? *body : TNode{};
}

QStringList ParagraphTexts(const TNode& AParent)
{
    QStringList out;
    for (const TNode* p : AParent.Kids(N("w:p")))
        out << p->WordText();
    return out;
}

const TNode* CellNode(const TNode& ATable, int ARow, int AColumn)
{
    const auto rows = ATable.Kids(N("w:tr"));
    if (ARow < 1 || ARow > rows.size())
        return nullptr;
    const auto cells = rows[ARow - 1]->Kids(N("w:tc"));
    return AColumn >= 1 && AColumn <= cells.size() ? cells[AColumn - 1] : nullptr;
}

QString BorderOf(const TNode& AParent, const char* AContainer, const char* ASide)
{
    const TNode* pr = AParent.Kid(AParent.Name == N("w:tbl") ? N("w:tblPr") : N("w:tcPr"));
    const TNode* box = pr ? pr->Kid(N(AContainer)) : nullptr;
    const TNode* side = box ? box->Kid(N(ASide)) : nullptr;
    return side ? side->Attr(N("w:val")) : QString();
}

} // namespace

class TestWordDocument : public QObject {
    Q_OBJECT

    QMap<QString, QByteArray> FParts;
    TNode FBody;
    QList<const TNode*> FTables;

    const TNode* ParagraphWith(const QString& AText) const
    {
        for (const TNode* p : FBody.Kids(N("w:p")))
            if (p->WordText().contains(AText))
                return p;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        TWordDocument doc;
        BuildSampleReport(doc);
        FParts = ReadZip(doc.ToDocx());
        QString error;
        const TNode root = ParseXml(FParts.value(QStringLiteral("word/document.xml")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(root.Name, N("w:document"));
        QVERIFY(root.Kid(N("w:body")));
        FBody = *root.Kid(N("w:body"));
        FTables = FBody.Kids(N("w:tbl"));
    }

    void partsAreWellFormedAndLinked()
    {
        for (auto it = FParts.cbegin(); it != FParts.cend(); ++it) {
            if (!it.key().endsWith(QLatin1String(".xml")) &&
                !it.key().endsWith(QLatin1String(".rels")))
                continue;
            QString error;
            ParseXml(it.value(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(it.key() + QLatin1String(": ") + error));
        }
        const TNode types = ParseXml(FParts.value(QStringLiteral("[Content_Types].xml")), nullptr);
        QStringList overrides, defaults;
        for (const TNode* o : types.Kids(N("Override")))
            overrides << o->Attr(N("PartName")) + QLatin1Char('=') + o->Attr(N("ContentType"));
        for (const TNode* d : types.Kids(N("Default")))
            defaults << d->Attr(N("Extension")) + QLatin1Char('=') + d->Attr(N("ContentType"));
        QVERIFY(overrides.contains(QStringLiteral(
            "/word/document.xml=application/vnd.openxmlformats-officedocument.wordprocessingml."
            "document.main+xml")));
        QVERIFY(defaults.contains(QStringLiteral("png=image/png")));
        for (const QString& o : overrides)
            QVERIFY2(FParts.contains(o.section(QLatin1Char('='), 0, 0).mid(1)), qPrintable(o));

        const TNode rels = ParseXml(FParts.value(QStringLiteral("_rels/.rels")), nullptr);
        bool main = false;
        for (const TNode* r : rels.Kids(N("Relationship")))
            main = main || (r->Attr(N("Target")) == QLatin1String("word/document.xml") &&
                            r->Attr(N("Type")).endsWith(QLatin1String("/officeDocument")));
        QVERIFY(main);
        // The document ends with a paragraph, then the section.
        QCOMPARE(FBody.Children.back().Name, N("w:sectPr"));
        QCOMPARE(FBody.Children[FBody.Children.size() - 2].Name, N("w:p"));
    }

    void titleAndHeadings()
    {
        const TNode& title = FBody.Children.front();
        QCOMPARE(title.Name, N("w:p"));
        QCOMPARE(title.WordText(), QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ"));
        QCOMPARE(Alignment(title), N("center"));
        const TNode* run = title.Kid(N("w:r"));
        QVERIFY(run);
        QCOMPARE(FontName(*run), N("Arial"));
        QCOMPARE(HalfPoints(*run), 24);
        QVERIFY(!IsBold(*run));

        // New paragraphs keep the title's alignment and font name until changed.
        const TNode* records = ParagraphWith(QStringLiteral("ЗАПИСИ"));
        QVERIFY(records);
        QCOMPARE(Alignment(*records), N("center"));
        QCOMPARE(FontName(*records->Kid(N("w:r"))), N("Arial"));
        QCOMPARE(HalfPoints(*records->Kid(N("w:r"))), 18);

        const TNode* stab = ParagraphWith(QStringLiteral("Стабилограммы"));
        QVERIFY(stab);
        QCOMPARE(stab->WordText(), QStringLiteral("\fСтабилограммы"));
        QCOMPARE(HalfPoints(*stab->Kids(N("w:r")).back()), 18);

        for (const char* s : {"Сеанс 1", "Сеанс 2"}) {
            const TNode* p = ParagraphWith(QString::fromUtf8(s));
            QVERIFY(p);
            QCOMPARE(Alignment(*p), N("left"));
            QCOMPARE(HalfPoints(*p->Kid(N("w:r"))), 16);
        }
        const TNode* results = ParagraphWith(QStringLiteral("Результаты"));
        QVERIFY(results);
        QCOMPARE(Alignment(*results), N("left"));
    }

    void tableSizesAndTexts()
    {
        QCOMPARE(FTables.size(), 3);
        const QList<QPair<int, int>> sizes = {
            {6, 2}, {2, 2}, {SampleResultRows, SampleResultColumns}};
        for (int t = 0; t < 3; ++t) {
            const auto rows = FTables[t]->Kids(N("w:tr"));
            QCOMPARE(rows.size(), sizes[t].first);
            for (const TNode* row : rows)
                QCOMPARE(row->Kids(N("w:tc")).size(), sizes[t].second);
            const TNode* grid = FTables[t]->Kid(N("w:tblGrid"));
            QVERIFY(grid);
            QCOMPARE(grid->Kids(N("w:gridCol")).size(), sizes[t].second);
        }

        const TNode& patient = *FTables[0];
        QCOMPARE(CellNode(patient, 3, 1)->WordText(), QStringLiteral("Длина стопы (мм): "));
        QCOMPARE(CellNode(patient, 3, 2)->WordText(), QStringLiteral(" 270"));
        const TNode* label = CellNode(patient, 1, 1)->Kid(N("w:p"));
        const TNode* value = CellNode(patient, 1, 2)->Kid(N("w:p"));
        QCOMPARE(Alignment(*label), N("right"));
        QCOMPARE(Alignment(*value), N("left"));
        QCOMPARE(HalfPoints(*value->Kid(N("w:r"))), 18);
        QCOMPARE(FontName(*value->Kid(N("w:r"))), N("Arial"));
        QCOMPARE(CellNode(patient, 6, 1)->WordText(), QString());

        // Each line of the conditions is a paragraph of its own in the cell.
        const TNode& seances = *FTables[1];
        QCOMPARE(
            ParagraphTexts(*CellNode(seances, 2, 1)),
            (QStringList{QStringLiteral("Глаза закрыты"), QStringLiteral("Европейская постановка"),
                         QStringLiteral("Длительность сеанса: 30")}));
        for (const TNode* p : CellNode(seances, 1, 1)->Kids(N("w:p")))
            QCOMPARE(Alignment(*p), N("left"));

        const TNode& results = *FTables[2];
        QCOMPARE(CellNode(results, 1, 3)->WordText(), QStringLiteral("Сеанс 1"));
        QCOMPARE(CellNode(results, 27, 1)->WordText(), QStringLiteral("Параметр номер 26"));
        QCOMPARE(HalfPoints(*CellNode(results, 5, 4)->Kid(N("w:p"))->Kid(N("w:r"))), 16);
    }

    void patientTableLayout()
    {
        const TNode& patient = *FTables[0];
        const TNode* mar = patient.Kid(N("w:tblPr"))->Kid(N("w:tblCellMar"));
        QVERIFY(mar);
        QCOMPARE(mar->Kid(N("w:left"))->Attr(N("w:w")), N("400")); // 20 pt
        const auto rows = patient.Kids(N("w:tr"));
        for (int r = 0; r < 6; ++r) {
            const TNode* trPr = rows[r]->Kid(N("w:trPr"));
            if (r < 5) {
                QVERIFY(trPr);
                QCOMPARE(trPr->Kid(N("w:trHeight"))->Attr(N("w:val")), N("320"));
                QCOMPARE(trPr->Kid(N("w:trHeight"))->Attr(N("w:hRule")), N("atLeast"));
            } else {
                QVERIFY(!trPr); // row 6 keeps the height its text needs
            }
        }
        // Fitted to the text: far narrower than the page, wide enough for the
        // padding and the longest label in Arial 9 (about 80 pt).
        const auto cols = patient.Kid(N("w:tblGrid"))->Kids(N("w:gridCol"));
        const int c1 = cols[0]->Attr(N("w:w")).toInt();
        const int c2 = cols[1]->Attr(N("w:w")).toInt();
        QVERIFY2(c1 > (20 + 5.4 + 60) * 20 && c1 < (20 + 5.4 + 120) * 20,
                 qPrintable(QString::number(c1)));
        QVERIFY2(c2 > (20 + 5.4 + 60) * 20 && c2 < (20 + 5.4 + 140) * 20,
                 qPrintable(QString::number(c2)));
        // Every cell of a column has the column's width.
        for (const TNode* row : rows)
            QCOMPARE(
                row->Kids(N("w:tc"))[0]->Kid(N("w:tcPr"))->Kid(N("w:tcW"))->Attr(N("w:w")).toInt(),
                c1);
    }

    void resultsTableLayout()
    {
        const TNode& results = *FTables[2];
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"})
            QCOMPARE(BorderOf(results, "w:tblBorders", side), N("double"));
        QCOMPARE(BorderOf(results, "w:tblBorders", "w:insideH"), N("single"));

        QStringList widths;
        for (const TNode* g : results.Kid(N("w:tblGrid"))->Kids(N("w:gridCol")))
            widths << g->Attr(N("w:w"));
        QCOMPARE(widths, (QStringList{N("2600"), N("920"), N("920"), N("920")}));

        for (int r = 1; r <= SampleResultRows; ++r) {
            const TNode* tr = results.Kids(N("w:tr"))[r - 1];
            QCOMPARE(tr->Kid(N("w:trPr"))->Kid(N("w:trHeight"))->Attr(N("w:val")), N("320"));
            for (int c = 1; c <= SampleResultColumns; ++c) {
                const TNode& cell = *CellNode(results, r, c);
                // Single lines inside; the table's double frame wins on its edge.
                QCOMPARE(BorderOf(cell, "w:tcBorders", "w:top"),
                         r == 1 ? N("double") : N("single"));
                QCOMPARE(BorderOf(cell, "w:tcBorders", "w:bottom"),
                         r == SampleResultRows ? N("double") : N("single"));
                QCOMPARE(BorderOf(cell, "w:tcBorders", "w:left"),
                         c == 1 ? N("double") : N("single"));
                QCOMPARE(BorderOf(cell, "w:tcBorders", "w:right"),
                         c == SampleResultColumns ? N("double") : N("single"));
            }
        }
    }

    void picturesAreEmbedded()
    {
        const TNode rels =
            ParseXml(FParts.value(QStringLiteral("word/_rels/document.xml.rels")), nullptr);
        QMap<QString, const TNode*> byId;
        for (const TNode* r : rels.Kids(N("Relationship")))
            byId.insert(r->Attr(N("Id")), r);

        struct TExpect {
            const TNode* Where;
            QSize Pixels;
            qint64 Cx, Cy;
        };
        QList<TExpect> expect;
        for (int r = 1; r <= 2; ++r)
            expect.append({CellNode(*FTables[1], r, 2), QSize(800, 800), 150 * 12700, 150 * 12700});
        for (const char* s : {"Сеанс 1", "Сеанс 2"}) {
            // The picture stands in the paragraph after its caption.
            const auto paras = FBody.Kids(N("w:p"));
            const int i = paras.indexOf(ParagraphWith(QString::fromUtf8(s)));
            QVERIFY(i >= 0 && i + 1 < paras.size());
            expect.append({paras[i + 1], QSize(2000, 1000), 375 * 12700, qint64(187.5 * 12700)});
        }
        QSet<QString> targets;
        for (const TExpect& e : expect) {
            QVERIFY(e.Where);
            const auto blips = e.Where->All(N("a:blip"));
            QCOMPARE(blips.size(), 1);
            const TNode* rel = byId.value(blips[0]->Attr(N("r:embed")));
            QVERIFY(rel);
            QVERIFY(rel->Attr(N("Type")).endsWith(QLatin1String("/relationships/image")));
            const QString target = QStringLiteral("word/") + rel->Attr(N("Target"));
            QVERIFY2(FParts.contains(target), qPrintable(target));
            targets.insert(target);
            const QImage img = QImage::fromData(FParts.value(target), "PNG");
            QCOMPARE(img.size(), e.Pixels);
            const TNode* extent = e.Where->All(N("wp:extent")).value(0);
            QVERIFY(extent);
            QCOMPARE(extent->Attr(N("cx")).toLongLong(), e.Cx);
            QCOMPARE(extent->Attr(N("cy")).toLongLong(), e.Cy);
        }
        QCOMPARE(targets.size(), 4);
        // Drawing ids are unique within the document.
        QSet<QString> ids;
        for (const TNode* d : FBody.All(N("wp:docPr")))
            ids.insert(d->Attr(N("id")));
        QCOMPARE(ids.size(), 4);
    }

    void onePageBreak()
    {
        int pages = 0;
        for (const TNode* br : FBody.All(N("w:br")))
            pages += br->Attr(N("w:type")) == QLatin1String("page");
        QCOMPARE(pages, 1);
        const TNode settings = ParseXml(FParts.value(QStringLiteral("word/settings.xml")), nullptr);
        QVERIFY(settings.Kid(N("w:hideSpellingErrors")));
        QVERIFY(settings.Kid(N("w:hideGrammaticalErrors")));
    }

    // ---- the model ----------------------------------------------------------

    void positionsAndText()
    {
        TWordDocument doc;
        QCOMPARE(doc.End(), 1);
        TWordRange r = doc.Range();
        r.InsertBefore(QStringLiteral("Title"));
        r.InsertAfter(QStringLiteral("\r\n"));
        r.InsertParagraphAfter();
        QCOMPARE(r.Text(), QStringLiteral("Title\r\r\r"));
        QCOMPARE(doc.End(), 8);
        QCOMPARE(r.End(), 8);

        TWordTable& t = doc.AddTable(doc.Range(doc.End() - 1), 1, 2);
        t.Cell(1, 1).Range().SetText(QStringLiteral("ab"));
        // Cells "ab" + end, "" + end, the row end: five positions.
        QCOMPARE(doc.End(), 8 + 5);
        QCOMPARE(doc.Range().Text(), QStringLiteral("Title\r\rab\x07\x07\x07\r"));
        doc.Range(doc.End() - 1).InsertAfter(QStringLiteral("x"));
        QCOMPARE(doc.Range(doc.End() - 2).Text(), QStringLiteral("x\r"));
        // A range within the text: insert before and after its ends.
        TWordRange mid = doc.Range(1, 3);
        QCOMPARE(mid.Text(), QStringLiteral("it"));
        mid.InsertBefore(QStringLiteral("<"));
        mid.InsertAfter(QStringLiteral(">"));
        QCOMPARE(mid.Text(), QStringLiteral("<it>"));
        QCOMPARE(ParagraphTexts(Body(doc)).front(), QStringLiteral("T<it>le"));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range(doc.End() + 1));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range(-1));
    }

    void formattingFlows()
    {
        TWordDocument doc;
        TWordRange all = doc.Range();
        all.SetFontName(QStringLiteral("Arial"));
        all.SetAlignment(wdAlignParagraphRight);
        all.InsertBefore(QStringLiteral("one two three"));
        // A font change in the middle of a run splits it.
        TWordRange two = doc.Range(4, 7);
        two.SetFontSize(20.3); // half points: 20.5
        two.SetBold(true);
        doc.Range(doc.End() - 1).SetFontSize(7);
        doc.Range(doc.End() - 1).InsertAfter(QStringLiteral("\rfour"));

        const TNode body = Body(doc);
        const auto paras = body.Kids(N("w:p"));
        QCOMPARE(paras.size(), 2);
        const auto runs = paras[0]->Kids(N("w:r"));
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[1]->WordText(), N("two"));
        QCOMPARE(HalfPoints(*runs[1]), 41);
        QVERIFY(IsBold(*runs[1]));
        QVERIFY(!IsBold(*runs[0]) && !IsBold(*runs[2]));
        QCOMPARE(HalfPoints(*runs[2]), 24);
        // The new paragraph keeps alignment and font name; text typed at the
        // end takes the mark's size.
        QCOMPARE(Alignment(*paras[1]), N("right"));
        QCOMPARE(paras[1]->WordText(), N("four"));
        QCOMPARE(FontName(*paras[1]->Kid(N("w:r"))), N("Arial"));
        QCOMPARE(HalfPoints(*paras[1]->Kid(N("w:r"))), 14);
    }

    void specialCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringList{N("a"), N("b")};
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringList{N("a"), N("b")};
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringList{N("a"), N("b")};
        QTest::newRow("two CR LF")
            << QStringLiteral("a\r\n\r\n") << QStringList{N("a"), N(""), N("")};
        QTest::newRow("line break") << QStringLiteral("a\vb") << QStringList{N("a\vb")};
        QTest::newRow("page break") << QStringLiteral("a\fb") << QStringList{N("a\fb")};
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringList{N("a\tb")};
        QTest::newRow("control characters dropped") << QString::fromUtf16(u"a\x01\x02\x1b\x07"
                                                                          "b\x1f"
                                                                          "c")
                                                    << QStringList{N("abc")};
        QTest::newRow("non-characters dropped") << QString::fromUtf16(u"x\xFFFE"
                                                                      "y\xFFFF"
                                                                      "z")
                                                << QStringList{N("xyz")};
        QTest::newRow("lone surrogates dropped")
            << QString::fromUtf16(u"p\xD800q\xDC00r") << QStringList{N("pqr")};
        QTest::newRow("pairs and Cyrillic kept")
            << QString::fromUtf16(u"Я\xD83D\xDE00&<>\"'")
            << QStringList{QString::fromUtf16(u"Я\xD83D\xDE00&<>\"'")};
    }

    void specialCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        TWordDocument doc;
        doc.Range().SetText(text);
        doc.SetTitle(text); // goes into the document properties
        TWordTable& t = doc.AddTable(doc.Range(doc.End() - 1), 1, 1);
        t.Cell(1, 1).Range().SetText(text);

        const QMap<QString, QByteArray> parts = ReadZip(doc.ToDocx());
        for (const QString& name :
             {QStringLiteral("word/document.xml"), QStringLiteral("docProps/core.xml")}) {
            QString error;
            ParseXml(parts.value(name), &error);
            QVERIFY2(error.isEmpty(), qPrintable(name + QLatin1String(": ") + error));
        }
        const TNode body = Body(doc);
        QCOMPARE(ParagraphTexts(body).mid(0, paragraphs.size()), paragraphs);
        QCOMPARE(ParagraphTexts(*CellNode(*body.Kid(N("w:tbl")), 1, 1)), paragraphs);
    }

    void cellContentsAreReplaced()
    {
        TWordDocument doc;
        TWordTable& t = doc.AddTable(doc.Range(), 2, 2);
        TWordCell& cell = t.Cell(2, 1);
        cell.Range().SetText(QStringLiteral("first\r\nsecond"));
        QCOMPARE(cell.Range().Text(), QStringLiteral("first\rsecond\r"));
        cell.Range().SetText(QStringLiteral("third"));
        QCOMPARE(cell.Range().Text(), QStringLiteral("third\r"));

        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::green);
        cell.Range().Paste(TWordPicture::FromImage(img, QSizeF(30, 20)));
        QCOMPARE(cell.Range().Text(), QStringLiteral("\x01\r"));
        const TNode body = Body(doc);
        const TNode* tc = CellNode(*body.Kid(N("w:tbl")), 2, 1);
        QVERIFY(tc);
        QCOMPARE(tc->All(N("w:drawing")).size(), 1);
        QCOMPARE(tc->WordText(), QString());
        // The other cells are untouched and the body still ends with a paragraph.
        QCOMPARE(t.Cell(1, 1).Range().Text(), QStringLiteral("\r"));
        QCOMPARE(doc.Range(doc.End() - 1).Text(), QStringLiteral("\r"));
    }

    void tableBordersWinOnTheEdge()
    {
        TWordDocument doc;
        TWordTable& t = doc.AddTable(doc.Range(), 3, 3);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                for (TWdBorderType s : {wdBorderTop, wdBorderLeft, wdBorderBottom, wdBorderRight})
                    t.Cell(r, c).SetBorder(s, wdLineStyleSingle);
        t.SetBorder(wdBorderTop, wdLineStyleDouble);
        t.SetBorder(wdBorderRight, wdLineStyleNone);
        QCOMPARE(t.Cell(1, 2).Border(wdBorderTop), wdLineStyleDouble);
        QCOMPARE(t.Cell(2, 2).Border(wdBorderTop), wdLineStyleSingle);
        QCOMPARE(t.Cell(1, 2).Border(wdBorderBottom), wdLineStyleSingle);
        QCOMPARE(t.Cell(2, 3).Border(wdBorderRight), wdLineStyleNone);
        QCOMPARE(t.Cell(2, 2).Border(wdBorderRight), wdLineStyleSingle);
        // A cell without borders of its own shows the table's.
        TWordTable& plain = doc.AddTable(doc.Range(doc.End() - 1), 2, 2);
        plain.SetBorder(wdBorderLeft, wdLineStyleDouble);
        QCOMPARE(plain.Cell(2, 1).Border(wdBorderLeft), wdLineStyleDouble);
        QCOMPARE(plain.Cell(2, 2).Border(wdBorderLeft), wdLineStyleSingle);
        QCOMPARE(BorderOf(*Body(doc).Kids(N("w:tbl"))[1], "w:tblBorders", "w:left"), N("double"));
    }

    void replacingAcrossTables()
    {
        TWordDocument doc;
        doc.Range().SetText(QStringLiteral("before"));
        TWordTable& t = doc.AddTable(doc.Range(doc.End() - 1), 2, 2);
        doc.Range(doc.End() - 1).InsertAfter(QStringLiteral("after"));
        QCOMPARE(doc.TableCount(), 1);
        // A range that starts inside the table cannot be replaced.
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range(8).SetText(QStringLiteral("x")));
        doc.Range().SetText(QStringLiteral("x"));
        QCOMPARE(doc.TableCount(), 0);
        QVERIFY(!t.InDocument());
        QCOMPARE(doc.Range().Text(), QStringLiteral("x\r"));
        t.Cell(1, 1).Range().SetText(QStringLiteral("harmless")); // a handle stays usable
        QCOMPARE(Body(doc).Kids(N("w:tbl")).size(), 0);
    }

    void badArgumentsAreRefused()
    {
        TWordDocument doc;
        TWordTable& t = doc.AddTable(doc.Range(), 2, 3);
        QVERIFY_THROWS_EXCEPTION(EWordError, t.Cell(0, 1));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.Cell(3, 1));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.Cell(1, 4));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.SetColumnWidth(4, 10));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.SetColumnWidth(1, 0));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.SetColumnWidth(1, 5000));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.Cell(1, 1).SetHeight(-1));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.SetLeftPadding(qQNaN()));
        QVERIFY_THROWS_EXCEPTION(EWordError, t.SetBorder(wdBorderTop, TWdLineStyle(3)));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range().SetFontSize(0.5));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range().SetFontSize(2000));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range().SetFontName(QStringLiteral(" \x01 ")));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range().SetAlignment(TWdParagraphAlignment(5)));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.Range().Paste(TWordPicture()));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.AddTable(doc.Range(), 0, 2));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.AddTable(doc.Range(), 2, 64));
        QVERIFY_THROWS_EXCEPTION(EWordError, doc.AddTable(t.Cell(1, 1).Range(), 1, 1));
        QVERIFY_THROWS_EXCEPTION(EWordError, TWordPicture::FromImage(QImage(), QSizeF(10, 10)));
        QVERIFY_THROWS_EXCEPTION(EWordError, TWordPicture::Render(QSize(0, 10), nullptr));
        // Nothing above changed the document.
        QCOMPARE(doc.TableCount(), 1);
        QCOMPARE(t.ColumnWidth(1), WordTextWidth / 3);
    }
};

QTEST_MAIN(TestWordDocument)
#include "tst_worddocument.moc"
