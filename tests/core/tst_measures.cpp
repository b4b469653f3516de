// The standard measures against closed forms, hand computation and reference
// values computed once with SciPy (data/make_measures_reference.py).
#include "core/measures.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

using namespace kelvor;

namespace {

constexpr double kT0 = 46000.25; // days: the first sample's stamp
constexpr double kPi = std::numbers::pi;

// A seance of n samples at fs Hz whose i-th position (mm) is pos(i).
void Fill(TZazoList& z, int n, double fs, const std::function<QPointF(int)>& pos)
{
    for (int i = 0; i < n; ++i) {
        const QPointF p = pos(i);
        z.AddStamped(70000, static_cast<qint32>(std::nearbyint(p.x() * 1000)),
                     static_cast<qint32>(std::nearbyint(p.y() * 1000)), kT0 + (i / fs) / 86400.0);
    }
}

// The 0.95 quantile of F(2, n - 2) times the small-sample factor of the ellipse.
double EllipseFactor(int n)
{
    const double m = n - 2;
    const double F = m / 2 * (std::pow(0.05, -2 / m) - 1);
    return F * (n + 1.0) * (n - 1.0) / (n * (n - 2.0));
}

bool Near(double a, double b, double rel, double abs = 0)
{
    return std::fabs(a - b) <= std::max(abs, rel * std::fabs(b));
}

// An expectation: a number, "undefined", or "not checked".
struct TExpect {
    enum { Value, Undefined, Any } kind = Any;
    double v = 0;
};
TExpect V(double v)
{
    return {TExpect::Value, v};
}
const TExpect U{TExpect::Undefined, 0};
const TExpect A{TExpect::Any, 0};

void Check(const char* what, const TMeasure& got, const TExpect& e, double rel, double abs = 1e-9)
{
    const QByteArray msg = QByteArray(what) + ": got " +
                           (got ? QByteArray::number(*got, 'g', 17) : QByteArray("undefined"));
    switch (e.kind) {
    case TExpect::Any:
        return;
    case TExpect::Undefined:
        QVERIFY2(!got, msg.constData());
        return;
    case TExpect::Value:
        QVERIFY2(got, msg.constData());
        QVERIFY2(std::isfinite(*got), msg.constData());
        QVERIFY2(Near(*got, e.v, rel, abs),
                 (msg + ", expected " + QByteArray::number(e.v, 'g', 17)).constData());
    }
}

struct TShape {
    int n;
    double fs;
    std::function<QPointF(int)> pos;
};

} // namespace

Q_DECLARE_METATYPE(TShape)
Q_DECLARE_METATYPE(TExpect)

class TestMeasures : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void closedForms_data()
    {
        QTest::addColumn<TShape>("shape");
        QTest::addColumn<double>("rel"); // relative tolerance
        QTest::addColumn<TExpect>("sdX");
        QTest::addColumn<TExpect>("sdY");
        QTest::addColumn<TExpect>("area");
        QTest::addColumn<TExpect>("lengthOverArea");
        QTest::addColumn<TExpect>("direction");
        QTest::addColumn<TExpect>("sway");
        QTest::addColumn<TExpect>("meanFrequency");
        QTest::addColumn<TExpect>("xPower");

        // Circle of radius 50 mm, 0.5 Hz, 100 Hz, ten whole turns. Coordinates
        // are whole micrometres: 0.5 µm in 50 mm is 1e-5, so 1e-4 relative.
        // The trace is made of chords: mean frequency = fs·sin(π f/fs)/π, 4e-5
        // below f, inside that tolerance.
        {
            const double R = 50, f = 0.5, fs = 100;
            const int n = 2000;
            const TShape circle{n, fs, [=](int i) {
                                    const double a = 2 * kPi * f * i / fs;
                                    return QPointF(R * std::cos(a), R * std::sin(a));
                                }};
            const double S = kPi * EllipseFactor(n) * R * R;
            const double L = n * 2 * R * std::sin(kPi * f / fs) - 2 * R * std::sin(kPi * f / fs);
            // Each step sweeps the triangle (centre, pᵢ, pᵢ₊₁): R²·sin(2πf/fs).
            const double sway = (n - 1) * R * R * std::sin(2 * kPi * f / fs) / (2 * (n - 1) / fs);
            QTest::newRow("circle")
                << circle << 1e-4 << V(R / std::sqrt(2.0)) << V(R / std::sqrt(2.0)) << V(S)
                << V(L / S) << U << V(sway) << V(f) << A;
        }
        // Straight line at 2 mm/s along Y, X or the diagonal: no area.
        {
            const int n = 101;
            const double sd = 0.2 * std::sqrt((n * n - 1) / 12.0); // 0.02 mm steps
            QTest::newRow("line along Y")
                << TShape{n, 100, [](int i) { return QPointF(3, -20 + 0.02 * i); }} << 1e-9 << V(0)
                << V(sd / 10) << V(0) << U << V(0) << V(0) << A << A;
            QTest::newRow("line along X")
                << TShape{n, 100, [](int i) { return QPointF(-5 + 0.02 * i, 7); }} << 1e-9
                << V(sd / 10) << V(0) << V(0) << U << V(90) << V(0) << A << A;
            QTest::newRow("diagonal line")
                << TShape{n, 100, [](int i) { return QPointF(0.02 * i, 0.02 * i); }} << 1e-9
                << V(sd / 10) << V(sd / 10) << V(0) << U << V(45) << V(0) << A << A;
        }
        QTest::newRow("constant") << TShape{100, 100, [](int) { return QPointF(12.5, -40); }}
                                  << 1e-12 << V(0) << V(0) << V(0) << U << U << V(0) << U << U;
        QTest::newRow("n = 1") << TShape{1, 100, [](int) { return QPointF(1, 2); }} << 1e-12 << V(0)
                               << V(0) << U << U << U << U << U << U;
        // Two samples 1 s apart, 3 mm and 4 mm: sd 1.5 and 2, L 5, MD 2.5, T 1.
        // Stamps are days with 0.6 µs resolution, so what divides by T holds
        // to 1e-6 of a second or two.
        QTest::newRow("n = 2") << TShape{2, 1, [](int i) { return QPointF(3 * i, 4 * i); }} << 1e-6
                               << V(1.5) << V(2) << U << U << V(std::atan2(3.0, 4.0) * 180 / kPi)
                               << V(0) << V(5 / (2 * kPi * 2.5 * 1)) << U;
        // (0,0), (3,0), (0,4) 1 s apart, worked by hand: sxx 2, syy 32/9,
        // sxy -4/3, det 16/3; L 8; MD (5 + √52 + √73)/9; T 2; sway 8 / 4.
        {
            const QPointF p[3] = {{0, 0}, {3, 0}, {0, 4}};
            const double S = 2 * kPi * 199.5 * (8.0 / 3) * std::sqrt(16.0 / 3);
            const double md = (5 + std::sqrt(52.0) + std::sqrt(73.0)) / 9;
            // Major axis: θ = ½·atan2(2sxy, sxx − syy) from X; its angle with Y.
            const double theta = 0.5 * std::atan2(-8.0 / 3, 2 - 32.0 / 9);
            QTest::newRow("n = 3")
                << TShape{3, 1, [p](int i) { return p[i]; }} << 1e-6 << V(std::sqrt(2.0))
                << V(std::sqrt(32.0) / 3) << V(S) << V(8 / S)
                << V(90 - std::fabs(theta) * 180 / kPi) << V(2) << V(8 / (2 * kPi * md * 2)) << U;
        }
    }

    void closedForms()
    {
        QFETCH(TShape, shape);
        QFETCH(double, rel);
        TZazoList z;
        Fill(z, shape.n, shape.fs, shape.pos);
        const TMeasures& m = z.Measures();
        QCOMPARE(m.n, shape.n);
        QFETCH(TExpect, sdX);
        QFETCH(TExpect, sdY);
        QFETCH(TExpect, area);
        QFETCH(TExpect, lengthOverArea);
        QFETCH(TExpect, direction);
        QFETCH(TExpect, sway);
        QFETCH(TExpect, meanFrequency);
        QFETCH(TExpect, xPower);
        Check("sdX", m.sdX, sdX, rel);
        Check("sdY", m.sdY, sdY, rel);
        Check("ellipseArea", m.ellipseArea, area, rel);
        Check("lengthOverArea", m.lengthOverArea, lengthOverArea, rel);
        Check("principalDirection", m.principalDirection, direction, rel);
        Check("swayAreaPerSecond", m.swayAreaPerSecond, sway, rel);
        Check("meanFrequency", m.meanFrequency, meanFrequency, rel);
        Check("x.totalPower", m.x.totalPower, xPower, rel);
        // Whatever is defined is a finite number.
        for (const TMeasureInfo& info : MeasureInfos())
            if (const TMeasure v = info.get(m))
                QVERIFY2(std::isfinite(*v), info.key.constData());
    }

    // S, L and the total spread do not depend on the axes' orientation; a
    // change of scale by k multiplies S by k², L and sd by k.
    void rotationAndScaleInvariance_data()
    {
        QTest::addColumn<double>("angle"); // degrees
        QTest::addColumn<double>("k");
        QTest::newRow("rotated 30°") << 30.0 << 1.0;
        QTest::newRow("rotated 90°") << 90.0 << 1.0;
        QTest::newRow("scaled ×2") << 0.0 << 2.0;
        QTest::newRow("rotated 125°, scaled ×0.5") << 125.0 << 0.5;
    }

    void rotationAndScaleInvariance()
    {
        QFETCH(double, angle);
        QFETCH(double, k);
        auto sway = [](int i) {
            const double t = i / 50.0;
            return QPointF(12 * std::sin(0.9 * t) + 4 * std::cos(2.3 * t),
                           20 * std::cos(0.6 * t + 0.3) + 3 * std::sin(3.1 * t));
        };
        const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
        TZazoList a, b;
        Fill(a, 1500, 50, sway);
        Fill(b, 1500, 50, [&](int i) {
            const QPointF p = sway(i);
            return QPointF(k * (c * p.x() - s * p.y()), k * (s * p.x() + c * p.y()));
        });
        const TMeasures& ma = a.Measures();
        const TMeasures& mb = b.Measures();
        // Whole micrometres on traces of tens of millimetres: 1e-4 relative.
        const double rel = 1e-4;
        QVERIFY(Near(*mb.ellipseArea, *ma.ellipseArea * k * k, rel));
        const double la = *ma.lengthOverArea * *ma.ellipseArea;
        const double lb = *mb.lengthOverArea * *mb.ellipseArea;
        QVERIFY(Near(lb, la * k, rel));
        QVERIFY(Near(std::hypot(*mb.sdX, *mb.sdY), std::hypot(*ma.sdX, *ma.sdY) * k, rel));
        QVERIFY(Near(*mb.swayAreaPerSecond, *ma.swayAreaPerSecond * k * k, rel));
        QVERIFY(Near(*mb.meanFrequency, *ma.meanFrequency, rel));
        if (angle == 0) {
            QVERIFY(Near(*mb.sdX, *ma.sdX * k, rel));
            QVERIFY(Near(*mb.principalDirection, *ma.principalDirection, rel));
        }
    }

    // A sine on a bin of the spectrum: all its power in one lobe centred on
    // the bin, so the peak and the median are that bin.
    void sineOnABin_data()
    {
        QTest::addColumn<int>("bin");
        QTest::addColumn<double>("maxDispersion");
        // Hann window of 1000 samples at 100 Hz: the lobe's spread is about
        // fs/(√3·N) = 0.058 Hz, so dispersion ≈ 0.058 / f.
        QTest::newRow("1.0 Hz") << 41 << 0.07;
        QTest::newRow("3.0 Hz") << 123 << 0.025;
    }

    void sineOnABin()
    {
        QFETCH(int, bin);
        QFETCH(double, maxDispersion);
        const double f = bin * 100.0 / 4096; // nperseg 1000, nfft 4096
        TZazoList z;
        Fill(z, 6000, 100,
             [f](int i) { return QPointF(8 * std::sin(2 * kPi * f * i / 100.0), 0); });
        const TMeasures& m = z.Measures();
        QVERIFY(m.x.peakFreq);
        // The rate comes from stamps of 0.6 µs resolution over 60 s: 1e-7.
        QVERIFY2(Near(*m.x.peakFreq, f, 1e-7), QByteArray::number(*m.x.peakFreq, 'g', 17));
        QVERIFY(Near(*m.x.f50, f, 1e-7));
        QVERIFY2(*m.x.dispersion < maxDispersion, QByteArray::number(*m.x.dispersion));
        // All of a sine's variance, A²/2, lies in the band.
        QVERIFY2(Near(*m.x.totalPower, 32, 0.01), QByteArray::number(*m.x.totalPower));
        // The other axis does not move: no power, no spectral measures.
        QVERIFY(!m.y.totalPower && !m.y.f50 && !m.y.peakFreq && !m.y.dispersion);
    }

    void twoTones()
    {
        // 4 mm at 1.0 Hz and 2 mm at 3.0 Hz on the Y axis: powers 8 and 2.
        const double f1 = 41 * 100.0 / 4096, f2 = 123 * 100.0 / 4096;
        TZazoList z;
        Fill(z, 6000, 100, [=](int i) {
            const double t = i / 100.0;
            return QPointF(0, 4 * std::sin(2 * kPi * f1 * t) + 2 * std::sin(2 * kPi * f2 * t + 1));
        });
        const TMeasures& m = z.Measures();
        QVERIFY(Near(*m.y.totalPower, 10, 0.01));
        QVERIFY(Near(*m.y.peakFreq, f1, 1e-7));
        // The power of each tone from the spectrum itself: ±20 bins around it.
        const dsp::TWelchPlan plan = dsp::PlanWelch(6000, *m.rate);
        std::vector<double> x(6000, 0.0), y(6000), px, py;
        for (int i = 0; i < 6000; ++i) {
            const double t = i / 100.0;
            y[i] = 4 * std::sin(2 * kPi * f1 * t) + 2 * std::sin(2 * kPi * f2 * t + 1);
        }
        dsp::WelchBand(plan, 100, x, y, px, py);
        double p1 = 0, p2 = 0;
        for (std::size_t b = 0; b < py.size(); ++b) {
            const std::size_t k = plan.firstBin + b;
            if (k + 20 >= 41 && k <= 41 + 20)
                p1 += py[b];
            if (k + 20 >= 123 && k <= 123 + 20)
                p2 += py[b];
        }
        QVERIFY2(Near(p1 / p2, 4, 0.01), QByteArray::number(p1 / p2));
        // Half the power lies in the first lobe: the median is there.
        QVERIFY(Near(*m.y.f50, f1, 0.05));
        QVERIFY(Near(*m.y.f95, f2, 0.05));
    }

    // Filter, resampling, Welch densities and the band measures against SciPy.
    void scipyReference_data()
    {
        QTest::addColumn<QJsonObject>("ref");
        QFile f(QStringLiteral(KELVOR_TEST_DATA "/measures_reference.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray cases = QJsonDocument::fromJson(f.readAll()).object()["cases"].toArray();
        QVERIFY(cases.size() == 3);
        for (const QJsonValue& c : cases)
            QTest::newRow(c["name"].toString().toUtf8().constData()) << c.toObject();
    }

    void scipyReference()
    {
        QFETCH(QJsonObject, ref);
        const QJsonArray stamps = ref["stamps"].toArray(), fx = ref["fx"].toArray(),
                         fy = ref["fy"].toArray();
        const std::size_t n = stamps.size();
        TZazoList z;
        std::vector<double> t(n), x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            z.AddStamped(70000, fx[i].toInt(), fy[i].toInt(), stamps[i].toDouble());
            t[i] = (stamps[i].toDouble() - stamps[0].toDouble()) * 86400.0;
            x[i] = fx[i].toInt() / 1000.0;
            y[i] = fy[i].toInt() / 1000.0;
        }
        const TMeasures& m = z.Measures();
        QVERIFY(m.rate);
        QCOMPARE(*m.rate, ref["rate"].toDouble());
        const double fs = *m.rate;

        // The steps of the pipeline one by one.
        QVERIFY(dsp::Resample(t, fs, x, y));
        double cx = 0, cy = 0;
        for (std::size_t i = 0; i < n; ++i) {
            cx += x[i] / n;
            cy += y[i] / n;
        }
        for (std::size_t i = 0; i < n; ++i) {
            x[i] -= cx;
            y[i] -= cy;
        }
        QCOMPARE(fs > 20, ref["filtered"].toBool());
        if (fs > 20) {
            const dsp::TFilter filter = dsp::ButterLowpass4(10, fs);
            for (int j = 0; j < 5; ++j) {
                QVERIFY(Near(filter.b[j], ref["b"][j].toDouble(), 1e-12));
                QVERIFY(Near(filter.a[j], ref["a"][j].toDouble(), 1e-12));
            }
            dsp::FiltFilt(filter, x, y);
        }
        const QJsonArray keep = ref["filteredIndex"].toArray();
        for (int k = 0; k < keep.size(); ++k) {
            const int i = keep[k].toInt();
            QVERIFY2(Near(x[i], ref["filteredX"][k].toDouble(), 0, 1e-9),
                     qPrintable(QString::number(i)));
            QVERIFY2(Near(y[i], ref["filteredY"][k].toDouble(), 0, 1e-9),
                     qPrintable(QString::number(i)));
        }
        const dsp::TWelchPlan plan = dsp::PlanWelch(n, fs);
        QCOMPARE(int(plan.nperseg), ref["nperseg"].toInt());
        QCOMPARE(int(plan.noverlap), ref["noverlap"].toInt());
        QCOMPARE(int(plan.nfft), ref["nfft"].toInt());
        QCOMPARE(int(plan.firstBin), ref["firstBin"].toInt());
        QCOMPARE(int(plan.lastBin), ref["lastBin"].toInt());
        std::vector<double> px, py;
        dsp::WelchBand(plan, fs, x, y, px, py);
        const QJsonArray rx = ref["psdX"].toArray(), ry = ref["psdY"].toArray();
        QCOMPARE(px.size(), std::size_t(rx.size()));
        double peak = 0;
        for (const QJsonValue& v : rx)
            peak = std::max(peak, v.toDouble());
        for (std::size_t b = 0; b < px.size(); ++b) {
            QVERIFY(Near(px[b], rx[int(b)].toDouble(), 1e-7, 1e-10 * peak));
            QVERIFY(Near(py[b], ry[int(b)].toDouble(), 1e-7, 1e-10 * peak));
        }

        // And the measures themselves.
        for (const char* axis : {"x", "y"}) {
            const QJsonObject e = ref[axis].toObject();
            const TAxisSpectrum& s = axis[0] == 'x' ? m.x : m.y;
            QVERIFY(Near(*s.totalPower, e["totalPower"].toDouble(), 1e-9));
            QVERIFY(Near(*s.f50, e["f50"].toDouble(), 1e-12));
            QVERIFY(Near(*s.f95, e["f95"].toDouble(), 1e-12));
            QVERIFY(Near(*s.peakFreq, e["peakFreq"].toDouble(), 1e-12));
            QVERIFY(Near(*s.centroidFreq, e["centroidFreq"].toDouble(), 1e-9));
            QVERIFY(Near(*s.dispersion, e["dispersion"].toDouble(), 1e-9));
        }
    }

    void tooFewSamplesForSpectra()
    {
        TZazoList z;
        Fill(z, 15, 100, [](int i) { return QPointF(std::sin(i), std::cos(i)); });
        QVERIFY(!z.Measures().x.totalPower && !z.Measures().y.f50);
        QVERIFY(z.Measures().ellipseArea); // the rest is there
        z.AddStamped(70000, 0, 0, kT0 + 15 / 100.0 / 86400.0);
        QVERIFY(z.Measures().x.totalPower); // 16 samples suffice
    }

    // Stamps that go backwards cannot be resampled: no spectra, no error.
    void stampsGoingBackwards()
    {
        TZazoList z;
        for (int i = 0; i < 40; ++i)
            z.AddStamped(70000, 1000 * (i % 5), 0, kT0 + ((i == 20 ? 5 : i) / 10.0) / 86400.0);
        const TMeasures& m = z.Measures();
        QVERIFY(m.rate && m.sdX);
        QVERIFY(!m.x.totalPower);
    }

    void cachedUntilSamplesChange()
    {
        TZazoList z;
        Fill(z, 10, 10, [](int i) { return QPointF(i, 0); });
        const TMeasures* first = &z.Measures();
        QCOMPARE(&z.Measures(), first);
        QCOMPARE(first->n, 10);
        z.AddStamped(70000, 50000, 0, kT0 + 1.0 / 86400);
        QCOMPARE(z.Measures().n, 11);
        z.Delete(0);
        QCOMPARE(z.Measures().n, 10);
        z.Clear();
        QCOMPARE(z.Measures().n, 0);
        QVERIFY(!z.Measures().sdX);
    }

    // 100 × (mean eyes closed) / (mean eyes open), over the enabled seances.
    void romberg()
    {
        TZazoProcedure proc;
        auto add = [&](bool open, double ampX, double ampY, bool enabled = true) {
            TZazoList* s = proc.Add(kT0, open, sftUSA, 60);
            Fill(*s, 500, 50, [=](int i) {
                return QPointF(ampX * std::sin(i / 7.0), ampY * std::cos(i / 11.0));
            });
            s->SetEnabled(enabled);
            return s;
        };
        add(true, 4, 6);
        QVERIFY(!RombergQuotient(proc)); // no eyes-closed partner
        TZazoList* closed = add(false, 8, 9, false);
        QVERIFY(!RombergQuotient(proc)); // the partner is disabled
        closed->SetEnabled(true);
        add(true, 2, 3);
        add(false, 100, 100, false); // disabled: takes no part
        const auto r = RombergQuotient(proc);
        QVERIFY(r);
        auto sd = [&](int i) { return *proc.Items(i)->Measures().sdX; };
        const std::size_t sdXRow = 0;
        QCOMPARE(QByteArray(MeasureInfos()[sdXRow].key), QByteArray("sdX"));
        QVERIFY(Near(*r->measures[sdXRow], 100 * sd(1) / ((sd(0) + sd(2)) / 2), 1e-12));
        auto len = [&](int i) { return proc.Items(i)->GetValue(ppLength); };
        QVERIFY(Near(*r->parameters[ppLength], 100 * len(1) / ((len(0) + len(2)) / 2), 1e-12));
        for (int pos = 0; pos < ppCount; ++pos)
            QCOMPARE(bool(r->parameters[pos]),
                     (pos >= 13 && pos <= 21) || (pos >= 23 && pos <= 25));
        for (std::size_t k = 0; k < MeasureInfos().size(); ++k)
            QCOMPARE(bool(r->measures[k]), MeasureInfos()[k].romberg);
    }

    void rombergZeroEyesOpenMean()
    {
        TZazoProcedure proc;
        // Eyes open: swaying along Y only, so sdX and rangeX are 0 there.
        Fill(*proc.Add(kT0, true, sftUSA, 60), 300, 50,
             [](int i) { return QPointF(0, 5 * std::sin(i / 9.0)); });
        Fill(*proc.Add(kT0, false, sftUSA, 60), 300, 50,
             [](int i) { return QPointF(2 * std::sin(i / 5.0), 7 * std::sin(i / 9.0)); });
        const auto r = RombergQuotient(proc);
        QVERIFY(r);
        QVERIFY(!r->parameters[ppDeviationX]);
        QVERIFY(!r->parameters[ppAmplitudeX]);
        QVERIFY(r->parameters[ppDeviationY]);
        QVERIFY(!r->measures[0]); // sdX
        QVERIFY(r->measures[1]);  // sdY
    }
};

QTEST_GUILESS_MAIN(TestMeasures)
#include "tst_measures.moc"
