// kelvor-cli import-cop and samples --all end to end: recordings of both
// formats become seances, bad rows are reported, unit mix-ups and unusable
// files fail with the file and line, and the samples come back as CSV that
// Python's csv module reads.
#include "core/procedure.h"
#include "core/zazolist.h"
#include "tests/common/clirun.h"
#include "tests/common/csvread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// Builds the path of a test recording by appending the name to the KELVOR_COP_DATA directory fixed
// at build time; the name is read as Latin-1, so it must be plain ASCII.
QString Data(const char* name)
{
    return QStringLiteral(KELVOR_COP_DATA "/") + QLatin1String(name);
}

} // namespace

// initTestCase imports once into the member std, and storedAsSeances, samplesAll and
// samplesOptions all read that file, so they depend on initTestCase having passed; refused writes
// to its own path instead.
class TestCliCop : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The procedure file written by initTestCase inside the temporary directory and read by the
    // later slots.
    QString std;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        std = dir.filePath(QStringLiteral("cop.std"));
        // One input of each format, hbedb text and semicolon CSV, each becomes one seance in the
        // order given, hence "2 seance(s)" below; the date, patient and closed eyes apply to both.
        const TRun r = Cli({QStringLiteral("import-cop"), Data("hbedb_trial.txt"),
                            Data("cop_semicolon.csv"), QStringLiteral("-o"), std,
                            QStringLiteral("--date"), QStringLiteral("2017-03-15T14:30:05"),
                            QStringLiteral("--patient"), QStringLiteral("Иванов И.И."),
                            QStringLiteral("--eyes"), QStringLiteral("closed")});
        // The standard error text is the failure message, so a non-zero exit shows its reason.
        QVERIFY2(r.code == 0, r.err.constData());
        // Standard output must be exactly the one summary line; the skipped-row warnings go to
        // standard error only.
        QCOMPARE(r.out, QByteArray("wrote " + std.toUtf8() + ": 2 seance(s)\n"));
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(
            err.contains(
                QStringLiteral("warning: %1: 2 row(s) skipped").arg(Data("hbedb_trial.txt"))) &&
                err.contains(QStringLiteral("the first on line 7")),
            r.err.constData());
        QVERIFY2(
            err.contains(
                QStringLiteral("warning: %1: 2 row(s) skipped").arg(Data("cop_semicolon.csv"))) &&
                err.contains(QStringLiteral("the first on line 5")),
            r.err.constData());
    }

    // Stored and computed like a recording: the procedure file holds the
    // seances with their settings, weights and coordinates in micrometres.
    void storedAsSeances()
    {
        // Read back through the core library, not the command, so the stored form is checked on
        // its own.
        TZazoProcedure proc;
        QVERIFY(proc.LoadFromFile(std));
        QCOMPARE(proc.Count(), 2);
        QCOMPARE(proc.PacientFIO(), QStringLiteral("Иванов И.И."));
        const TZazoList* a = proc.Items(0);
        QVERIFY(!a->OpenEyes());
        QCOMPARE(a->Count(), 10);
        QCOMPARE(a->Items(9)->FX, 11000); // COPx 1.10 cm = 11 mm
        QCOMPARE(a->Items(9)->FY, -5500); // COPy -0.55 cm
        // FW is in grams: 70000 is the 70.0 kg that params reports below.
        QCOMPARE(a->Items(9)->FW, 70000);
        // FS is milliseconds from the seance start: 110 is printed as time 0.110 by samples.
        QCOMPARE(a->Items(9)->FS, 110);
        // The CSV seance comes second because its file was the second argument.
        const TZazoList* b = proc.Items(1);
        QCOMPARE(b->Count(), 3);
        QCOMPARE(b->Items(2)->FX, 4500);
        QCOMPARE(b->Items(2)->FW, 70500);
        // The second seance starts when the first ended.
        QVERIFY(b->StartTime() >= a->StartTime());

        // params computes the parameters from the stored file; the JSON form lets the test pick
        // values by key.
        const TRun r = Cli({QStringLiteral("params"), std, QStringLiteral("--json")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        const QJsonArray seances = o[QStringLiteral("seances")].toArray();
        QCOMPARE(seances.size(), 2);
        const QJsonObject first = seances[0].toObject();
        QCOMPARE(first[QStringLiteral("samples")].toInt(), 10);
        // Parameters are taken by position, index 0 being mean X and index 2 the weight, so
        // reordering the parameter list changes what these lines check.
        const QJsonArray values = first[QStringLiteral("parameters")].toArray();
        // Mean X: rows 0-4, 6, 7, 9-11 at 1 mm each, (0+1+2+3+4+6+7+9+10+11)/10.
        QCOMPARE(values[0].toObject()[QStringLiteral("value")].toDouble(), 5.3);
        // The weight from Fz: 686.4655 N / 9.80665 m/s².
        QCOMPARE(values[2].toObject()[QStringLiteral("name")].toString(),
                 QStringLiteral("Вес, W(кг)"));
        // QCOMPARE on doubles is a fuzzy comparison, so the division of Fz by g need not give 70.0
        // to the last bit.
        QCOMPARE(values[2].toObject()[QStringLiteral("value")].toDouble(), 70.0);
    }

    // samples --all: every seance with its number, read by Python's csv.
    void samplesAll()
    {
        const TRun r = Cli({QStringLiteral("samples"), std, QStringLiteral("--all")});
        QVERIFY2(r.code == 0, r.err.constData());
        // Written to a file because the Python reader takes a path, not the bytes.
        const QString file = dir.filePath(QStringLiteral("all.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(r.out);
        f.close();
        // Python parses with ',' as the delimiter and reports the rows, whether a BOM was found,
        // and any error text.
        const csvread::TPythonRead py = csvread::ReadWithPython(
            QStringLiteral(KELVOR_PYTHON), QStringLiteral(KELVOR_TEST_COMMON "/csvread.py"), file,
            QLatin1Char(','));
        QVERIFY2(py.Ok, qPrintable(py.Error));
        QVERIFY(!py.Bom);
        // One header row, then the 10 samples of seance 1 and the 3 of seance 2.
        QCOMPARE(py.Rows.size(), 1 + 10 + 3);
        QCOMPARE(py.Rows[0], (QStringList{"seance", "time", "W", "X", "Y"}));
        // Row 10 is the last sample of seance 1, showing the stored integers unchanged.
        QCOMPARE(py.Rows[10], (QStringList{"1", "0.110", "70000", "11000", "-5500"}));
        // Time starts again at 0.000 for each seance.
        QCOMPARE(py.Rows[11], (QStringList{"2", "0.000", "70500", "1500", "-2000"}));
        QCOMPARE(py.Rows[13], (QStringList{"2", "0.080", "70500", "4500", "0"}));

        // One seance keeps the command's old output.
        const TRun one =
            Cli({QStringLiteral("samples"), std, QStringLiteral("--seance"), QStringLiteral("2")});
        QCOMPARE(one.code, 0);
        QCOMPARE(one.out, QByteArray("time,W,X,Y\n0.000,70500,1500,-2000\n0.020,70500,2500,-1000\n"
                                     "0.080,70500,4500,0\n"));
    }

    // Each row gives the import-cop arguments, the expected exit status (1 when a file cannot be
    // used, 2 for a bad option value) and the whole expected standard error.
    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        const QString out = QStringLiteral("-o");
        QTest::newRow("millimetres as metres")
            << QStringList{Data("cop_mm_values.csv"), "--units", "m"} << 1
            << QStringLiteral("kelvor-cli import-cop: %1: the values do not look like m: a "
                              "coordinate of 252 m lies 252 m from the origin, beyond any "
                              "platform; in mm they would be (--units mm)\n")
                   .arg(Data("cop_mm_values.csv"));
        QTest::newRow("no usable row")
            << QStringList{Data("cop_no_usable_row.csv")} << 1
            << QStringLiteral("kelvor-cli import-cop: %1: line 2: no usable row: 3 row(s) with a "
                              "missing or non-numeric value, the first here\n")
                   .arg(Data("cop_no_usable_row.csv"));
        QTest::newRow("hbedb in mm")
            << QStringList{Data("hbedb_trial.txt"), "--units", "mm"} << 1
            << QStringLiteral("kelvor-cli import-cop: %1: line 1: the header gives the "
                              "coordinates in cm, --units says mm\n")
                   .arg(Data("hbedb_trial.txt"));
        QTest::newRow("no time, no rate")
            << QStringList{Data("cop_notime.csv")} << 1
            << QStringLiteral("kelvor-cli import-cop: %1: line 1: no time column: give the rate "
                              "(--rate HZ)\n")
                   .arg(Data("cop_notime.csv"));
        // Option errors name no file and are refused with status 2 before any input is read.
        QTest::newRow("unknown unit") << QStringList{Data("cop_notime.csv"), "--units", "km"} << 2
                                      << QStringLiteral("kelvor-cli import-cop: --units is mm, cm "
                                                        "or m\n");
        QTest::newRow("bad format") << QStringList{Data("cop_notime.csv"), "--format", "xls"} << 2
                                    << QStringLiteral("kelvor-cli import-cop: --format is auto, "
                                                      "hbedb or csv\n");
    }
    // Every refusal must leave standard output empty and create no output file, so no partial
    // procedure is left behind.
    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, error);
        // All rows share this path; because each row must leave it absent, one row cannot pass on
        // another's file.
        const QString output = dir.filePath(QStringLiteral("refused.std"));
        const TRun r = Cli(QStringList{QStringLiteral("import-cop")} + args +
                           QStringList{QStringLiteral("-o"), output});
        QCOMPARE(r.code, code);
        QCOMPARE(QString::fromUtf8(r.err), error);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(output));
    }

    // --all and --seance together are refused with status 2, and the help texts must name
    // import-cop and each of its options.
    void samplesOptions()
    {
        const TRun both = Cli({QStringLiteral("samples"), std, QStringLiteral("--all"),
                               QStringLiteral("--seance"), QStringLiteral("1")});
        QCOMPARE(both.code, 2);
        const TRun help = Cli({QStringLiteral("import-cop"), QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        // The option text is the failure message, naming the one missing from the help.
        for (const char* o : {"--format", "--units", "--rate", "--patient", "--doctor", "--date",
                              "--birthday", "-o"})
            QVERIFY2(help.out.contains(o), o);
        const TRun list = Cli({QStringLiteral("--help")});
        QVERIFY(list.out.contains("import-cop"));
    }
};

// Runs without a GUI application object: the test only runs the command and reads files.
QTEST_GUILESS_MAIN(TestCliCop)
#include "tst_cli_cop.moc"
