// The report on A4 pages, read back by poppler's tools: the title, the
// patient in Cyrillic, every value of the results table as the table shows
// it, the header row again where the table runs onto a new page, text kept as
// text and drawings as lines (no raster image), and clean failures.
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "report/widgets/reportpages.h"
#include "tests/common/pdfread.h"
#include "tests/report/widgets/reportfixture.h"
#include "widgets/stringgrid.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

class TestReportPages : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void pdfOfTwoSeances()
    {
        auto proc = MakeProcedure();
        const QString file = FDir.filePath(QStringLiteral("report.pdf"));
        WritePdfReport(proc.get(), file);

        QCOMPARE(pdfread::Info(file, QStringLiteral("Page size")),
                 QStringLiteral("595 x 842 pts (A4)"));
        // Title, patient and the two records with their pictures (about 4.5
        // inches); the stabilograms on a page of their own, the results table
        // after them and running onto a third.
        QCOMPARE(pdfread::Pages(file), 3);
        const QString first = pdfread::Text(file, 1, 1);
        QVERIFY2(first.contains(QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ")), qPrintable(first));
        QVERIFY(pdfread::LineWith(first, QStringLiteral("Ф.И.О.Пациента:"))
                    .contains(QStringLiteral("Иванов Иван Иванович")));
        QVERIFY(pdfread::LineWith(first, QStringLiteral("Ф.И.О.Врача:"))
                    .contains(QStringLiteral("Петров П.П.")));
        QVERIFY(pdfread::LineWith(first, QStringLiteral("Дата рождения:"))
                    .contains(QStringLiteral("01.05.1970")));
        QVERIFY(first.contains(QStringLiteral("Глаза открыты")));
        QVERIFY(first.contains(QStringLiteral("Европейская постановка")));
        QVERIFY(!first.contains(QStringLiteral("Стабилограммы")));
        const QString second = pdfread::Text(file, 2, 2);
        QVERIFY(second.trimmed().startsWith(QStringLiteral("Стабилограммы")));
        QVERIFY(second.contains(QStringLiteral("Сеанс 2")));
        // The axis numbers in the locale's form, like the table's values.
        QVERIFY2(second.contains(QStringLiteral("120,0")) &&
                     !second.contains(QStringLiteral("120.0")),
                 qPrintable(second));

        // Every row of the results table as the window's table shows it, the
        // seances' values beside their unit on one line.
        TfclsCalcRes res;
        res.UpdateData(proc.get());
        const TStringGrid& sg = *res.sg;
        QCOMPARE(sg.ColCount(), 5); // name, unit, two seances, Romberg quotient
        // Grouping blanks (no-break in the Russian locale) compared as blanks.
        auto plain = [](QString t) {
            return t.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
        };
        const QString all = plain(pdfread::Text(file));
        int checked = 0;
        for (int r = 1; r < sg.RowCount(); ++r) {
            const QString unit = sg.Cells(1, r), a = plain(sg.Cells(2, r)),
                          b = plain(sg.Cells(3, r));
            if (unit.isEmpty() || a.isEmpty() || b.isEmpty() || unit.contains(u' '))
                continue;
            const QRegularExpression row(QRegularExpression::escape(unit) + QStringLiteral("\\s+") +
                                             QRegularExpression::escape(a) +
                                             QStringLiteral("\\s+") + QRegularExpression::escape(b),
                                         QRegularExpression::MultilineOption);
            QVERIFY2(row.match(all).hasMatch(), qPrintable(unit + QLatin1Char(' ') + a));
            ++checked;
        }
        QVERIFY(checked >= 20);
        // A value the Russian table shows with a decimal comma.
        QVERIFY(sg.Cells(2, 3).contains(u','));
        // The header row on both pages the table covers.
        const QString header = sg.Cells(1, 0);
        QVERIFY(second.contains(header));
        QVERIFY(pdfread::Text(file, 3, 3).contains(header));

        // Vector: no raster image anywhere; text as text in embedded fonts.
        QCOMPARE(pdfread::Images(file), 0);
    }

    // Without the folder nothing is written and the reason is given; an
    // existing file keeps its contents.
    void failures()
    {
        auto proc = MakeProcedure();
        const QString gone = FDir.filePath(QStringLiteral("gone/report.pdf"));
        QVERIFY_THROWS_EXCEPTION(std::exception, WritePdfReport(proc.get(), gone));
        QVERIFY(!QFileInfo::exists(gone));

        const QString kept = FDir.filePath(QStringLiteral("kept.pdf"));
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        TZazoProcedure empty;
        try {
            WritePdfReport(&empty, kept);
            QFAIL("an empty procedure was written");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Данные пусты!"));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
