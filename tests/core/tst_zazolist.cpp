// Seances: acceptance of readings, coordinate correction, foot geometry,
// time stamps, colours, copying and the sample list.
#include "base/clock.h"
#include "base/errors.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

class TestZazoList : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void rejectsNonPositiveWeightWithoutTouchingCurrentData()
    {
        TZazoList z;
        QCOMPARE(z.Add(70000, 1, 2, true), -1);
        QCOMPARE(z.CurrData().FW, 70000);
        QCOMPARE(z.Add(-5, 0, 0, false), -1);
        QCOMPARE(z.Add(0, 9, 9, false), -1);
        QCOMPARE(z.CurrData().FW, 70000);
        QCOMPARE(z.CurrData().FX, 1);
        QCOMPARE(z.Count(), 0);
        z.SetZeroPossible(true);
        QCOMPARE(z.Add(-5, 3, 4, false), 0);
        QCOMPARE(z.Items(0)->FW, 0); // negative weight is stored as 0
    }

    void stampsSamplesThroughTheClock()
    {
        TManualClock clock(45000.5);
        TClockGuard guard(&clock);
        TZazoList z;
        QCOMPARE(z.Add(70000, 0, 0, false), 0);
        clock.AdvanceMs(10);
        QCOMPARE(z.Add(70000, 0, 0, false), 1);
        clock.AdvanceMs(15);
        QCOMPARE(z.Add(70000, 0, 0, false), 2);
        QCOMPARE(z.Items(0)->FT, 45000.5);
        QCOMPARE(z.Items(0)->FD, 0);
        QCOMPARE(z.Items(0)->FS, 0);
        QCOMPARE(z.Items(1)->FD, 10);
        QCOMPARE(z.Items(1)->FS, 10);
        QCOMPARE(z.Items(2)->FD, 15);
        QCOMPARE(z.Items(2)->FS, 25);
        // The live reading does not store or stamp anything.
        clock.AdvanceMs(5);
        QCOMPARE(z.Add(71000, 0, 0, true), -1);
        QCOMPARE(z.Count(), 3);
    }

    void systemClockNeverRunsBackwards()
    {
        TDateTime prev = Now();
        for (int i = 0; i < 1000; ++i) {
            const TDateTime t = Now();
            QVERIFY(t >= prev);
            prev = t;
        }
        QVERIFY(qAbs(Now() - DateTimeFromQt(QDateTime::currentDateTime())) < 5.0 / 86400);
    }

    void footGeometry()
    {
        TZazoList z;
        z.SetFootLength(270);
        QCOMPARE(z.FootBeg(), QPoint(100, -170));
        QCOMPARE(z.FootEnd(sftUSA), QPoint(100, 100));
        QCOMPARE(z.FootEnd(sftEuro), QPoint(101, 91));
        QCOMPARE(z.FootZero(sftUSA), QPoint(135, 40));
        QCOMPARE(z.FootZero(sftEuro), QPoint(141, 34));
        // Halves go to the even neighbour.
        z.SetFootLength(271);
        QCOMPARE(z.FootZero(sftUSA).x(), 136);
        z.SetFootLength(273);
        QCOMPARE(z.FootZero(sftUSA).x(), 136);
        // The same length again does nothing, even after the placement changed.
        z.SetStandFeet(sftEuro);
        z.SetFootLength(273);
        QCOMPARE(z.FootBeg(), QPoint(100, -170));
        // The first stored sample refreshes the geometry for the placement in force.
        QCOMPARE(z.Add(70000, 0, 0, false), 0);
        QCOMPARE(z.FootBeg(), QPoint(31, -170));
    }

    void negativeLineAIsResetToZero()
    {
        LineA = -3;
        TZazoList z;
        z.SetFootLength(270);
        QCOMPARE(LineA, 0);
        QCOMPARE(z.FootZero(sftUSA), QPoint(135, 65));
    }

    void correction_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("footLength");
        QTest::addColumn<bool>("withPrevious");
        QTest::addColumn<QPoint>("previousRaw");
        QTest::addColumn<QPoint>("reading");
        QTest::addColumn<QPoint>("corrected");
        // American outline: heel line -170 mm, toes at -170 + L, half-width 100 mm.
        QTest::newRow("inside unchanged")
            << 0 << 270 << false << QPoint() << QPoint(5000, 6000) << QPoint(5000, 6000);
        QTest::newRow("on the boundaries unchanged")
            << 0 << 270 << false << QPoint() << QPoint(-100000, 100000) << QPoint(-100000, 100000);
        QTest::newRow("beyond toes keeps X")
            << 0 << 270 << false << QPoint() << QPoint(50000, 150000) << QPoint(50000, 100000);
        QTest::newRow("beyond toes then bounded")
            << 0 << 270 << false << QPoint() << QPoint(150000, 150000) << QPoint(100000, 100000);
        QTest::newRow("lateral bound")
            << 0 << 270 << false << QPoint() << QPoint(-100001, 0) << QPoint(-100000, 0);
        QTest::newRow("crossing of the toe line")
            << 0 << 270 << true << QPoint(0, 0) << QPoint(60000, 200000) << QPoint(30000, 100000);
        QTest::newRow("crossing of the heel line")
            << 0 << 270 << true << QPoint(10000, 0) << QPoint(-30000, -340000)
            << QPoint(-10000, -170000);
        QTest::newRow("previous at the same height keeps X")
            << 0 << 270 << true << QPoint(1000, 200000) << QPoint(60000, 200000)
            << QPoint(60000, 100000);
        // European outline widens from 31 mm at the heels to 101 mm at the toes (L 270).
        QTest::newRow("euro bound at the heels")
            << 1 << 270 << false << QPoint() << QPoint(40000, -170000) << QPoint(31000, -170000);
        QTest::newRow("euro bound mid-foot")
            << 1 << 270 << false << QPoint() << QPoint(200000, 0) << QPoint(76594, 0);
        // An outline of zero height has no lateral bound; Y is still held at the line.
        QTest::newRow("zero height")
            << 0 << 0 << false << QPoint() << QPoint(500000, 3000) << QPoint(500000, -170000);
        // A wild crossing point saturates before the bound, never overflows.
        QTest::newRow("extreme crossing") << 0 << 270 << true << QPoint(-2000000000, 200000)
                                          << QPoint(2000000000, 200001) << QPoint(-100000, 100000);
    }

    void correction()
    {
        QFETCH(int, placement);
        QFETCH(int, footLength);
        QFETCH(bool, withPrevious);
        QFETCH(QPoint, previousRaw);
        QFETCH(QPoint, reading);
        QFETCH(QPoint, corrected);
        TZazoList z;
        z.SetStandFeet(static_cast<TStandFeetType>(placement));
        z.SetFootLength(footLength);
        z.SetCalcCoord(false);
        if (withPrevious)
            QCOMPARE(z.Add(70000, previousRaw.x(), previousRaw.y(), false), 0);
        z.SetCalcCoord(true);
        const int idx = z.Add(70000, reading.x(), reading.y(), false);
        QVERIFY(idx >= 0);
        QCOMPARE(QPoint(z.Items(idx)->FX, z.Items(idx)->FY), corrected);
        QCOMPARE(QPoint(z.Items(idx)->FRX, z.Items(idx)->FRY), reading);
        QCOMPARE(QPoint(z.CurrData().FX, z.CurrData().FY), corrected);
        QCOMPARE(QPoint(z.CurrData().FRX, z.CurrData().FRY), reading);
    }

    void withoutCorrectionRawEqualsCorrected()
    {
        TZazoList z;
        z.SetFootLength(270);
        for (int i = 0; i < 5; ++i)
            z.Add(70000, 300000 * (i - 2), 400000 * (2 - i), false);
        for (int i = 0; i < z.Count(); ++i) {
            QCOMPARE(z.Items(i)->FX, z.Items(i)->FRX);
            QCOMPARE(z.Items(i)->FY, z.Items(i)->FRY);
        }
    }

    void coloursOfOwnedSeances()
    {
        TZazoList free;
        QCOMPARE(free.Color(), QColor(0, 0, 255));
        QCOMPARE(free.Index(), -1);
        TZazoProcedure proc;
        for (int i = 0; i < 12; ++i)
            proc.Add(0, true, sftUSA, 60);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(proc.Items(i)->Color(), SeanceColors[i]);
        QCOMPARE(proc.Items(0)->Color(), QColor(0, 128, 0));
        QCOMPARE(proc.Items(7)->Color(), QColor(128, 0, 128));
        for (int i = 8; i < 12; ++i) {
            const QColor c = proc.Items(i)->Color();
            QVERIFY(c.red() < 128 && c.green() < 128 && c.blue() < 128);
            QCOMPARE(proc.Items(i)->Index(), i);
        }
    }

    void namedValues()
    {
        TZazoList z;
        QCOMPARE(z.AddNamedValue(QStringLiteral("a"), 0.1), 0);
        QCOMPARE(z.AddNamedValue(QStringLiteral("a"), 2.5), 1); // duplicates stay
        QCOMPARE(z.GetValue(0), double(0.1f));
        QCOMPARE(z.GetValue(-1), 0.0);
        QCOMPARE(z.GetValue(2), 0.0);
        QCOMPARE(z.ValueNames(), QStringList({QStringLiteral("a"), QStringLiteral("a")}));
    }

    void badIndexesRaiseTheListError()
    {
        TZazoList z;
        z.Add(70000, 0, 0, false);
        try {
            z.Items(1);
            QFAIL("no error");
        } catch (const EListError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("List index out of bounds (1)"));
        }
        QVERIFY_THROWS_EXCEPTION(EListError, z.Delete(-1));
        QCOMPARE(z.Count(), 1);
        TZazoProcedure proc;
        QVERIFY_THROWS_EXCEPTION(EListError, proc.Items(0));
        QVERIFY_THROWS_EXCEPTION(EListError, proc.Delete(0));
    }

    void samplesStayInPlaceWhileAppending()
    {
        TZazoList z;
        z.Add(70000, 1, 1, false);
        const TZazoData* first = z.Items(0);
        for (int i = 1; i < 10000; ++i)
            z.Add(70000, i + 1, 1, false);
        QCOMPARE(z.Items(0), first);
        QCOMPARE(first->FX, 1);
        QCOMPARE(z.Items(9999)->FX, 10000);
        z.Delete(5000);
        QCOMPARE(z.Count(), 9999);
        QCOMPARE(z.Items(5000)->FX, 5002);
        QCOMPARE(z.Items(9998)->FX, 10000);
    }

    void deleteAndClearInvalidateTheParameters()
    {
        TZazoList z;
        z.Add(70000, 0, 0, false);
        z.Add(70000, 1000, 0, false);
        z.CalcValues();
        QVERIFY(z.ValuesIsCalced());
        z.Delete(1);
        QVERIFY(!z.ValuesIsCalced());
        z.CalcValues();
        const TZazoData live = z.CurrData();
        z.Clear();
        QCOMPARE(z.Count(), 0);
        QCOMPARE(z.ValueCount(), 0);
        QVERIFY(!z.ValuesIsCalced());
        QCOMPARE(z.CurrData().FX, live.FX); // the live reading survives Clear
    }

    void assign()
    {
        TManualClock clock(45000);
        TClockGuard guard(&clock);
        TZazoList src;
        src.SetStartTime(45000.25);
        src.SetOpenEyes(true);
        src.SetStandFeet(sftEuro);
        src.SetTimeInterval(30);
        src.SetCurrInterval(29);
        src.SetEnabled(false);
        src.SetFootLength(250);
        src.Add(70000, 1000, 2000, false);
        clock.AdvanceMs(10);
        src.Add(71000, 3000, 4000, false);

        TZazoList copy;
        copy.Assign(nullptr);
        QCOMPARE(copy.Count(), 0);
        copy.Assign(&src);
        QCOMPARE(copy.StartTime(), 45000.25);
        QVERIFY(copy.OpenEyes());
        QCOMPARE(copy.StandFeet(), sftEuro);
        QCOMPARE(copy.TimeInterval(), 30);
        QCOMPARE(copy.CurrInterval(), 29);
        QVERIFY(!copy.Enabled());
        QCOMPARE(copy.FootLength(), 250); // free-standing: takes the foot length
        QCOMPARE(copy.Color(), QColor(0, 0, 255));
        QCOMPARE(copy.Count(), 2);
        QCOMPARE(copy.Items(1)->FW, 71000);
        QCOMPARE(copy.Items(1)->FD, 10);
        QCOMPARE(copy.Items(1)->FT, src.Items(1)->FT);

        TZazoProcedure proc;
        proc.SetFootLength(270);
        TZazoList* owned = proc.Add(0, false, sftUSA, 60);
        owned->Assign(&src);
        QCOMPARE(owned->FootLength(), 270); // owned: keeps its procedure's
        QCOMPARE(owned->Color(), SeanceColors[0]);
        QCOMPARE(owned->Count(), 2);
    }

    void loadFromTextFile()
    {
        QTemporaryDir dir;
        TZazoList z;
        z.Add(70000, 0, 0, false);
        QVERIFY(!z.LoadFromTextFile(dir.filePath(QStringLiteral("missing.txt"))));
        QCOMPARE(z.Count(), 1);

        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RERUDERA -> Size [12] R 00  57 3A 31 20 58 3A 32 20 59 3A 33 20 \r\n"
                "garbage line\r\n"
                "RERUDERA -> Size [10] R 00  58 3A 32 20 59 3A 33 20 00 00 \r\n" // no weight
                "RERUDERA -> Size [12] R 00  57 3A 34 20 58 3A 35 20 59 3A 36 20 \n");
        f.close();
        QVERIFY(z.LoadFromTextFile(path));
        QCOMPARE(z.Count(), 2);
        QCOMPARE(z.Items(0)->FW, 1);
        QCOMPARE(z.Items(1)->FY, 6);
    }

    // A recording read with any of the three line ends gives the same samples.
    void loadFromTextFileLineEnds_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }

    void loadFromTextFileLineEnds()
    {
        QFETCH(QByteArray, end);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Enough lines that a line end falls on the reader's chunk boundary.
        const int lines = 3000;
        for (int i = 0; i < lines; ++i) {
            const QByteArray text =
                QStringLiteral("W:%1 X:%2 Y:3 ")
                    .arg(QString::number(1000 + i, 16).toUpper(), QString::number(i, 16).toUpper())
                    .toLatin1();
            QByteArray hex;
            for (char c : text)
                hex += QByteArray::number(quint8(c), 16).toUpper().rightJustified(2, '0') + ' ';
            f.write("RERUDERA -> Size [" + QByteArray::number(text.size()) + "] R 00  " + hex);
            if (i + 1 < lines)
                f.write(end);
        }
        f.close();
        TZazoList z;
        QVERIFY(z.LoadFromTextFile(path));
        QCOMPARE(z.Count(), lines);
        for (int i = 0; i < lines; ++i) {
            QCOMPARE(z.Items(i)->FW, 1000 + i);
            QCOMPARE(z.Items(i)->FX, i);
        }
    }

    void procedureOwnsItsSeances()
    {
        TZazoProcedure proc;
        proc.SetFootLength(260);
        proc.SetCalcCoord(true);
        TZazoList* a = proc.Add(0, false, sftEuro, 30);
        TZazoList* b = proc.Add(45000, true, sftUSA, 60);
        QCOMPARE(proc.Count(), 2);
        QVERIFY(a->StartTime() > 100); // no time given: now
        QCOMPARE(b->StartTime(), 45000.0);
        QCOMPARE(a->FootLength(), 260);
        QVERIFY(a->CalcCoord());
        QCOMPARE(a->FootBeg(), QPoint(31, -170)); // placement set before the length
        delete a;                                 // removes itself from the procedure
        QCOMPARE(proc.Count(), 1);
        QCOMPARE(proc.Items(0), b);
        proc.Delete(0);
        QCOMPARE(proc.Count(), 0);
        TZazoProcedure* p = new TZazoProcedure;
        FreeAndNilProcedure(p);
        QCOMPARE(p, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestZazoList)
#include "tst_zazolist.moc"
