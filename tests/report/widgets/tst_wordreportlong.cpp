// The report of a procedure of two 12,000 s seances at 100 reports a second
// (2,400,000 samples, made here, never stored): complete, with each
// stabilogram page drawn from the envelope looking like the same chart drawn
// from every sample, and readable by LibreOffice (skipped without it).
#include "report/widgets/wordreport.h"
#include "tests/report/widgets/reportfixture.h"

#include "core/measures.h"
#include "core/procedure.h"
#include "core/widgets/stabilogram.h"
#include "core/zazolist.h"
#include "report/wordpicture.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace kelvor;
using namespace kelvor::test;

namespace {

constexpr int Seconds = 12000;

std::unique_ptr<TZazoProcedure> MakeLongProcedure()
{
    auto proc = std::make_unique<TZazoProcedure>();
    proc->SetDoctorFIO(QStringLiteral("Петров П.П."));
    proc->SetPacientFIO(QStringLiteral("Сидоров Семён"));
    proc->SetFootLength(260);
    proc->SetProcDate(46000.4);
    for (int s = 0; s < 2; ++s) {
        TZazoList* z = proc->Add(46000.4 + s * 0.2, s == 0, s ? sftEuro : sftUSA, Seconds);
        std::mt19937 rng(77 + s);
        std::normal_distribution<double> noise(0.0, 1.0);
        double x = 0, y = 0, vx = 0, vy = 0;
        for (int i = 0; i < Seconds * 100; ++i) {
            vx = 0.95 * vx - 0.002 * x + 100 * noise(rng);
            vy = 0.95 * vy - 0.002 * y + 100 * noise(rng);
            x += vx;
            y += vy;
            // One sample far out: a peak that must show on the page.
            const int spike = i == 777777 + s * 1000 ? 90000 : 0;
            z->AddStamped(70000, qint32(x) + spike, qint32(y),
                          z->StartTime() + i * 10.0 / 86400000.0);
        }
        z->SetCurrInterval(Seconds);
    }
    return proc;
}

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

// Inked pixels of AInk with no inked pixel of AOther within ARadius.
int InkMissing(const QImage& AInk, const QImage& AOther, int ARadius)
{
    const QRgb white = qRgb(255, 255, 255);
    int n = 0;
    for (int y = 0; y < AInk.height(); ++y)
        for (int x = 0; x < AInk.width(); ++x) {
            if (AInk.pixel(x, y) == white)
                continue;
            bool found = false;
            for (int dy = -ARadius; dy <= ARadius && !found; ++dy)
                for (int dx = -ARadius; dx <= ARadius && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < AOther.width() && v < AOther.height() &&
                            AOther.pixel(u, v) != white;
                }
            n += !found;
        }
    return n;
}

// Seance ASeance's page as the report draws it, but from every sample.
QImage EverySamplePage(TZazoProcedure* AProc, int ASeance)
{
    TStabilogram st;
    st.Rebuild(AProc);
    for (int i = 0; i < AProc->Count(); ++i)
        TStabilogram::SetSeanceActive(AProc->Items(i), i == ASeance);
    QChart* chart = st.Chart();
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(ReportChartSize)));
    chart->layout()->activate();
    TZazoList* z = AProc->Items(ASeance);
    QList<QPointF> x, y;
    const double offset = TStabilogram::ZeroOffset(z);
    for (int k = 0; k < z->Count(); ++k) {
        x.append(QPointF(z->Items(k)->FS / 1000.0, z->Items(k)->FX / 1000.0));
        y.append(QPointF(z->Items(k)->FS / 1000.0, z->Items(k)->FY / 1000.0 + offset));
    }
    static_cast<QLineSeries*>(z->XSer())->replace(x);
    static_cast<QLineSeries*>(z->YSer())->replace(y);
    const TWordPicture pic = TWordPicture::Render(ReportChartSize, [&](QPainter* p) {
        scene.render(p, QRectF(QPointF(0, 0), QSizeF(ReportChartSize)),
                     chart->mapRectToScene(chart->rect()), Qt::IgnoreAspectRatio);
    });
    scene.removeItem(chart);
    st.Clear(AProc);
    return QImage::fromData(pic.Png());
}

} // namespace

class TestWordReportLong : public QObject {
    Q_OBJECT

    std::unique_ptr<TZazoProcedure> proc;
    QTemporaryDir dir;
    QString docx;

private slots:
    void initTestCase()
    {
        proc = MakeLongProcedure();
        QCOMPARE(proc->Items(1)->Count(), Seconds * 100);
        docx = dir.filePath(QStringLiteral("long.docx"));
        WriteWordReport(proc.get(), docx);
    }

    void complete()
    {
        const TReport rep = ReadReport(docx);
        QVERIFY2(rep.ParseError.isEmpty(), qPrintable(rep.ParseError));
        QCOMPARE(rep.Parts.keys().filter(QStringLiteral("word/media/")).size(), 4);
        const QList<const TNode*> tables = rep.Tables();
        QCOMPARE(tables.size(), 3);
        const QList<const TNode*> seances = Rows(*tables[1]);
        QCOMPARE(seances.size(), 2);
        for (const TNode* row : seances)
            QVERIFY(
                CellText(*Cells(*row)[0]).contains(QStringLiteral("Длительность сеанса: 12000")));
        // The results: names, designations, both seances' columns and the
        // Romberg quotient (eyes open, then closed); a row per parameter and
        // per measure.
        QCOMPARE(Cells(*Rows(*tables[2])[0]).size(), 5);
        QCOMPARE(Rows(*tables[2]).size(),
                 proc->Items(0)->ValueCount() + int(MeasureInfos().size()) + 1);

        QList<const TNode*> charts;
        for (const TNode* p : rep.Paragraphs())
            charts << p->All(QStringLiteral("w:drawing"));
        QCOMPARE(charts.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QImage page = DrawingImage(rep, *charts[i]).convertToFormat(QImage::Format_RGB32);
            const QImage full =
                EverySamplePage(proc.get(), i).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(page.size(), full.size());
            int differ = 0, maxDelta = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QRgb a = page.pixel(x, y), b = full.pixel(x, y);
                    if (a == b)
                        continue;
                    ++differ;
                    maxDelta =
                        std::max({maxDelta, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            qInfo("page %d: %d of %d pixels differ from every sample drawn, by at most %d", i + 1,
                  differ, page.width() * page.height(), maxDelta);
            // The antialiased edge shades only (see the stabilogram's test):
            // every inked pixel has ink of the other picture beside it.
            QCOMPARE(InkMissing(page, full, 1), 0);
            QCOMPARE(InkMissing(full, page, 1), 0);
            QVERIFY(differ <= page.width() * page.height() / 50);
        }
    }

    void opensInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdfimages.isEmpty())
            QSKIP("LibreOffice or poppler-utils not installed");
        QString error;
        const QString pdf = ConvertToPdf(soffice, docx, &error);
        QVERIFY2(!pdf.isNull(), qPrintable(error));
        const QString text = RunTool(
            pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 30000, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char* s :
             {"КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ", "Сидоров Семён", "Длительность сеанса: 12000",
              "Стабилограммы", "Сеанс 1", "Сеанс 2", "Результаты", "Время сеанса"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        const QString images = RunTool(pdfimages, {QStringLiteral("-list"), pdf}, 30000, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int pictures = 0;
        for (const QString& line : images.split(QLatin1Char('\n')))
            pictures +=
                line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2) == QLatin1String("image");
        QCOMPARE(pictures, 4);
        QVERIFY(KeepSamples({docx, pdf}));
    }
};

QTEST_MAIN(TestWordReportLong)
#include "tst_wordreportlong.moc"
