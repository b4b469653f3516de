// The 26 parameters on small seances computed by hand.
#include "base/clock.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QTest>
#include <cmath>

using namespace kelvor;

namespace {

struct TPoint {
    int w, x, y; // g, 1/1000 mm
};

// A seance of the given samples, one every stepMs, American placement, L 270.
void Fill(TZazoList& z, std::initializer_list<TPoint> pts, int stepMs = 1000,
          TStandFeetType sf = sftUSA, int footLength = 270)
{
    TManualClock clock(45000);
    TClockGuard guard(&clock);
    z.SetStandFeet(sf);
    z.SetFootLength(footLength);
    for (const TPoint& p : pts) {
        z.Add(p.w, p.x, p.y, false);
        clock.AdvanceMs(stepMs);
    }
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b));
}

} // namespace

class TestCalcValues : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void namesInOrder()
    {
        TZazoList z;
        Fill(z, {{70000, 0, 0}});
        z.CalcValues();
        QCOMPARE(z.ValueCount(), 26);
        QCOMPARE(z.ValueNames(), ParameterNames());
        QCOMPARE(z.ValueNames()[0],
                 QStringLiteral("Среднее положение ЦД в фронтальной плоскости, X(мм)"));
        QCOMPARE(z.ValueNames()[2], QStringLiteral("Вес, W(кг)"));
        QCOMPARE(z.ValueNames()[16], QStringLiteral("Отношение среднеквадратических отклонений "
                                                    "сагиттальной плоскости к фронтальной, s/f "
                                                    "(ед.)"));
        QCOMPARE(z.ValueNames()[25],
                 QStringLiteral("Скорость ЦД в сагиттальной плоскости, Vs(мм/с)"));
    }

    void emptySeanceHasNoParameters()
    {
        TZazoList z;
        z.CalcValues();
        QCOMPARE(z.ValueCount(), 0);
        QVERIFY(!z.ValuesIsCalced());
        QCOMPARE(z.GetValue(3), 0.0);
    }

    // Two samples 1 s apart, 3 mm right and 4 mm forward: every value by hand.
    void twoSamplesByHand()
    {
        NormalizeZero = 0; // dividing line at Y = -125 mm
        TZazoList z;
        Fill(z, {{60000, 0, 0}, {80000, 3000, 4000}});
        z.CalcValues();
        const double W = 70;
        const double rp = 100 * (3.0 / 200) / 2 + 50;                           // 50.75
        const double tp = 100 * ((-125.0 / -225 + -129.0 / -225) / 2) / 2 + 50; // 78.22...
        const double expected[26] = {
            1.5,
            2,
            W,
            rp / 100 * W,
            (100 - rp) / 100 * W,
            float(rp / 100 * W) - float((100 - rp) / 100 * W),
            rp,
            100 - rp,
            tp / 100 * W,
            (100 - tp) / 100 * W,
            float(tp / 100 * W) - float((100 - tp) / 100 * W),
            tp,
            100 - tp,
            1.5,     // mean |dx|
            2,       // mean |dy|
            2.5,     // mean distance
            4.0 / 3, // Sy / Sx
            1.5,     // Ax: from the mean, not peak to peak
            2,       // Ay
            5,       // L
            3,       // Lx
            4,       // Ly
            1,       // T
            5,       // V
            3,
            4,
        };
        for (int k = 0; k < 26; ++k) {
            if (!Near(z.GetValue(k), expected[k]))
                QFAIL(qPrintable(QStringLiteral("position %1: %2, expected %3")
                                     .arg(k)
                                     .arg(z.GetValue(k))
                                     .arg(expected[k])));
            // Readers see 32-bit precision.
            QCOMPARE(z.GetValue(k), double(float(z.GetValue(k))));
        }
    }

    void normalizeZeroMovesMeanYAndDividingLineOnly()
    {
        NormalizeZero = 0;
        TZazoList off;
        Fill(off, {{70000, 1000, -40000}, {70000, -2000, 10000}, {70000, 500, 30000}});
        off.CalcValues();
        NormalizeZero = 1;
        TZazoList on;
        Fill(on, {{70000, 1000, -40000}, {70000, -2000, 10000}, {70000, 500, 30000}});
        on.CalcValues();
        // Zero of the American placement with L 270: 40 mm.
        QVERIFY(Near(on.GetValue(1), off.GetValue(1) + 40));
        for (int k = 13; k < 26; ++k)
            QCOMPARE(on.GetValue(k), off.GetValue(k));
        // Toe share: off divides at -125 mm, on at -40 mm.
        const double toeOff =
            ((-125 + 40.0) / -225 + (-125 - 10.0) / -225 + (-125 - 30.0) / -225) / 2;
        QVERIFY(Near(off.GetValue(11), 100 * toeOff / 3 + 50));
        const double toeOn = ((-40 + 40.0) / -140 + (-40 - 10.0) / -140 + (-40 - 30.0) / -140) / 2;
        QVERIFY(Near(on.GetValue(11), 100 * toeOn / 3 + 50));
    }

    void heelSideShareAndEuropeanLateralShare()
    {
        NormalizeZero = 0;
        TZazoList z;
        // European, L 270: heel (31, -170), toe (101, 91); dividing line -38 mm.
        Fill(z, {{70000, 10000, -100000}}, 1000, sftEuro);
        z.CalcValues();
        const double h = 31 + (-100 + 170) * (101.0 - 31) / (91 + 170);
        QVERIFY(Near(z.GetValue(6), 100 * (10 / (2 * h)) + 50));
        const double a = (-38 + 100.0) / (-170 + 38); // behind the line: negative
        QVERIFY(Near(z.GetValue(11), 100 * a / 2 + 50));
        QVERIFY(z.GetValue(11) < 50);
    }

    void midlineOnDividingLineIsBalanced()
    {
        NormalizeZero = 0;
        TZazoList z;
        Fill(z, {{70000, 0, -125000}, {72000, 0, -125000}});
        z.CalcValues();
        QCOMPARE(z.GetValue(6), 50.0);
        QCOMPARE(z.GetValue(11), 50.0);
        QCOMPARE(z.GetValue(3), z.GetValue(4));
        QCOMPARE(z.GetValue(5), 0.0);
    }

    void weightMeanSkipsZeroWeight()
    {
        TZazoList z;
        z.SetZeroPossible(true);
        Fill(z, {{0, 0, 0}, {60000, 0, 0}, {80000, 0, 0}});
        z.CalcValues();
        QCOMPARE(z.GetValue(2), 70.0);
    }

    // No value is ever NaN or infinite: zero divisors give 0.
    void zeroDivisorsStoreZero_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("footLength");
        QTest::addColumn<int>("normalizeZero");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("halfField");
        QTest::newRow("single sample (T = 0, Sx = 0)") << 0 << 270 << 1 << 0 << 200;
        QTest::newRow("outline of zero height") << 0 << 0 << 0 << 0 << 200;
        // European, L 137, no normalisation: the toe line lies on the dividing line.
        QTest::newRow("toe line on the dividing line") << 1 << 137 << 0 << -30000 << 200;
        QTest::newRow("on the degenerate line") << 1 << 137 << 0 << -38000 << 200;
        // Normalised zero 170 mm in front of the heels' -170: the dividing line is the heel line.
        QTest::newRow("heel line on the dividing line") << 0 << 270 << 1 << -200000 << 330;
    }

    void zeroDivisorsStoreZero()
    {
        QFETCH(int, placement);
        QFETCH(int, footLength);
        QFETCH(int, normalizeZero);
        QFETCH(int, y);
        QFETCH(int, halfField);
        NormalizeZero = normalizeZero;
        HalfFieldX = HalfFieldY = halfField;
        TZazoList z;
        Fill(z, {{70000, 0, y}}, 1000, static_cast<TStandFeetType>(placement), footLength);
        z.CalcValues();
        QCOMPARE(z.ValueCount(), 26);
        for (int k = 0; k < 26; ++k)
            QVERIFY2(std::isfinite(z.GetValue(k)), qPrintable(QString::number(k)));
        QCOMPARE(z.GetValue(16), 0.0);
        QCOMPARE(z.GetValue(23), 0.0);
        QCOMPARE(z.GetValue(25), 0.0);
    }

    void calculationIsKeptUntilSamplesChange()
    {
        TZazoList z;
        Fill(z, {{70000, 0, 0}, {70000, 2000, 0}});
        z.CalcValues();
        const double meanY = z.GetValue(1);
        NormalizeZero = 0; // a settings change alone does not recompute
        z.CalcValues();
        QCOMPARE(z.GetValue(1), meanY);
        z.Add(70000, 4000, 0, false);
        z.CalcValues();
        QCOMPARE(z.ValueCount(), 26);
        QVERIFY(Near(z.GetValue(0), 2));
        QCOMPARE(z.GetValue(1), 0.0);
    }

    void durationComesFromTheTimeStamps()
    {
        TZazoList z;
        Fill(z, {{70000, 0, 0}, {70000, 0, 0}, {70000, 0, 0}}, 250);
        z.Items(1)->FD = 99999; // intervals are not used
        z.CalcValues();
        QVERIFY(Near(z.GetValue(22), 0.5));
    }
};

QTEST_GUILESS_MAIN(TestCalcValues)
#include "tst_calcvalues.moc"
