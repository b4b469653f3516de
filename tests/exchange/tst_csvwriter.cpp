// CSV as other programs read it: every table written in both dialects is
// read back by an RFC 4180 splitter on Qt's strings and by Python's csv
// module, numbers by QLocale in the dialect's convention.
#include "core/procedure.h"
#include "core/zazolist.h"
#include "tests/common/csvread.h"
#include "exchange/csvwriter.h"
#include "exchange/tables.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace kelvor;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QString kScript = QStringLiteral(KELVOR_TEST_COMMON "/csvread.py");

QByteArray Written(const TCsvDialect& d, const std::function<void(TCsvWriter&)>& f)
{
    QByteArray bytes;
    {
        TCsvWriter w([&bytes](const QByteArray& b) { bytes += b; }, d);
        f(w);
    }
    return bytes;
}

} // namespace

class TestCsvWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes bytes to a file and reads them with both readers; checks that
    // both see the same rows and returns them.
    QList<QStringList> ReadBack(const QByteArray& bytes, const TCsvDialect& d)
    {
        const QString file = dir.filePath(QStringLiteral("t.csv"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
        f.close();
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        const QString text = QString::fromUtf8(bom ? bytes.mid(3) : bytes);
        const QList<QStringList> qt = csvread::ParseRfc4180(text, d.Separator);
        const csvread::TPythonRead py =
            csvread::ReadWithPython(QStringLiteral(KELVOR_PYTHON), kScript, file, d.Separator);
        if (!py.Ok)
            qFatal("python csv: %s", qPrintable(py.Error));
        if (py.Rows != qt || py.Bom != bom)
            qFatal("the readers disagree");
        return qt;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void dialects()
    {
        const TCsvDialect s = TCsvDialect::Spreadsheet(kRussian);
        QCOMPARE(s.Separator, QLatin1Char(';'));
        QCOMPARE(s.Decimal, QLatin1Char(','));
        QVERIFY(s.Bom);
        const TCsvDialect us =
            TCsvDialect::Spreadsheet(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(us.Separator, QLatin1Char(';'));
        QCOMPARE(us.Decimal, QLatin1Char('.'));
        const TCsvDialect r = TCsvDialect::Rfc4180();
        QCOMPARE(r.Separator, QLatin1Char(','));
        QCOMPARE(r.Decimal, QLatin1Char('.'));
        QVERIFY(!r.Bom);
        QCOMPARE(r.LineEnd, QStringLiteral("\r\n"));
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rfc");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << "Сеанс 1"
                               << "Сеанс 1"
                               << "Сеанс 1";
        QTest::newRow("comma") << "X, мм"
                               << "\"X, мм\""
                               << "X, мм";
        QTest::newRow("semicolon") << "a;b"
                                   << "a;b"
                                   << "\"a;b\"";
        QTest::newRow("quote") << "6\" plate"
                               << "\"6\"\" plate\""
                               << "\"6\"\" plate\"";
        QTest::newRow("LF") << "a\nb"
                            << "\"a\nb\""
                            << "\"a\nb\"";
        QTest::newRow("CR") << "a\rb"
                            << "\"a\rb\""
                            << "\"a\rb\"";
        QTest::newRow("leading blank") << " a"
                                       << "\" a\""
                                       << "\" a\"";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, rfc);
        QFETCH(QString, sheet);
        QCOMPARE(CsvField(text, TCsvDialect::Rfc4180()), rfc);
        QCOMPARE(CsvField(text, TCsvDialect::Spreadsheet(kRussian)), sheet);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("rfc");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("fixed") << 1234.5 << 2 << "1234.50"
                               << "1234,50";
        QTest::newRow("no grouping") << 1234567.0 << 0 << "1234567"
                                     << "1234567";
        QTest::newRow("rounded") << 2.0005 << 3 << "2.001"
                                 << "2,001"; // 2.00050000000000016698
        QTest::newRow("shortest") << 0.1 << -1 << "0.1"
                                  << "0,1";
        QTest::newRow("negative") << -7.25 << 1 << "-7.2"
                                  << "-7,2"; // halves to even
        QTest::newRow("minus zero") << -0.0004 << 3 << "0.000"
                                    << "0,000";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2 << ""
                             << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << -1 << ""
                                  << "";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, rfc);
        QFETCH(QString, sheet);
        auto one = [&](const TCsvDialect& d) {
            TCsvDialect n = d;
            n.Bom = false;
            return QString::fromUtf8(
                Written(n, [&](TCsvWriter& w) { w.Number(value, decimals).EndRow(); }));
        };
        QCOMPARE(one(TCsvDialect::Rfc4180()), rfc + "\r\n");
        QCOMPARE(one(TCsvDialect::Spreadsheet(kRussian)), sheet + "\r\n");
    }

    // Mixed rows read back field for field by both readers, numbers by
    // QLocale in the dialect's convention, the BOM only in the spreadsheet's.
    void readBack_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("spreadsheet") << true;
        QTest::newRow("RFC 4180") << false;
    }
    void readBack()
    {
        QFETCH(bool, sheet);
        const TCsvDialect d = sheet ? TCsvDialect::Spreadsheet(kRussian) : TCsvDialect::Rfc4180();
        const QStringList texts = {QStringLiteral("Площадь, S(мм2)"), QStringLiteral("a;b"),
                                   QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"),
                                   QString()};
        const QDateTime when(QDate(2017, 3, 15), QTime(14, 30, 5));
        const QByteArray bytes = Written(d, [&](TCsvWriter& w) {
            for (const QString& t : texts)
                w.Text(t);
            w.EndRow();
            w.Number(-1234.5678, 3)
                .Number(0.1)
                .Integer(-42)
                .DateTime(when)
                .Text(QString())
                .EndRow();
        });
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), sheet);
        const QList<QStringList> rows = ReadBack(bytes, d);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], texts);
        QCOMPARE(rows[1].size(), 5);
        const QLocale numbers = sheet ? kRussian : QLocale::c();
        bool ok = false;
        QCOMPARE(numbers.toDouble(rows[1][0], &ok), -1234.568);
        QVERIFY(ok);
        QCOMPARE(numbers.toDouble(rows[1][1], &ok), 0.1);
        QVERIFY(ok);
        QCOMPARE(rows[1][2].toInt(), -42);
        QCOMPARE(rows[1][3], sheet ? QStringLiteral("2017-03-15 14:30:05")
                                   : QStringLiteral("2017-03-15T14:30:05"));
        const QDateTime back = QDateTime::fromString(rows[1][3], Qt::ISODate);
        QCOMPARE(back, when);
    }

    // The samples of one seance, and of all with the seance column, as both
    // readers see them, against the samples stored.
    void samples_data()
    {
        QTest::addColumn<int>("seance"); // -1: all
        QTest::addColumn<bool>("sheet");
        QTest::newRow("one, RFC 4180") << 1 << false;
        QTest::newRow("one, spreadsheet") << 0 << true;
        QTest::newRow("all, RFC 4180") << -1 << false;
        QTest::newRow("all, spreadsheet") << -1 << true;
    }
    void samples()
    {
        QFETCH(int, seance);
        QFETCH(bool, sheet);
        TZazoProcedure proc;
        const TDateTime start = DateTimeFromQt(QDateTime(QDate(2020, 1, 2), QTime(10, 0)));
        for (int s = 0; s < 2; ++s) {
            TZazoList* z = proc.Add(start, true, sftUSA, 60);
            for (int i = 0; i < 3 + s; ++i)
                z->AddStamped(70000 + s, 1000 * i - 250, -500 * i + s, start + i * 0.0125 / 86400);
        }
        const TCsvDialect d = sheet ? TCsvDialect::Spreadsheet(kRussian) : TCsvDialect::Rfc4180();
        const QList<QStringList> rows =
            ReadBack(Written(d, [&](TCsvWriter& w) { WriteSamplesCsv(w, proc, seance); }), d);
        const QLocale numbers = sheet ? kRussian : QLocale::c();
        QStringList header = {"time", "W", "X", "Y"};
        if (seance < 0)
            header.prepend("seance");
        QCOMPARE(rows.value(0), header);
        int r = 1;
        for (int s = 0; s < 2; ++s) {
            if (seance >= 0 && s != seance)
                continue;
            for (int i = 0; i < 3 + s; ++i, ++r) {
                QStringList f = rows.value(r);
                if (seance < 0)
                    QCOMPARE(f.takeFirst().toInt(), s + 1);
                QCOMPARE(f.size(), 4);
                const int ms = proc.Items(s)->Items(i)->FS;
                QVERIFY(std::abs(ms - i * 12.5) <= 0.5);
                QCOMPARE(f[0], numbers.toString(ms / 1000.0, 'f', 3));
                QCOMPARE(f[1].toInt(), 70000 + s);
                QCOMPARE(f[2].toInt(), 1000 * i - 250);
                QCOMPARE(f[3].toInt(), -500 * i + s);
            }
        }
        QCOMPARE(rows.size(), r);
    }

    // A table as shown in a Russian window: the numbers come out as numbers
    // with the decimals shown, the texts and the header row as they were.
    void shownTable()
    {
        const QString big = kRussian.toString(1234.568, 'f', 3); // "1 234,568"
        QVERIFY(big.size() > 8);
        const QList<QStringList> shown = {
            {QString(), QStringLiteral("Обозн.(ед.)"), QStringLiteral("Сеанс 1"),
             QStringLiteral("Сеанс 2")},
            {QStringLiteral("Площадь статокинезиограммы"), QStringLiteral("S(мм2)"), big,
             QStringLiteral("-0,5")},
            {QStringLiteral("Вес"), QStringLiteral("W(кг)"), QStringLiteral("70,0"),
             QStringLiteral("—")},
        };
        for (bool sheet : {true, false}) {
            const TCsvDialect d =
                sheet ? TCsvDialect::Spreadsheet(kRussian) : TCsvDialect::Rfc4180();
            const QList<QStringList> rows = ReadBack(
                Written(d, [&](TCsvWriter& w) { WriteShownTableCsv(w, shown, kRussian); }), d);
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows[0], shown[0]);
            QCOMPARE(rows[1].mid(0, 2), shown[1].mid(0, 2));
            QCOMPARE(rows[1][2], sheet ? QStringLiteral("1234,568") : QStringLiteral("1234.568"));
            QCOMPARE(rows[1][3], sheet ? QStringLiteral("-0,5") : QStringLiteral("-0.5"));
            QCOMPARE(rows[2][2], sheet ? QStringLiteral("70,0") : QStringLiteral("70.0"));
            QCOMPARE(rows[2][3], QStringLiteral("—"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
