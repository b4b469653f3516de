// A second reader of the exported report: LibreOffice converts it to PDF, and
// the PDF holds the report's texts on the right pages and its four pictures.
// Skipped where LibreOffice or poppler-utils are not installed (failed where
// CI is set). With
// KELVOR_REPORT_SAMPLE_DIR set, the .docx and the PDF are kept there.
#include "report/widgets/wordreport.h"
#include "tests/report/widgets/reportfixture.h"

#include "core/procedure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_MAIN(TestWordReportLibreOffice)
#include "tst_wordreportlibreoffice.moc"
