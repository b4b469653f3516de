// Centre-of-pressure recordings of other systems: both formats read from
// small fixtures, bad rows counted, unit mix-ups and unusable files refused
// with the file and line, and the samples taken into a seance through the
// platform's acceptance and correction.
#include "core/procedure.h"
#include "core/zazolist.h"
#include "exchange/copimport.h"

#include <QTest>

#include <cmath>

using namespace kelvor;

namespace {

QString Data(const char* name)
{
    return QStringLiteral(KELVOR_TEST_DATA "/") + QLatin1String(name);
}

QString ErrorOf(const QByteArray& text, const TCopOptions& o = {})
{
    try {
        ReadCopRecording(text, QStringLiteral("in.csv"), o);
    } catch (const ECopImportError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestCopImport : public QObject {
    Q_OBJECT

private slots:
    // The database's trial: COPx (cm) is X, COPy (cm) is Y, Fz gives the
    // weight (686.4655 N / 9.80665 m/s² = 70 kg); rows 6 and 9 are bad.
    void hbedb()
    {
        const TCopRecording r = ReadCopFile(Data("hbedb_trial.txt"), {});
        QCOMPARE(r.Format, TCopFormat::Hbedb);
        QCOMPARE(r.Unit, TCopUnit::Cm);
        QVERIFY(r.HasWeight);
        QCOMPARE(r.Skipped, qint64(2));
        QCOMPARE(r.FirstSkippedLine, qint64(7));
        QCOMPARE(r.Samples.size(), std::size_t(10));
        const int rows[10] = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11};
        for (int k = 0; k < 10; ++k) {
            const TCopSample& s = r.Samples[std::size_t(k)];
            const int i = rows[k];
            QCOMPARE(s.T, i * 0.01);
            QVERIFY(std::fabs(s.X - i * 1.0) < 1e-12); // 0.1*i cm
            QVERIFY(std::fabs(s.Y + i * 0.5) < 1e-12); // -0.05*i cm
            QVERIFY(std::fabs(s.W - 70000) < 1e-6);
        }
        // Asked for as CSV, the same header still names time and COPx/COPy.
        TCopOptions csv;
        csv.Format = TCopFormat::Csv;
        const TCopRecording c = ReadCopFile(Data("hbedb_trial.txt"), csv);
        QCOMPARE(c.Format, TCopFormat::Csv);
        QCOMPARE(c.Samples.size(), std::size_t(10));
        QVERIFY(std::fabs(c.Samples[3].X - 3.0) < 1e-12);
        QVERIFY(std::fabs(c.Samples[3].W - 70000) < 1e-6);
    }

    // ";" with decimal commas, a BOM, a blank line, units in the header,
    // weight in kg; a missing x and a non-numeric y are skipped.
    void csvSemicolon()
    {
        const TCopRecording r = ReadCopFile(Data("cop_semicolon.csv"), {});
        QCOMPARE(r.Format, TCopFormat::Csv);
        QCOMPARE(r.Unit, TCopUnit::Mm);
        QCOMPARE(r.Skipped, qint64(2));
        QCOMPARE(r.FirstSkippedLine, qint64(5));
        QCOMPARE(r.Samples.size(), std::size_t(3));
        QCOMPARE(r.Samples[1].T, 0.02);
        QCOMPARE(r.Samples[1].X, 2.5);
        QCOMPARE(r.Samples[1].Y, -1.0);
        QCOMPARE(r.Samples[2].T, 0.08);
        QCOMPARE(r.Samples[2].X, 4.5);
        QCOMPARE(r.Samples[0].W, 70500.0);
    }

    // No time column: the rate gives the times; --units cm; a quoted field.
    void csvRate()
    {
        TCopOptions o;
        o.Rate = 50;
        o.Unit = TCopUnit::Cm;
        const TCopRecording r = ReadCopFile(Data("cop_notime.csv"), o);
        QVERIFY(!r.HasWeight);
        QCOMPARE(r.Skipped, qint64(0));
        QCOMPARE(r.Samples.size(), std::size_t(4));
        QCOMPARE(r.Samples[3].T, 3 / 50.0);
        QVERIFY(std::fabs(r.Samples[3].X - 2.5) < 1e-12);
        QVERIFY(std::fabs(r.Samples[3].Y - 3.5) < 1e-12);
        QVERIFY(ErrorOf("x,y\n1,2\n").contains(QStringLiteral("--rate")));
        // A skipped row still takes its period.
        const TCopRecording gap = ReadCopRecording("x;y\n1;2\n;\n3;4\n", QStringLiteral("gap"), o);
        QCOMPARE(gap.Samples.size(), std::size_t(2));
        QCOMPARE(gap.Samples[1].T, 2 / 50.0);
    }

    // Tabs, a comment line, time in ms, metres, Fz in newtons; the row whose
    // time goes back is skipped.
    void tsvFz()
    {
        const TCopRecording r = ReadCopFile(Data("cop_tab.tsv"), {});
        QCOMPARE(r.Unit, TCopUnit::M);
        QCOMPARE(r.Skipped, qint64(1));
        QCOMPARE(r.FirstSkippedLine, qint64(6));
        QCOMPARE(r.Samples.size(), std::size_t(4));
        QCOMPARE(r.Samples[1].T, 0.01);
        QVERIFY(std::fabs(r.Samples[1].X - 2) < 1e-9);
        QVERIFY(std::fabs(r.Samples[0].W - 100000) < 1e-6); // 980.665 N
        QCOMPARE(r.Samples[2].W, 0.0);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("unit");   // TCopUnit
        QTest::addColumn<int>("format"); // TCopFormat
        QTest::addColumn<QString>("error");
        const int unset = int(TCopUnit::Unset), autoFmt = int(TCopFormat::Auto);
        QTest::newRow("empty") << QByteArray("\n \n") << unset << autoFmt
                               << "in.csv: the file is empty";
        QTest::newRow("header only") << QByteArray("time,x,y\n") << unset << autoFmt
                                     << "in.csv: line 1: a header but no data rows";
        QTest::newRow("no usable row")
            << QByteArray("time,x,y\n0,a,b\n0.01,,\n") << unset << autoFmt
            << "in.csv: line 2: no usable row: 2 row(s) with a missing or non-numeric value, "
               "the first here";
        QTest::newRow("no y") << QByteArray("time;x;z\n0;1;2\n") << unset << autoFmt
                              << "in.csv: line 1: the header names no y column (it needs time, x "
                                 "and y)";
        QTest::newRow("header unit against --units")
            << QByteArray("t,x[cm],y[cm]\n0,1,2\n") << int(TCopUnit::Mm) << autoFmt
            << "in.csv: line 1: the header gives the coordinates in cm, --units says mm";
        QTest::newRow("mixed units") << QByteArray("t,x[cm],y[mm]\n0,1,2\n") << unset << autoFmt
                                     << "in.csv: line 1: x and y are in different units";
        QTest::newRow("not hbedb")
            << QByteArray("time,x,y\n0,1,2\n") << unset << int(TCopFormat::Hbedb)
            << "in.csv: line 1: not a Human Balance Evaluation Database "
               "trial: the header is not \"Time[s] Fx[N] Fy[N] Fz[N] "
               "Mx[N.m] My[N.m] Mz[N.m] COPx[cm] COPy[cm]\"";
        // Millimetres given as metres: 250 m from the origin; the advice is
        // the unit that makes the sway most like a person's.
        QTest::newRow("mm read as m")
            << QByteArray("time,x,y\n0,250,-40\n0.01,251,-41\n") << int(TCopUnit::M) << autoFmt
            << "in.csv: the values do not look like m: a coordinate of 251 m lies 251 m from "
               "the origin, beyond any platform; in mm they would be (--units mm)";
        // Millimetres given as centimetres, far from the origin.
        QTest::newRow("mm read as cm")
            << QByteArray("time,x,y\n0,150,-40\n0.01,151,-41\n") << int(TCopUnit::Cm) << autoFmt
            << "in.csv: the values do not look like cm: a coordinate of 151 cm lies 1.51 m "
               "from the origin, beyond any platform; in mm they would be (--units mm)";
        // Centimetres given as millimetres cannot be told apart; metres
        // given as millimetres move a few hundredths of a millimetre.
        QTest::newRow("m read as mm")
            << QByteArray("time,x,y\n0,0.01,-0.004\n0.01,0.012,-0.005\n0.02,0.011,-0.02\n")
            << int(TCopUnit::Mm) << autoFmt
            << "in.csv: the values do not look like mm: the centre of pressure moves only 0.016 "
               "mm (0.016 mm), less than a standing person does; in m they would be (--units "
               "m)";
        // Kelvor's own samples give W in grams; "w" without a unit is kg.
        QTest::newRow("grams as kg")
            << QByteArray("time,W,X,Y\n0.000,70000,1,2\n0.010,70010,2,3\n") << unset << autoFmt
            << "in.csv: a weight of 70010 kg is not a person's: is the weight column in g (name "
               "it weight[g])?";
        QTest::newRow("moves a metre")
            << QByteArray("t,x,y\n0,-400,0\n1,400,0\n") << unset << autoFmt
            << "in.csv: the values do not look like mm: the centre of pressure moves 800 mm "
               "(0.8 m), more than a standing person can";
    }
    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, unit);
        QFETCH(int, format);
        QFETCH(QString, error);
        TCopOptions o;
        o.Unit = TCopUnit(unit);
        o.Format = TCopFormat(format);
        QCOMPARE(ErrorOf(text, o), error);
    }

    void hbedbUnits()
    {
        TCopOptions o;
        o.Unit = TCopUnit::Mm;
        try {
            ReadCopFile(Data("hbedb_trial.txt"), o);
            QFAIL("a trial in cm read as mm");
        } catch (const ECopImportError& e) {
            QVERIFY(QString::fromUtf8(e.what()).endsWith(
                QStringLiteral("line 1: the header gives the coordinates in cm, --units says mm")));
        }
        QVERIFY(ErrorOf("x,y\n1,2\n", {}).startsWith(QStringLiteral("in.csv: line 1: ")));
        try {
            ReadCopFile(Data("no-such-file.csv"), {});
            QFAIL("a missing file read");
        } catch (const ECopImportError& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("no-such-file.csv: ")));
        }
    }

    // Into a seance: times become the samples' stamps, millimetres
    // thousandths, and the seance's own acceptance and correction apply.
    void intoSeance()
    {
        const TCopRecording r = ReadCopFile(Data("cop_tab.tsv"), {});
        TZazoProcedure proc;
        const TDateTime start = DateTimeFromQt(QDateTime(QDate(2020, 1, 2), QTime(10, 0)));
        TZazoList* z = proc.Add(start, true, sftUSA, 60);
        // The reading with Fz 0 is left out, as the platform's unloaded ones are.
        QCOMPARE(AddCopSeance(r, *z, start), 3);
        QCOMPARE(z->Count(), 3);
        QCOMPARE(z->Items(0)->FX, 1000);
        QCOMPARE(z->Items(0)->FY, -2000);
        QCOMPARE(z->Items(0)->FW, 100000);
        QCOMPARE(z->Items(2)->FS, 30);
        QCOMPARE(z->Items(2)->FX, 4000);
        QCOMPARE(z->Items(2)->FY, 1000);

        // Without a weight every sample is kept with 0 g; the mean X is the
        // mean of the file's x.
        TCopOptions o;
        o.Rate = 100;
        const TCopRecording nw = ReadCopRecording("x,y\n1,2\n2,3\n6,4\n", QStringLiteral("m"), o);
        TZazoList* w = proc.Add(start, true, sftUSA, 60);
        QCOMPARE(AddCopSeance(nw, *w, start), 3);
        QCOMPARE(w->Items(2)->FW, 0);
        QCOMPARE(w->Items(2)->FS, 20);
        w->CalcValues();
        QCOMPARE(w->GetValue(0), 3.0);

        // Held within the feet outline as a recording with correction is.
        proc.SetCalcCoord(true);
        proc.SetFootLength(270);
        TZazoList* c = proc.Add(start, true, sftUSA, 60);
        const TCopRecording far =
            ReadCopRecording("t,x,y\n0,0,0\n0.01,300,0\n", QStringLiteral("m"), {});
        QCOMPARE(AddCopSeance(far, *c, start), 2);
        QCOMPARE(c->Items(1)->FRX, 300000);
        // The American outline is 100 mm either side of the middle.
        QCOMPARE(c->Items(1)->FX, 100000);
    }
};

QTEST_GUILESS_MAIN(TestCopImport)
#include "tst_copimport.moc"
