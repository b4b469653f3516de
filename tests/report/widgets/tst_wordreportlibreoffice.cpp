// A second reader of the exported report: LibreOffice converts it to PDF, and
// the PDF holds the report's texts on the right pages and its four pictures.
// Skipped where LibreOffice or poppler-utils are not installed (failed where
// CI is set). With
// KELVOR_REPORT_SAMPLE_DIR set, the .docx and the PDF are kept there.
#include "report/widgets/wordreport.h"
#include "tests/report/widgets/reportfixture.h"

#include "core/procedure.h"
#include "core/zazolist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace kelvor;
using namespace kelvor::test;

class TestWordReportLibreOffice : public QObject {
    Q_OBJECT

private slots:
    void convertsToPdf()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdfimages.isEmpty()) {
            if (RealReaderRequired())
                QFAIL("LibreOffice or poppler-utils not installed, and CI needs the real reader "
                      "(scripts/setup installs them)");
            QSKIP("LibreOffice or poppler-utils not installed");
        }

        QTemporaryDir dir;
        const QString docx = dir.filePath(QStringLiteral("report.docx"));
        WriteWordReport(MakeProcedure().get(), docx);

        QString error;
        const QString pdf = ConvertToPdf(soffice, docx, &error);
        QVERIFY2(!pdf.isNull(), qPrintable(error));

        const QString text = RunTool(
            pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 30000, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY(pages.size() >= 2);
        for (const char* s :
             {"КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ", "Ф.И.О.Пациента:", "Иванов Иван Иванович", "ЗАПИСИ",
              "Глаза открыты", "Американская постановка", "Глаза закрыты", "Европейская постановка",
              "Длительность сеанса: 30"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(s)), s);
        QVERIFY(!pages[0].contains(QStringLiteral("Стабилограммы")));
        for (const char* s : {"Стабилограммы", "Сеанс 1", "Сеанс 2"})
            QVERIFY2(pages[1].contains(QString::fromUtf8(s)), s);
        QVERIFY(text.contains(QStringLiteral("Результаты")));
        QVERIFY(text.contains(QStringLiteral("Время сеанса")));

        // Two statokinesiograms and two stabilograms (each may carry a mask).
        const QString images = RunTool(pdfimages, {QStringLiteral("-list"), pdf}, 30000, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        int pictures = 0;
        for (const QString& line : images.split(QLatin1Char('\n')))
            pictures +=
                line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2) == QLatin1String("image");
        QCOMPARE(pictures, 4);

        QVERIFY(KeepSamples({docx, pdf}));
    }

    // The results table of three seances, one of them long with a wide sway:
    // values of 1000 and more read whole in LibreOffice, the heading row
    // (with each seance's eyes and placement) repeats on the table's second
    // page, and the durations carry their unit.
    void resultsTableOverPages()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (soffice.isEmpty() || pdftotext.isEmpty()) {
            if (RealReaderRequired())
                QFAIL("LibreOffice or poppler-utils not installed");
            QSKIP("LibreOffice or poppler-utils not installed");
        }
        std::unique_ptr<TZazoProcedure> proc = MakeProcedure();
        TZazoList* z = proc->Add(proc->Items(1)->StartTime() + 100 / 86400.0, true, sftEuro, 300);
        for (int k = 0; k <= 3000; ++k) {
            const double t = k / 10.0;
            z->AddStamped(80000, static_cast<qint32>(60000 * std::sin(t * 1.3)),
                          static_cast<qint32>(50000 * std::cos(t * 1.1)),
                          z->StartTime() + t / 86400.0);
        }
        z->SetCurrInterval(300);

        QTemporaryDir dir;
        const QString docx = dir.filePath(QStringLiteral("table.docx"));
        WriteWordReport(proc.get(), docx);
        const TReport rep = ReadReport(docx);
        QVERIFY2(rep.ParseError.isEmpty(), qPrintable(rep.ParseError));
        const QList<const TNode*> tables = rep.Tables();
        QCOMPARE(tables.size(), 3);
        const QList<const TNode*> rows = Rows(*tables[2]);
        // The heading row, and only it, is marked to repeat.
        QVERIFY(rows[0]->Kid(QStringLiteral("w:trPr")));
        QVERIFY(rows[0]->Kid(QStringLiteral("w:trPr"))->Kid(QStringLiteral("w:tblHeader")));
        for (int r = 1; r < rows.size(); ++r)
            QVERIFY(!rows[r]->All(QStringLiteral("w:tblHeader")).size());
        const QList<const TNode*> heading = Cells(*rows[0]);
        QCOMPARE(CellText(*heading[2]), QStringLiteral("Сеанс 1\rглаза откр.\rамер."));
        QCOMPARE(CellText(*heading[3]), QStringLiteral("Сеанс 2\rглаза закр.\rевроп."));
        QCOMPARE(CellText(*heading[4]), QStringLiteral("Сеанс 3\rглаза откр.\rевроп."));
        QStringList large;
        for (int r = 1; r < rows.size(); ++r)
            for (const TNode* cell : Cells(*rows[r]).mid(2)) {
                // Thousands are grouped by a space that must not break.
                const QString v = CellText(*cell);
                QVERIFY2(!v.contains(QLatin1Char(' ')), qPrintable(v));
                bool ok = false;
                const double value = QLocale().toDouble(QString(v).remove(QChar(0xA0)), &ok);
                if (ok && value >= 1000)
                    large << QString(v).replace(QChar(0xA0), QLatin1Char(' '));
            }
        QVERIFY2(!large.isEmpty(), "no value of 1000 or more: the fixture shows nothing");

        QString error;
        const QString pdf = ConvertToPdf(soffice, docx, &error);
        QVERIFY2(!pdf.isNull(), qPrintable(error));
        const QString text =
            RunTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 30000, &error)
                .replace(QChar(0xA0), QLatin1Char(' '));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(KeepSamples({docx, pdf}));
        QVERIFY(text.contains(QStringLiteral("Длительность сеанса: 300 с")));
        // Each large value on one line, unbroken.
        for (const QString& v : large)
            QVERIFY2(text.contains(v), qPrintable(v));
        // The heading on every page the table covers (two at least).
        int headed = 0;
        for (const QString& page : text.split(QLatin1Char('\f')))
            headed +=
                page.contains(QStringLiteral("Обозн.")) && page.contains(QStringLiteral("Сеанс 3"));
        QVERIFY2(headed >= 2, qPrintable(text));
    }
};

QTEST_MAIN(TestWordReportLibreOffice)
#include "tst_wordreportlibreoffice.moc"
