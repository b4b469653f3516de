// A second reader of the report document: LibreOffice converts the sample
// report to PDF, and the PDF holds its texts on two pages. Skipped where
// LibreOffice or poppler-utils are not installed (scripts/setup installs
// them), failed instead where CI is set. With KELVOR_REPORT_SAMPLE_DIR set,
// the .docx and the PDF are kept there for a look.
#include "report/worddocument.h"
#include "tests/report/docxtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

class TestWordLibreOffice : public QObject {
    Q_OBJECT

private slots:
    void convertsToPdf()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (soffice.isEmpty() || pdftotext.isEmpty()) {
            if (RealReaderRequired())
                QFAIL("LibreOffice or poppler-utils not installed, and CI needs the real reader "
                      "(scripts/setup installs them)");
            QSKIP("LibreOffice or poppler-utils not installed");
        }

        QTemporaryDir dir;
        const QString docx = dir.filePath(QStringLiteral("report.docx"));
        TWordDocument doc;
        BuildSampleReport(doc);
        doc.SaveAs(docx);

        QString error;
        const QString pdf = ConvertToPdf(soffice, docx, &error);
        QVERIFY2(!pdf.isNull(), qPrintable(error));

        const QString text = RunTool(
            pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 30000, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char* s :
             {"КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ", "Ф.И.О.Пациента:", "Иванов Иван Иванович", "ЗАПИСИ",
              "Глаза закрыты", "Европейская постановка", "Стабилограммы", "Сеанс 2", "Результаты",
              "Параметр номер 26"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // The page break puts the stabilograms on a page of their own.
        const QStringList pages = text.split(QLatin1Char('\f'));
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages[0].contains(QStringLiteral("ЗАПИСИ")));
        QVERIFY(!pages[0].contains(QStringLiteral("Стабилограммы")));
        QVERIFY(pages[1].contains(QStringLiteral("Стабилограммы")));

        QVERIFY(KeepSamples({docx, pdf}));
    }
};

QTEST_MAIN(TestWordLibreOffice)
#include "tst_wordlibreoffice.moc"
