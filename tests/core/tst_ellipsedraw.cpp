// The 95 % ellipse over the statokinesiogram: its axes from the covariance,
// its area S, and where its pixels land.
#include "core/ellipsedraw.h"
#include "core/settings.h"
#include "core/statodraw.h"
#include "core/zazolist.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace kelvor;

namespace {

constexpr double kPi = std::numbers::pi;

// Points evenly around an ellipse of semi-axes A and B (mm) centred at
// (cx, cy), its major axis at theta from X: covariance eigenvalues A²/2, B²/2.
void FillEllipse(TZazoList& z, int n, double A, double B, double theta, double cx, double cy)
{
    for (int i = 0; i < n; ++i) {
        const double p = 2 * kPi * i / n;
        const double u = A * std::cos(p), v = B * std::sin(p);
        const double x = cx + u * std::cos(theta) - v * std::sin(theta);
        const double y = cy + u * std::sin(theta) + v * std::cos(theta);
        z.AddStamped(70000, static_cast<qint32>(std::nearbyint(x * 1000)),
                     static_cast<qint32>(std::nearbyint(y * 1000)), 46000 + i / 50.0 / 86400);
    }
}

// Whether the ellipse colour is within one pixel of p.
bool EllipseNear(const QImage& img, const QPoint& p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixelColor(p.x() + dx, p.y() + dy) == EllipseColor)
                return true;
    return false;
}

} // namespace

class TestEllipseDraw : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void axesFromTheCovariance_data()
    {
        QTest::addColumn<double>("theta"); // degrees from X
        QTest::newRow("along X") << 0.0;
        QTest::newRow("30°") << 30.0;
        QTest::newRow("along Y") << 90.0;
        QTest::newRow("-50°") << -50.0;
    }

    void axesFromTheCovariance()
    {
        QFETCH(double, theta);
        const double A = 60, B = 20, cx = 15, cy = -40;
        const int n = 800;
        TZazoList z;
        FillEllipse(z, n, A, B, theta * kPi / 180, cx, cy);
        const TEllipse e = EllipseOf(z);
        QVERIFY(e.valid);
        // Semi-axes √(2k·λ) with λ = A²/2, B²/2, k the F-quantile factor.
        const double m = n - 2.0;
        const double k =
            m / 2 * (std::pow(0.05, -2 / m) - 1) * (n + 1.0) * (n - 1.0) / (n * (n - 2.0));
        QVERIFY(std::fabs(e.semiMajor - A * std::sqrt(k)) < 1e-4 * A);
        QVERIFY(std::fabs(e.semiMinor - B * std::sqrt(k)) < 1e-4 * A);
        QVERIFY(std::fabs(e.centreX - cx) < 1e-6 && std::fabs(e.centreY - cy) < 1e-6);
        // The axis is a line: θ and θ ± 180° are the same.
        const double d = std::remainder(e.angle - theta * kPi / 180, kPi);
        QVERIFY2(std::fabs(d) < 1e-5, QByteArray::number(e.angle));
        // Its area is S, and it is the ellipse the measures report.
        const TMeasures& all = z.Measures();
        QVERIFY(std::fabs(kPi * e.semiMajor * e.semiMinor - *all.ellipseArea) <
                1e-9 * *all.ellipseArea);
        QCOMPARE(all.ellipse.semiMajor, e.semiMajor);
        QCOMPARE(all.ellipse.angle, e.angle);

        // Drawn: the four ends of the axes carry the ellipse's colour, its
        // centre does not.
        HalfFieldX = HalfFieldY = 250;
        QImage img(500, 500, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QRect rect(0, 0, 500, 500);
        {
            QPainter p(&img);
            DrawSeanceEllipse(&p, rect, z);
        }
        const stato::TField f = stato::FieldOf(rect);
        const double c = std::cos(theta * kPi / 180), s = std::sin(theta * kPi / 180);
        const double a = A * std::sqrt(k), b = B * std::sqrt(k);
        auto at = [&](double x, double y) {
            return stato::Map(f, qRound(x * 1000), qRound(y * 1000));
        };
        for (int sign : {-1, 1}) {
            QVERIFY(EllipseNear(img, at(cx + sign * a * c, cy + sign * a * s)));
            QVERIFY(EllipseNear(img, at(cx - sign * b * s, cy + sign * b * c)));
        }
        QVERIFY(!EllipseNear(img, at(cx, cy)));
        QVERIFY(!EllipseNear(img, at(cx + 0.8 * a * c, cy + 0.8 * a * s)));
    }

    // A straight trace or too few samples: no ellipse, nothing drawn.
    void nothingWithoutArea()
    {
        TZazoList line, two;
        for (int i = 0; i < 50; ++i)
            line.AddStamped(70000, 1000 * i, 0, 46000 + i / 50.0 / 86400);
        two.AddStamped(70000, 0, 0, 46000);
        two.AddStamped(70000, 5000, 7000, 46000 + 1 / 86400.0);
        for (TZazoList* z : {&line, &two}) {
            QVERIFY(!EllipseOf(*z).valid);
            QImage img(200, 200, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            DrawSeanceEllipse(&p, img.rect(), *z);
            p.end();
            QImage white(200, 200, QImage::Format_RGB32);
            white.fill(Qt::white);
            QCOMPARE(img, white);
        }
    }
};

QTEST_MAIN(TestEllipseDraw)
#include "tst_ellipsedraw.moc"
