// The min/max envelope per pixel column against a brute-force reading of the
// same samples: for every column, the envelope's points are samples of that
// column in time order, and they hold its first, last, lowest and highest
// sample (earliest of equal values); series too short to reduce keep every
// sample; the grid maps the time axis onto the plot's pixels.
#include "core/envelope.h"
#include "core/zazolist.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <random>

using namespace kelvor;

namespace {

struct TSeries {
    std::vector<double> T, V;
};

TSeries Make(const QString& AKind, int N)
{
    TSeries s;
    std::mt19937 rng(12345);
    double t = 0;
    for (int i = 0; i < N; ++i) {
        double v = 0;
        if (AKind == QLatin1String("random")) {
            v = std::uniform_real_distribution<double>(-100, 100)(rng);
            t += std::uniform_int_distribution<int>(5, 15)(rng) / 1000.0; // jittery clock
        } else {
            t = i * 0.01;
            if (AKind == QLatin1String("spike"))
                v = i == N / 2 + 3 ? 250.0 : 1.5;
            else if (AKind == QLatin1String("dip"))
                v = i == N / 3 ? -250.0 : 1.5;
            else if (AKind == QLatin1String("constant"))
                v = -7.25;
            else if (AKind == QLatin1String("alternating"))
                v = i % 2 ? 120.0 : -120.0;
            else if (AKind == QLatin1String("ramp"))
                v = i;
            else if (AKind == QLatin1String("walk"))
                v = (i / 37) % 2 ? i % 37 : -(i % 37);
        }
        s.T.push_back(t);
        s.V.push_back(v);
    }
    return s;
}

// The column of time t: the pixel the chart maps it to (pixels per second
// times the time from the axis start, from the plot's left edge).
qint64 ColumnOf(double t, double tMin, double tMax, double left, double width)
{
    const double perSecond = width / (tMax - tMin);
    return qint64(std::floor((t - tMin) * perSecond + left));
}

} // namespace

class TestEnvelope : public QObject {
    Q_OBJECT

private slots:
    void matchesBruteForce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("tMin");
        QTest::addColumn<double>("tMax"); // < 0: the last sample's time
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("keepsAll");

        QTest::newRow("random") << "random" << 200000 << 0.0 << -1.0 << 47.5 << 700.0 << false;
        QTest::newRow("random, narrower")
            << "random" << 200000 << 0.0 << -1.0 << 47.5 << 333.0 << false;
        QTest::newRow("random, axis starts later (columns left of the plot)")
            << "random" << 200000 << 600.0 << 1500.0 << 12.25 << 500.0 << false;
        QTest::newRow("single spike") << "spike" << 120000 << 0.0 << -1.0 << 30.0 << 640.0 << false;
        QTest::newRow("single dip") << "dip" << 120000 << 0.0 << -1.0 << 30.0 << 640.0 << false;
        QTest::newRow("constant") << "constant" << 50000 << 0.0 << -1.0 << 10.0 << 400.0 << false;
        QTest::newRow("alternating extremes")
            << "alternating" << 50001 << 0.0 << -1.0 << 10.0 << 400.0 << false;
        QTest::newRow("monotone") << "ramp" << 50000 << 0.0 << -1.0 << 0.0 << 1000.0 << false;
        QTest::newRow("saw-tooth") << "walk" << 80000 << 0.0 << -1.0 << 0.5 << 450.0 << false;
        QTest::newRow("fewer samples than columns")
            << "random" << 300 << 0.0 << -1.0 << 47.5 << 700.0 << true;
        QTest::newRow("just under four per column")
            << "random" << 4 * 700 - 1 << 0.0 << -1.0 << 47.5 << 700.0 << true;
        QTest::newRow("four per column")
            << "random" << 4 * 700 << 0.0 << -1.0 << 47.5 << 700.0 << false;
        QTest::newRow("no width yet") << "random" << 5000 << 0.0 << -1.0 << 0.0 << 0.0 << true;
    }

    void matchesBruteForce()
    {
        QFETCH(QString, kind);
        QFETCH(int, samples);
        QFETCH(double, tMin);
        QFETCH(double, tMax);
        QFETCH(double, left);
        QFETCH(double, width);
        QFETCH(bool, keepsAll);
        const TSeries s = Make(kind, samples);
        if (tMax < 0)
            tMax = s.T.back();
        const TEnvelopeGrid grid = TEnvelopeGrid::ForAxis(tMin, tMax, left, width);
        TColumnEnvelope env(grid, s.T.size());
        QCOMPARE(env.KeepsEverySample(), keepsAll);
        for (std::size_t i = 0; i < s.T.size(); ++i)
            env.Add(s.T[i], s.V[i]);
        const QList<QPointF> pts = env.Take();

        if (keepsAll) {
            QCOMPARE(pts.size(), qsizetype(s.T.size()));
            for (std::size_t i = 0; i < s.T.size(); ++i)
                QCOMPARE(pts[qsizetype(i)], QPointF(s.T[i], s.V[i]));
            return;
        }

        // Brute force: the samples of each column, then what the envelope must hold.
        std::map<qint64, std::vector<std::size_t>> columns;
        for (std::size_t i = 0; i < s.T.size(); ++i)
            columns[ColumnOf(s.T[i], tMin, tMax, left, width)].push_back(i);
        std::vector<std::size_t> expected;
        for (const auto& [c, idx] : columns) {
            std::size_t lo = idx.front(), hi = idx.front();
            for (std::size_t i : idx) {
                if (s.V[i] < s.V[lo])
                    lo = i;
                if (s.V[i] > s.V[hi])
                    hi = i;
            }
            std::vector<std::size_t> keep = {idx.front(), lo, hi, idx.back()};
            std::sort(keep.begin(), keep.end());
            keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
            expected.insert(expected.end(), keep.begin(), keep.end());
        }
        QCOMPARE(pts.size(), qsizetype(expected.size()));
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const QPointF want(s.T[expected[k]], s.V[expected[k]]);
            if (pts[qsizetype(k)] != want)
                QFAIL(qPrintable(QStringLiteral("point %1: (%2, %3), expected sample %4 (%5, %6)")
                                     .arg(k)
                                     .arg(pts[qsizetype(k)].x())
                                     .arg(pts[qsizetype(k)].y())
                                     .arg(expected[k])
                                     .arg(want.x())
                                     .arg(want.y())));
        }
        // A long series shrinks to at most four points per column.
        QVERIFY(pts.size() <= qsizetype(4 * columns.size()));
        if (kind == QLatin1String("spike"))
            QVERIFY(std::count(pts.begin(), pts.end(), QPointF(s.T[samples / 2 + 3], 250.0)) == 1);
        if (kind == QLatin1String("constant")) {
            // First and last only (one where a column holds one sample: the
            // axis end starts a column of its own).
            qsizetype n = 0;
            for (const auto& [c, idx] : columns)
                n += idx.size() > 1 ? 2 : 1;
            QCOMPARE(pts.size(), n);
            QVERIFY(n >= 2 * qsizetype(columns.size()) - 1);
        }
    }

    // A seance's curves take whole blocks of samples where a block lies in
    // one column: at and around the block edges they must still hold exactly
    // what a sample-by-sample reading of each column holds.
    void seanceMatchesBruteForce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");

        // 64 samples of 10 ms per column: column edges fall on block edges,
        // or one sample after them.
        QTest::newRow("column edges on block edges") << "random" << 64 * 1000 << 0.0 << 1000.0;
        QTest::newRow("column edges a sample after block edges")
            << "random" << 64 * 1000 << 1.0 / 64 << 1000.0;
        QTest::newRow("extremes on the first and last sample of blocks")
            << "block edges" << 64 * 900 + 5 << 3.25 << 170.0;
        QTest::newRow("equal extremes in every block (the earliest is kept)")
            << "ties" << 64 * 700 << 0.0 << 90.0;
        QTest::newRow("a spike on a block's last sample") << "spike63" << 64 * 800 << 0.0 << 300.0;
        QTest::newRow("clock going back inside blocks") << "back" << 64 * 800 << 0.0 << 400.0;
        QTest::newRow("partial last block") << "random" << 64 * 500 + 37 << 0.5 << 120.0;
        QTest::newRow("half a block per column") << "random" << 64 * 300 << 0.0 << 64 * 300 / 32.0;
    }

    void seanceMatchesBruteForce()
    {
        QFETCH(QString, kind);
        QFETCH(int, samples);
        QFETCH(double, left);
        QFETCH(double, width);
        std::mt19937 rng(777);
        TZazoList z;
        const TDateTime start = 46000.5;
        for (int i = 0; i < samples; ++i) {
            const int o = i % 64;
            int x = std::uniform_int_distribution<int>(-90000, 90000)(rng);
            int y = std::uniform_int_distribution<int>(-90000, 90000)(rng);
            double ms = i * 10.0;
            if (kind == QLatin1String("block edges")) {
                x = o == 0 ? -95000 - (i / 64) % 5 : o == 63 ? 95000 + (i / 64) % 3 : x;
                y = o == 63 ? -95000 : o == 0 ? 95000 : y;
            } else if (kind == QLatin1String("ties")) {
                x = o == 5 || o == 60 ? -1000 : o == 0 || o == 63 ? 1000 : o % 7;
                y = o % 2 ? 500 : -500;
            } else if (kind == QLatin1String("spike63")) {
                x = i == 64 * 400 + 63 ? 99000 : 10;
                y = i == 64 * 401 + 63 ? -99000 : -10;
            } else if (kind == QLatin1String("back") && o == 20 && (i / 64) % 3 == 0) {
                ms -= 500; // a stamp half a second early, then on again
            }
            z.AddStamped(70000, x, y, start + ms / MSecsPerDay);
        }
        QCOMPARE(z.Count(), samples);
        std::vector<double> t, vx, vy;
        for (int i = 0; i < samples; ++i) {
            t.push_back(z.Items(i)->FS / 1000.0);
            vx.push_back(z.Items(i)->FX / 1000.0);
            vy.push_back(z.Items(i)->FY / 1000.0 - 3.0);
        }
        const double tMax = t.back();
        const TEnvelopeGrid grid = TEnvelopeGrid::ForAxis(0, tMax, left, width);
        const TSeanceEnvelope e = BuildSeanceEnvelope(z, grid, -3.0);

        // Brute force over runs of samples in one column, in sample order.
        auto expect = [&](const std::vector<double>& v) {
            QList<QPointF> r;
            for (std::size_t a = 0; a < t.size();) {
                const qint64 c = ColumnOf(t[a], 0, tMax, left, width);
                std::size_t b = a, lo = a, hi = a;
                while (b < t.size() && ColumnOf(t[b], 0, tMax, left, width) == c) {
                    if (v[b] < v[lo])
                        lo = b;
                    if (v[b] > v[hi])
                        hi = b;
                    ++b;
                }
                std::vector<std::size_t> keep = {a, lo, hi, b - 1};
                std::sort(keep.begin(), keep.end());
                keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
                for (std::size_t k : keep)
                    r.append(QPointF(t[k], v[k]));
                a = b;
            }
            return r;
        };
        const QList<QPointF> wantX = expect(vx), wantY = expect(vy);
        QVERIFY(wantX.size() <= samples / 4); // reduced: the blocks were used
        QCOMPARE(e.X, wantX);
        QCOMPARE(e.Y, wantY);
        // Built again from the kept blocks: the same.
        QCOMPARE(BuildSeanceEnvelope(z, grid, -3.0).X, wantX);
    }

    // The same builder serves a second grid: nothing of the first is kept.
    void takeLeavesTheBuilderEmpty()
    {
        const TEnvelopeGrid grid = TEnvelopeGrid::ForAxis(0, 100, 0, 10);
        TColumnEnvelope env(grid, 1000);
        for (int i = 0; i < 1000; ++i)
            env.Add(i * 0.1, i % 7);
        QVERIFY(!env.Take().isEmpty());
        QVERIFY(env.Take().isEmpty());
    }

    void gridMapsTheAxisOntoPixels_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<qint64>("column");
        // Axis 0 ... 100 s over the pixels 40.5 ... 540.5 (5 pixels a second).
        QTest::newRow("axis start") << 0.0 << qint64(40);
        QTest::newRow("first whole pixel") << 0.1 << qint64(41);
        QTest::newRow("just before it") << 0.09 << qint64(40);
        QTest::newRow("middle") << 50.0 << qint64(290);
        QTest::newRow("axis end") << 100.0 << qint64(540);
        QTest::newRow("left of the axis") << -1.0 << qint64(35);
    }

    void gridMapsTheAxisOntoPixels()
    {
        QFETCH(double, t);
        QFETCH(qint64, column);
        const TEnvelopeGrid g = TEnvelopeGrid::ForAxis(0, 100, 40.5, 500);
        QCOMPARE(g.Columns, 500);
        QCOMPARE(g.Column(t), column);
    }

    // A seance's two curves: X and Y in mm (Y moved by the offset) against the
    // seconds since the first sample, each reduced on its own.
    void seanceCurves()
    {
        TZazoList z;
        const TDateTime start = 46000.5;
        const int n = 40000;
        for (int i = 0; i < n; ++i)
            z.AddStamped(70000, i == 12345 ? 90000 : (i % 100) * 10, -(i % 50) * 20,
                         start + i * 10.0 / MSecsPerDay);
        QCOMPARE(z.Count(), n);
        const TEnvelopeGrid g = TEnvelopeGrid::ForAxis(0, (n - 1) / 100.0, 0, 200);
        const TSeanceEnvelope e = BuildSeanceEnvelope(z, g, 12.0);
        TColumnEnvelope x(g, n), y(g, n);
        for (int i = 0; i < n; ++i) {
            x.Add(z.Items(i)->FS / 1000.0, z.Items(i)->FX / 1000.0);
            y.Add(z.Items(i)->FS / 1000.0, z.Items(i)->FY / 1000.0 + 12.0);
        }
        QCOMPARE(e.X, x.Take());
        QCOMPARE(e.Y, y.Take());
        QVERIFY(e.X.size() < n / 10);
        QVERIFY(e.X.contains(QPointF(123.45, 90.0))); // the one peak
        QCOMPARE(e.Y.front(), QPointF(0, 12.0));
        QCOMPARE(e.Y.back().x(), (n - 1) / 100.0);
    }
};

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
