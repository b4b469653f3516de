// The stabilogram of long seances drawn from the per-column envelope looks
// like the same chart drawn from every sample: the two pictures are grabbed
// at the same size and compared pixel by pixel, without antialiasing (the
// screen's view) and with it (the Word report's pictures). Short seances keep
// every sample; a new width rebuilds the envelope.
#include "core/widgets/stabilogram.h"

#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <random>

using namespace kelvor;

namespace {

// Sway with now and then a one-sample spike (a peak the chart must not lose).
void Fill(TZazoList* z, int ASamples, unsigned ASeed)
{
    std::mt19937 rng(ASeed);
    std::normal_distribution<double> noise(0.0, 1.0);
    double x = 0, y = 0, vx = 0, vy = 0;
    for (int i = 0; i < ASamples; ++i) {
        vx = 0.95 * vx - 0.002 * x + 150 * noise(rng);
        vy = 0.95 * vy - 0.002 * y + 150 * noise(rng);
        x += vx;
        y += vy;
        const int spike = rng() % 9000 == 0 ? 60000 : 0;
        z->AddStamped(70000, qint32(x) + spike, qint32(y) - spike / 2,
                      z->StartTime() + i * 10.0 / MSecsPerDay);
    }
}

// The chart in a scene of its own, laid out at a size, grabbed as a picture.
class TScene {
public:
    explicit TScene(QChart* AChart) : FChart(AChart) { FScene.addItem(AChart); }
    ~TScene() { FScene.removeItem(FChart); } // the stabilogram owns the chart

    void Resize(QSize ASize)
    {
        FChart->setGeometry(QRectF(QPointF(0, 0), QSizeF(ASize)));
        FChart->layout()->activate();
    }
    // ADensity device pixels to a logical one, as the report's pictures.
    QImage Grab(bool AAntialiased, int ADensity = 1)
    {
        const QSize size = FChart->size().toSize();
        QImage img(size * ADensity, QImage::Format_RGB32);
        img.setDevicePixelRatio(ADensity);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, AAntialiased);
        FScene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)),
                      FChart->mapRectToScene(FChart->rect()), Qt::IgnoreAspectRatio);
        return img;
    }

private:
    QChart* FChart;
    QGraphicsScene FScene;
};

// Every sample of a seance as its X(t) and Y(t) points.
void AllSamples(const TZazoList* z, QList<QPointF>& x, QList<QPointF>& y)
{
    const double offset = TStabilogram::ZeroOffset(z);
    x.clear();
    y.clear();
    for (int i = 0; i < z->Count(); ++i) {
        const TZazoData* d = z->Items(i);
        x.append(QPointF(d->FS / 1000.0, d->FX / 1000.0));
        y.append(QPointF(d->FS / 1000.0, d->FY / 1000.0 + offset));
    }
}

struct TDiff {
    int Pixels = 0;   // pixels that differ
    int MaxDelta = 0; // largest difference of one colour channel
};

TDiff Compare(const QImage& a, const QImage& b)
{
    TDiff d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q)
                continue;
            ++d.Pixels;
            d.MaxDelta = std::max({d.MaxDelta, std::abs(qRed(p) - qRed(q)),
                                   std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

int InkPixels(const QImage& a)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// Pixels of AInk that are not white with no pixel of AOther that is not
// white within ARadius (a stroke or peak one picture has and the other lacks).
int InkMissing(const QImage& AInk, const QImage& AOther, int ARadius)
{
    const QRgb white = qRgb(255, 255, 255);
    int n = 0;
    for (int y = 0; y < AInk.height(); ++y)
        for (int x = 0; x < AInk.width(); ++x) {
            if (AInk.pixel(x, y) == white)
                continue;
            bool found = false;
            for (int dy = -ARadius; dy <= ARadius && !found; ++dy)
                for (int dx = -ARadius; dx <= ARadius && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < AOther.width() && v < AOther.height() &&
                            AOther.pixel(u, v) != white;
                }
            n += !found;
        }
    return n;
}

} // namespace

class TestStabilogram : public QObject {
    Q_OBJECT

    std::unique_ptr<TZazoProcedure> proc;

private slots:
    void initTestCase()
    {
        NormalizeZero = 1;
        proc = std::make_unique<TZazoProcedure>();
        proc->SetFootLength(250);
        // A long seance (3,000 s) and a shorter one in the European placement.
        TZazoList* a = proc->Add(46000.4, true, sftUSA, 3000);
        Fill(a, 300000, 1);
        TZazoList* b = proc->Add(46000.5, false, sftEuro, 1000);
        Fill(b, 100000, 2);
    }

    void envelopeLooksLikeEverySample_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("density");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<double>("maxDiffering"); // share of the pixels
        // The report's picture (500 x 250 at four device pixels a pixel) and
        // window sizes.
        QTest::newRow("report 500x250 x4, antialiased") << QSize(500, 250) << 4 << true << 0.02;
        QTest::newRow("report 500x250 x4, aliased") << QSize(500, 250) << 4 << false << 0.01;
        QTest::newRow("500x250, aliased") << QSize(500, 250) << 1 << false << 0.002;
        QTest::newRow("500x250, antialiased") << QSize(500, 250) << 1 << true << 0.15;
        QTest::newRow("window 983x611, aliased") << QSize(983, 611) << 1 << false << 0.002;
        QTest::newRow("window 983x611, antialiased") << QSize(983, 611) << 1 << true << 0.3;
        QTest::newRow("window 1400x700 x2, aliased") << QSize(1400, 700) << 2 << false << 0.01;
    }

    void envelopeLooksLikeEverySample()
    {
        QFETCH(QSize, size);
        QFETCH(int, density);
        QFETCH(bool, antialiased);
        TStabilogram st;
        st.Rebuild(proc.get());
        TStabilogram::SetPixelDensity(st.Chart(), density);
        TScene scene(st.Chart());
        scene.Resize(size);
        const auto* xs = static_cast<QLineSeries*>(proc->Items(0)->XSer());
        QCOMPARE(st.Grid().Columns, int(std::ceil(st.Chart()->plotArea().width() * density)));
        QVERIFY(xs->count() <= 4 * size.width() * density);
        const QImage envelope = scene.Grab(antialiased, density);

        // The same chart with every sample in its series.
        for (int i = 0; i < proc->Count(); ++i) {
            QList<QPointF> x, y;
            AllSamples(proc->Items(i), x, y);
            static_cast<QLineSeries*>(proc->Items(i)->XSer())->replace(x);
            static_cast<QLineSeries*>(proc->Items(i)->YSer())->replace(y);
        }
        QCOMPARE(xs->count(), proc->Items(0)->Count());
        const QImage full = scene.Grab(antialiased, density);

        QVERIFY(InkPixels(full) > size.width() * 20); // the curves were drawn at all
        const TDiff d = Compare(envelope, full);
        if (!qEnvironmentVariableIsEmpty("KELVOR_STABILOGRAM_PICTURES")) {
            const QString base = qEnvironmentVariable("KELVOR_STABILOGRAM_PICTURES") +
                                 QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
            envelope.save(base + QStringLiteral(" envelope.png"));
            full.save(base + QStringLiteral(" every sample.png"));
        }
        const int pixels = full.width() * full.height();
        qInfo("%d of %d pixels differ, by at most %d of 255 in a channel", d.Pixels, pixels,
              d.MaxDelta);
        // What differs is the pen's edge, never a stroke: the pen is two
        // pixels wide, so where a curve turns its outline depends on the
        // neighbouring samples the envelope leaves out (a pixel at a tip),
        // and antialiased, the edge shades of hundreds of short segments
        // overlaid in one column add up to a solid edge where the envelope's
        // few segments leave a lighter one. Every inked pixel of either
        // picture has ink of the other within one pixel, and the share of
        // differing pixels stays under the row's bound.
        QCOMPARE(InkMissing(envelope, full, density), 0);
        QCOMPARE(InkMissing(full, envelope, density), 0);
        QFETCH(double, maxDiffering);
        QVERIFY2(d.Pixels <= maxDiffering * pixels, "too many pixels differ");
        Q_UNUSED(antialiased);
    }

    // A narrower plot gets fewer points, built for its own columns.
    void widthChangeRebuilds()
    {
        TStabilogram st;
        st.Rebuild(proc.get());
        TScene scene(st.Chart());
        scene.Resize(QSize(1200, 500));
        const auto* xs = static_cast<QLineSeries*>(proc->Items(0)->XSer());
        const qsizetype wide = xs->count();
        const double wideColumns = st.Grid().Columns;
        scene.Resize(QSize(500, 500));
        QVERIFY(st.Grid().Columns < wideColumns);
        QVERIFY(xs->count() < wide);
        QVERIFY(xs->count() <= 4 * (st.Grid().Columns + 1));
        QCOMPARE(st.Grid().Columns, int(std::ceil(st.Chart()->plotArea().width())));
        // Both ends of the seance stay.
        QCOMPARE(xs->at(0).x(), 0.0);
        QCOMPARE(xs->at(xs->count() - 1).x(), proc->Items(0)->Items(299999)->FS / 1000.0);
        // The time axis runs to the end of the longest seance.
        QCOMPARE(static_cast<QValueAxis*>(st.AxisBottom())->max(),
                 proc->Items(0)->Items(299999)->FS / 1000.0);
    }

    // A seance of fewer than four samples per column keeps every sample, and
    // a seance added later widens the time axis and rebuilds the others.
    void shortSeanceKeepsEverySample()
    {
        TZazoProcedure p;
        TZazoList* a = p.Add(46000.4, true, sftUSA, 10);
        Fill(a, 1000, 3);
        TStabilogram st;
        TScene scene(st.Chart());
        scene.Resize(QSize(800, 400));
        st.Rebuild(&p);
        auto* xs = static_cast<QLineSeries*>(a->XSer());
        QCOMPARE(xs->count(), 1000);
        QList<QPointF> x, y;
        AllSamples(a, x, y);
        QCOMPARE(xs->points(), x);

        TZazoList* b = p.Add(46000.5, true, sftUSA, 600);
        Fill(b, 60000, 4);
        st.AddSeance(b);
        QCOMPARE(st.AxisBottom()->max(), b->Items(59999)->FS / 1000.0);
        const auto* bx = static_cast<QLineSeries*>(b->XSer());
        QVERIFY(bx->count() < 60000 / 10);
        QCOMPARE(xs->count(), 1000); // still every sample of the short one
        QCOMPARE(static_cast<QLineSeries*>(a->YSer())->points(), y);
    }

    // Every legend title shown says the curve, the start, the eyes and the
    // placement, nothing cut: below the plot on one or two lines while they
    // fit side by side, otherwise right of it, on more lines as the chart
    // narrows.
    void legendTitlesAreWhole_data()
    {
        QTest::addColumn<int>("seances");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("lines");
        QTest::newRow("one seance, report picture") << 1 << 1 << 500 << true << 2;
        QTest::newRow("one seance, window") << 1 << 1 << 900 << true << 1;
        QTest::newRow("four seances, window") << 4 << 4 << 900 << false << 1;
        QTest::newRow("four seances, one shown") << 4 << 1 << 500 << true << 2;
        QTest::newRow("two seances, medium window") << 2 << 2 << 650 << false << 2;
        QTest::newRow("two seances, narrow window") << 2 << 2 << 500 << false << 3;
    }
    void legendTitlesAreWhole()
    {
        QFETCH(int, seances);
        QFETCH(int, shown);
        QFETCH(int, width);
        QFETCH(bool, below);
        QFETCH(int, lines);
        TZazoProcedure p;
        QStringList conditions;
        for (int i = 0; i < seances; ++i) {
            const bool open = i % 2 == 0;
            const bool euro = i / 2 % 2 == 1;
            // 10:00:00, 10:01:00, ...: one minute apart.
            TZazoList* z = p.Add(46000 + (600 + i) / 1440.0, open, euro ? sftEuro : sftUSA, 10);
            Fill(z, 500, 5 + i);
            z->SetEnabled(i < shown);
            conditions << QStringLiteral("10:%1:00").arg(i, 2, 10, QLatin1Char('0')) +
                              QLatin1Char('|') +
                              (open ? QStringLiteral("Открыты ") : QStringLiteral("Закрыты ")) +
                              (euro ? QStringLiteral("Европейская")
                                    : QStringLiteral("Американская"));
        }
        TStabilogram st;
        TScene scene(st.Chart());
        st.Rebuild(&p);
        scene.Resize(QSize(width, 400));
        QCOMPARE(st.Chart()->legend()->alignment(), below ? Qt::AlignBottom : Qt::AlignRight);

        // The titles as the legend shows them (its text items).
        QStringList texts;
        QList<QGraphicsItem*> items = st.Chart()->legend()->childItems();
        while (!items.isEmpty()) {
            QGraphicsItem* item = items.takeFirst();
            items += item->childItems();
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                texts << text->toPlainText();
        }
        QCOMPARE(texts.size(), 2 * shown);
        for (int i = 0; i < shown; ++i) {
            const QStringList parts = conditions.at(i).split(QLatin1Char('|'));
            for (const QString& curve : {QStringLiteral("X(t): "), QStringLiteral("Y(t): ")}) {
                const QString start = curve + parts.at(0);
                const auto found =
                    std::find_if(texts.cbegin(), texts.cend(),
                                 [&](const QString& t) { return t.startsWith(start); });
                QVERIFY2(found != texts.cend(), qPrintable(start + " in " + texts.join(" / ")));
                QVERIFY2(QString(*found)
                             .replace(QLatin1Char('\n'), QLatin1Char(' '))
                             .endsWith(parts.at(1)),
                         qPrintable(*found));
                QVERIFY2(!found->contains(QStringLiteral("...")), qPrintable(*found));
                QCOMPARE(found->count(QLatin1Char('\n')), lines - 1);
            }
        }
    }
};

QTEST_MAIN(TestStabilogram)
#include "tst_stabilogram.moc"
