// kelvor-cli table end to end: two procedures and a damaged file make one
// table of the readable seances, read back by Qt's parsing and by Python's
// csv module; the damaged file is named with its reader's error and the exit
// status says so.
#include "core/measures.h"
#include "core/procedure.h"
#include "core/zazolist.h"
#include "tests/common/clirun.h"
#include "tests/common/csvread.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// A seance swaying ±AAmp micrometres along X at 50 samples a second, still
// along Y: its SD along X is AAmp / 1000 mm and its range twice that.
void AddSwaySeance(TZazoProcedure& AProc, bool AOpenEyes, int AAmp)
{
    TZazoList* z = AProc.Add(45000, AOpenEyes, sftEuro, 60);
    for (int i = 0; i < 500; ++i)
        z->AddStamped(70000, i % 2 ? AAmp : -AAmp, 1000, 45000 + i / 50.0 / 86400);
}

} // namespace

class TestCliTable : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString first, second, damaged;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        TZazoProcedure a;
        a.SetPacientFIO(QStringLiteral("Иванов Иван, \"старший\""));
        AddSwaySeance(a, true, 3000);
        AddSwaySeance(a, false, 5000);
        first = dir.filePath(QStringLiteral("first.std"));
        QVERIFY(a.SaveToFile(first));
        TZazoProcedure b;
        b.SetPacientFIO(QStringLiteral("Петрова Анна"));
        AddSwaySeance(b, true, 2000);
        second = dir.filePath(QStringLiteral("second.std"));
        QVERIFY(b.SaveToFile(second));
        // The first file cut in half: its reader stops in the middle.
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        damaged = dir.filePath(QStringLiteral("damaged.std"));
        QFile g(damaged);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(bytes.left(bytes.size() / 2));
    }

    void twoGoodFilesAndOneDamaged()
    {
        const QString out = dir.filePath(QStringLiteral("table.csv"));
        const TRun r =
            Cli({QStringLiteral("table"), first, damaged, second, QStringLiteral("-o"), out});
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(damaged + QStringLiteral(": Stream read error")), r.err.constData());
        QVERIFY2(!err.contains(first) && !err.contains(second), r.err.constData());
        QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("3 seance(s) of 2 file(s)")));

        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF")); // no BOM for tools
        QVERIFY(bytes.endsWith("\r\n"));
        const QList<QStringList> rows = csvread::ParseRfc4180(QString::fromUtf8(bytes), u',');
        const csvread::TPythonRead py =
            csvread::ReadWithPython(QStringLiteral(KELVOR_PYTHON),
                                    QStringLiteral(KELVOR_TEST_COMMON "/csvread.py"), out, u',');
        QVERIFY2(py.Ok, qPrintable(py.Error));
        QCOMPARE(py.Rows, rows);

        // The header: the seance's description, the 26 parameters and every
        // measure by its key.
        QCOMPARE(rows.size(), 4);
        const QStringList& header = rows[0];
        const int measures0 = 7 + 26;
        QCOMPARE(header.size(), measures0 + static_cast<int>(MeasureInfos().size()));
        QCOMPARE(header.mid(0, 7),
                 (QStringList{"file", "patient", "date", "seance", "eyes", "placement", "rate"}));
        QCOMPARE(header.mid(7, 26), ParameterNames());
        for (std::size_t k = 0; k < MeasureInfos().size(); ++k)
            QCOMPARE(header[measures0 + static_cast<int>(k)],
                     QString::fromLatin1(MeasureInfos()[k].key));
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), header.size());

        struct TExpect {
            QString file, patient, seance, eyes;
            double sdX;
        };
        const TExpect expect[] = {
            {first, QStringLiteral("Иванов Иван, \"старший\""), "1", "open", 3},
            {first, QStringLiteral("Иванов Иван, \"старший\""), "2", "closed", 5},
            {second, QStringLiteral("Петрова Анна"), "1", "open", 2},
        };
        const int sdX = header.indexOf(QStringLiteral("sdX"));
        const int rangeX = header.indexOf(QStringLiteral("rangeX"));
        const int sdY = header.indexOf(QStringLiteral("sdY"));
        for (int i = 0; i < 3; ++i) {
            const QStringList& row = rows[i + 1];
            QCOMPARE(row[0], expect[i].file);
            QCOMPARE(row[1], expect[i].patient);
            QCOMPARE(row[3], expect[i].seance);
            QCOMPARE(row[4], expect[i].eyes);
            QCOMPARE(row[5], QStringLiteral("euro"));
            // "." decimals, read by the C locale.
            bool ok = false;
            QVERIFY(qAbs(QLocale::c().toDouble(row[6], &ok) - 50) < 1e-3 && ok);
            QVERIFY(qAbs(row[sdX].toDouble(&ok) - expect[i].sdX) < 1e-9 && ok);
            QVERIFY(qAbs(row[rangeX].toDouble(&ok) - 2 * expect[i].sdX) < 1e-9 && ok);
            QCOMPARE(row[sdY].toDouble(&ok), 0.0);
            for (int c = 7; c < row.size(); ++c)
                QVERIFY2(!row[c].contains(u';') && !row[c].contains(u' '),
                         qPrintable(header[c] + QStringLiteral(": ") + row[c]));
        }
        // Undefined measures are empty: a seance still along Y has no Y spectrum.
        const int f50y = header.indexOf(QStringLiteral("y.f50"));
        QVERIFY(f50y > 0);
        QCOMPARE(rows[1][f50y], QString());
    }

    // Every file readable: exit 0, the table on standard output when no -o.
    void toStandardOutput()
    {
        const TRun r = Cli({QStringLiteral("table"), second});
        QVERIFY2(r.code == 0, r.err.constData());
        const QList<QStringList> rows = csvread::ParseRfc4180(QString::fromUtf8(r.out), u',');
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][1], QStringLiteral("Петрова Анна"));
    }

    void noReadableFile()
    {
        const QString out = dir.filePath(QStringLiteral("none.csv"));
        const TRun r = Cli({QStringLiteral("table"), damaged, QStringLiteral("-o"), out});
        QCOMPARE(r.code, 1);
        // The header alone: a tool reading it sees no seance rather than no file.
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(csvread::ParseRfc4180(QString::fromUtf8(f.readAll()), u',').size(), 1);
        QCOMPARE(Cli({QStringLiteral("table")}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliTable)
#include "tst_cli_table.moc"
