// The zoom of the statokinesiogram: limits, the fit to a trace, zooming about
// a point, the grid step and the magnification text, against hand-computed
// values for a 200 mm half-field.
#include "core/measures.h"
#include "core/settings.h"
#include "core/statoview.h"
#include "core/zazolist.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kelvor;

Q_DECLARE_METATYPE(kelvor::TStatoView)

namespace {

// A seance through the given points, in micrometres.
void fill(TZazoList& z, std::initializer_list<QPoint> points)
{
    int i = 0;
    for (const QPoint& p : points)
        z.AddStamped(70000, p.x(), p.y(), 45000.0 + (i++) * 10 / MSecsPerDay);
}

bool same(const TStatoView& a, const TStatoView& b)
{
    return std::abs(a.Zoom - b.Zoom) < 1e-9 && std::abs(a.CentreX - b.CentreX) < 1e-9 &&
           std::abs(a.CentreY - b.CentreY) < 1e-9;
}

} // namespace

class TestStatoView : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void clampKeepsTheSquareOnTheField_data()
    {
        QTest::addColumn<TStatoView>("in");
        QTest::addColumn<TStatoView>("out");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("whole") << TStatoView{1, 0, 0} << TStatoView{1, 0, 0};
        // Below 1 would show beyond the platform: the whole field, centred.
        QTest::newRow("zoomed out") << TStatoView{0.5, 30, 30} << TStatoView{1, 0, 0};
        // At zoom 4 the square shows 50 mm either side: the centre may move 150 mm.
        QTest::newRow("inside") << TStatoView{4, 149, -149} << TStatoView{4, 149, -149};
        QTest::newRow("beyond the edge") << TStatoView{4, 180, -500} << TStatoView{4, 150, -150};
        QTest::newRow("beyond the limit") << TStatoView{1000, 0, 0} << TStatoView{64, 0, 0};
        QTest::newRow("not a number") << TStatoView{nan, 1, 1} << TStatoView{1, 0, 0};
        QTest::newRow("centre not a number") << TStatoView{2, nan, 1} << TStatoView{1, 0, 0};
    }
    void clampKeepsTheSquareOnTheField()
    {
        QFETCH(TStatoView, in);
        QFETCH(TStatoView, out);
        const TStatoView v = ClampView(in);
        QVERIFY2(same(v, out),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(v.Zoom).arg(v.CentreX).arg(v.CentreY)));
    }

    void fitShowsTheWholeTraceWithAMargin()
    {
        // X from -2 to 6 mm, Y from 1 to 3 mm: centre (2, 2); the wider half
        // (4 mm) fills 0.8 of the square's half (200 mm / zoom): zoom 40.
        TZazoList z;
        fill(z, {QPoint(-2000, 1000), QPoint(6000, 3000), QPoint(0, 2000)});
        QVERIFY(same(FitView(z), TStatoView{40, 2, 2}));

        // The taller trace sets the zoom: Y half 20 mm gives zoom 8.
        TZazoList tall;
        fill(tall, {QPoint(0, -50000), QPoint(1000, -10000)});
        QVERIFY(same(FitView(tall), TStatoView{8, 0.5, -30}));

        // Seances drawn together: the box around both traces, X from -2 to
        // 6 mm, Y from -50 to 3 mm: half 26.5 mm sets zoom 160 / 26.5.
        QVERIFY(same(FitView({&z, nullptr, &tall}), TStatoView{160 / 26.5, 2, -23.5}));

        // A longer seance, read by blocks of 64 samples and a tail of 8: its
        // extremes in the first block (X -5 mm), the second (Y -7 mm), the
        // last sample (X 19.9 mm) and the tail (Y 9 mm). Half 12.45 mm.
        TZazoList longer;
        for (int i = 0; i < 200; ++i) {
            const int x = i == 30 ? -5000 : i * 100;
            const int y = i == 100 ? -7000 : i == 195 ? 9000 : 0;
            longer.AddStamped(70000, x, y, 45000.0 + i * 10 / MSecsPerDay);
        }
        QVERIFY(same(FitView(longer), TStatoView{160 / 12.45, 7.45, 1}));

        // A trace wider than the field keeps the whole field.
        TZazoList wide;
        fill(wide, {QPoint(-190000, 0), QPoint(190000, 0)});
        QVERIFY(FitView(wide).IsWhole());

        // No samples: the whole field; one point: the largest zoom about it.
        TZazoList empty;
        QVERIFY(FitView(empty).IsWhole());
        TZazoList still;
        fill(still, {QPoint(10000, -3000), QPoint(10000, -3000)});
        QVERIFY(same(FitView(still), TStatoView{64, 10, -3}));

        // Near the edge of the field the view stays on the field: zoom 40
        // shows 5 mm either side, so the centre stops at 195 mm.
        TZazoList edge;
        fill(edge, {QPoint(194000, 0), QPoint(202000, 0)});
        QVERIFY(same(FitView(edge), TStatoView{40, 195, 0}));

        // The half-field is the field: a 100 mm half-field halves the zoom.
        HalfFieldX = HalfFieldY = 100;
        QVERIFY(same(FitView(z), TStatoView{20, 2, 2}));
    }

    // The 95 % ellipse drawn over a short trace reaches beyond it; the fit
    // keeps it whole. A trace of ±1 mm about (20, -10) alone gives the
    // largest zoom; an ellipse of semi-axes 10 and 5 mm about the same point
    // spans, at angle θ, √(100 cos²θ + 25 sin²θ) across X and
    // √(100 sin²θ + 25 cos²θ) across Y, and the wider fills 0.8 of 200 mm.
    void fitKeepsTheShownEllipseWhole_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("centreX");
        QTest::addColumn<double>("centreY");
        QTest::newRow("along X") << 0.0 << true << 160 / 10.0 << 20.0 << -10.0;
        QTest::newRow("along Y") << M_PI / 2 << true << 160 / 10.0 << 20.0 << -10.0;
        // cos²60° = 1/4: X half √43.75, Y half √81.25.
        QTest::newRow("at 60 degrees")
            << M_PI / 3 << true << 160 / std::sqrt(81.25) << 20.0 << -10.0;
        QTest::newRow("not valid: the trace alone") << 0.0 << false << 64.0 << 20.0 << -10.0;
    }

    void fitKeepsTheShownEllipseWhole()
    {
        QFETCH(double, angle);
        QFETCH(bool, valid);
        QFETCH(double, zoom);
        QFETCH(double, centreX);
        QFETCH(double, centreY);
        TZazoList z;
        fill(z, {QPoint(19000, -11000), QPoint(21000, -9000)});
        TEllipse e;
        e.valid = valid;
        e.centreX = 20;
        e.centreY = -10;
        e.semiMajor = 10;
        e.semiMinor = 5;
        e.angle = angle;
        const TStatoView v = FitView({&z}, &e);
        QVERIFY2(
            same(v, TStatoView{zoom, centreX, centreY}),
            qPrintable(QStringLiteral("%1 (%2, %3)").arg(v.Zoom).arg(v.CentreX).arg(v.CentreY)));
        // Without seances an ellipse alone fits nothing.
        QVERIFY(FitView({}, &e).IsWhole());
    }

    void zoomKeepsThePointUnderTheCursor()
    {
        // A 400 px square at (100, 50): centre (300, 250), 1 mm per pixel.
        const QRect r(100, 50, 400, 400);
        const TStatoView in2 = ZoomViewAt(TStatoView(), r, QPoint(300, 250), 2);
        QVERIFY(same(in2, TStatoView{2, 0, 0}));
        // The point 40 px right of and 20 px above the centre is (40, 20) mm
        // at zoom 1 and must still be under the cursor at zoom 4: the centre
        // moves to (40 - 40/4, 20 - 20/4) = (30, 15).
        const TStatoView in4 = ZoomViewAt(TStatoView(), r, QPoint(340, 230), 4);
        QVERIFY(same(in4, TStatoView{4, 30, 15}));
        TZazoList z;
        const TZazoData before = z.MouseToMeasure(347, 221, r, in4);
        const TStatoView in6 = ZoomViewAt(in4, r, QPoint(347, 221), 1.5);
        const TZazoData after = z.MouseToMeasure(347, 221, r, in6);
        QCOMPARE(in6.Zoom, 6.0);
        QVERIFY(std::abs(after.FX - before.FX) <= 1 && std::abs(after.FY - before.FY) <= 1);
        // Zooming out ends at the whole field, whatever the point.
        QVERIFY(ZoomViewAt(in4, r, QPoint(120, 70), 0.1).IsWhole());
        // No square, no change.
        QVERIFY(same(ZoomViewAt(in4, QRect(0, 0, 0, 10), QPoint(0, 0), 2), in4));
    }

    void gridStepIsOneTwoOrFive_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("step");
        // An eighth of the shown field (50 mm at zoom 1), rounded to 1, 2 or 5
        // times a power of ten, not under three quarters of it.
        QTest::newRow("1") << 1.0 << 50.0;
        QTest::newRow("2") << 2.0 << 20.0;
        QTest::newRow("4") << 4.0 << 10.0;
        QTest::newRow("6") << 6.0 << 10.0;
        QTest::newRow("40") << 40.0 << 1.0;
        QTest::newRow("64") << 64.0 << 1.0;
        QTest::newRow("8") << 8.0 << 5.0;
    }
    void gridStepIsOneTwoOrFive()
    {
        QFETCH(double, zoom);
        QFETCH(double, step);
        QCOMPARE(GridStepOf(TStatoView{zoom, 0, 0}), step);
    }

    void zoomText()
    {
        const QLocale ru(QLocale::Russian), en(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(ZoomText(TStatoView{1, 0, 0}, ru), QStringLiteral("×1"));
        QCOMPARE(ZoomText(TStatoView{1.25, 0, 0}, ru), QStringLiteral("×1,25"));
        QCOMPARE(ZoomText(TStatoView{32.08, 0, 0}, ru), QStringLiteral("×32,1"));
        QCOMPARE(ZoomText(TStatoView{64, 0, 0}, ru), QStringLiteral("×64"));
        // The separator of the locale, as the weight and position labels.
        QCOMPARE(ZoomText(TStatoView{1.25, 0, 0}, en), QStringLiteral("×1.25"));
    }
};

QTEST_GUILESS_MAIN(TestStatoView)
#include "tst_statoview.moc"
