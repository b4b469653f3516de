// Statokinesiogram: the field's geometry, the trace, the live marker and the
// labels rendered into images and checked against the mapping formulas;
// MouseToMeasure; and the trace cache against drawing everything each time.
#include "base/draw.h"
#include "core/settings.h"
#include "core/tracecache.h"
#include "core/zazolist.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace kelvor;

// Registers the view type so that cacheEqualsDrawingEverySegment can use it as a QTest data
// column.
Q_DECLARE_METATYPE(kelvor::TStatoView)

namespace {

// Background of every test image: a pixel still in this colour was not touched by the drawing,
// which is how the tests find where the square, lines and marker end.
const QColor kBg(1, 2, 3);
// initTestCase sets this as the palette's Dark colour, and the tests expect the frame, the grey
// grid lines and the outline's edges to come out in it.
const QColor kShadow(160, 160, 160);
// These are the colours the assertions expect for the drawn elements: the feet outline's fill, the
// zero line and arrow tip, the arrow shaft, line A and the live marker.
const QColor kOutline(230, 242, 230);
const QColor kNavy(0, 0, 128);
const QColor kArrow(153, 153, 204);
const QColor kLineA(0, 102, 0);
const QColor kMarker(77, 77, 255);
// Given to seances by SetColor and distinct from every element colour, so countColour counts only
// trace pixels.
const QColor kTrace(200, 0, 200);

// A fixed family and pixel size keep the text metrics identical between hand-drawn expected images
// and Draw's own text, including the labels and the magnified view's scale box.
QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

// Draws z onto a fresh image filled with kBg, with the test font and a black pen. index, value and
// curr pass straight to Draw; the tests use value to ask for labels and curr to ask for the live
// marker.
QImage render(const TZazoList& z, const QRect& r, int index, bool value, bool curr, bool grid,
              const QList<TZazoList*>* list = nullptr, QSize size = QSize(600, 400))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(kBg);
    QPainter p(&img);
    p.setFont(testFont());
    p.setPen(Qt::black);
    z.Draw(&p, r, index, value, curr, grid, list);
    return img;
}

// Counts exact matches of the opaque colour; the tests use it to check that an element drew
// nothing (0) or drew something at all.
int countColour(const QImage& img, const QColor& c)
{
    int n = 0;
    const QRgb rgb = c.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == rgb;
    return n;
}

// Smallest rectangle holding every pixel of colour c inside within. Or-ing onto a null QRect
// yields the pixel itself, so the result stays null when no pixel matches.
QRect boundsOf(const QImage& img, const QColor& c, const QRect& within)
{
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.pixel(x, y) == c.rgb())
                r |= QRect(x, y, 1, 1);
    return r;
}

int rnd(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The field square of a drawing rectangle, by the formulas of the drawing.
struct Field {
    // right and bottom lie one past the square's last pixel. S is taken from the width-based side,
    // and the centre cx, cy sits four cells from left and top.
    int left, top, right, bottom, S, cx, cy;
    double cell;
    // For r = (20, 10, 400, 300): m = 300, sw = sh = 300, centre (220, 160), left 70, top 10,
    // right 370, bottom 310, cell 37.5, cx 220, cy 160. A width of 401 gives sw = 401 − 2·50 =
    // 301, so S is 301 while sh stays 300.
    explicit Field(const QRect& r)
    {
        const int w = r.width(), h = r.height(), m = qMin(w, h);
        const int sw = w - 2 * ((w - m) / 2), sh = h - 2 * ((h - m) / 2);
        const int centreX = int(std::trunc(w / 2.0 + r.x()));
        const int centreY = int(std::trunc(h / 2.0 + r.y()));
        left = centreX - sw / 2;
        top = centreY - sh / 2;
        right = left + sw;
        bottom = top + sh;
        S = sw;
        cell = S / 8.0;
        cx = left + rnd(cell * 4);
        cy = top + rnd(cell * 4);
    }
    // Maps a reading in thousandths of a millimetre to a pixel: S/2 pixels per half-field, with Y
    // growing upward. With S = 300 and a 200 mm half-field, X = 100000 gives 150·100/200 = 75, so
    // cx + 75.
    QPoint map(qint32 X, qint32 Y) const
    {
        return QPoint(rnd(S / 2.0 * (X / 1000.0) / HalfFieldX) + cx,
                      cy - rnd(S / 2.0 * (Y / 1000.0) / HalfFieldY));
    }
    // These are the rows of the seven inner grid lines. outline uses them because a grid line
    // drawn over the outline's top edge hides that row.
    bool isGridRow(int y) const
    {
        for (int i = 1; i <= 7; ++i)
            if (y == top + rnd(i * cell))
                return true;
        return false;
    }
};

// A seance with a foot length, its samples stamped 10 ms apart.
void fill(TZazoList& z, const QList<QPoint>& points, qint32 w = 70000)
{
    // The weight w + i rises by one per sample, and the labels read these values back: 1234000
    // shows as 1234,0 and a coordinate of -100000 as -100,0.
    for (int i = 0; i < points.size(); ++i)
        z.AddStamped(w + i, points[i].x(), points[i].y(), 45000.0 + i * 10 / MSecsPerDay);
}

} // namespace

// Each private slot is one test, and several tests assign the globals LineA, HalfFieldX,
// HalfFieldY or CountFootLength without restoring them.
class TestZazoListDraw : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so every later drawing uses kShadow for the palette's Dark role.
    void initTestCase()
    {
        QPalette pal = QGuiApplication::palette();
        pal.setColor(QPalette::Dark, kShadow);
        QGuiApplication::setPalette(pal);
    }
    // Runs before each test: the settings reset undoes globals assigned by the previous test, and
    // the C locale gives a point as decimal separator unless labels sets another.
    void init()
    {
        ResetMeasurementSettings();
        QLocale::setDefault(QLocale::c());
    }

    // The rows differ only in width: 400 gives S = 300 and 401 gives S = 301. This moves the
    // marker at 190 mm from 150·190/200 = 142.5 to 150.5·0.95.
    void fieldSquare_data()
    {
        QTest::addColumn<QRect>("r");
        QTest::addColumn<int>("S");
        QTest::addColumn<int>("markerDx"); // X = 190 mm of a 200 mm half-field
        QTest::newRow("400x300") << QRect(20, 10, 400, 300) << 300 << 142; // 142.5 -> 142
        QTest::newRow("401x300") << QRect(20, 10, 401, 300) << 301 << 143; // 142.975
    }
    void fieldSquare()
    {
        QFETCH(QRect, r);
        QFETCH(int, S);
        QFETCH(int, markerDx);
        // Both widths keep left at 70, since 301/2 and 300/2 are both 150 in integer division.
        const Field f(r);
        QCOMPARE(f.S, S);
        QCOMPARE(f.left, 70);
        QCOMPARE(f.top, 10);
        QCOMPARE(f.bottom, 310);

        TZazoList z;
        z.SetFootLength(270);
        z.Add(70000, 190000, -60000, true); // 45 px below the centre
        const QImage img = render(z, r, -1, false, true, true);
        // This probe row lies three pixels below the frame's top, clear of the first horizontal
        // grid line at row 48.
        const int y = f.top + 3;
        // The square's frame lies on its first and last pixels.
        QCOMPARE(img.pixelColor(f.left - 1, y), kBg);
        QCOMPARE(img.pixelColor(f.left, y), kShadow);
        QCOMPARE(img.pixelColor(f.left + 1, y), QColor(Qt::white));
        QCOMPARE(img.pixelColor(f.right - 1, y), kShadow);
        QCOMPARE(img.pixelColor(f.right, y), kBg);
        // The top and bottom frame rows follow the same rule: bottom − 1 is frame and bottom is
        // outside.
        QCOMPARE(img.pixelColor(f.left + 3, f.top), kShadow);
        QCOMPARE(img.pixelColor(f.left + 3, f.bottom - 1), kShadow);
        QCOMPARE(img.pixelColor(f.left + 3, f.bottom), kBg);

        // Grid lines at round(i * S / 8), the fourth one the black axis.
        for (int i = 1; i <= 7; ++i) {
            const QColor line = i == 4 ? QColor(Qt::black) : kShadow;
            // With cell 37.5 the lines fall 38, 75, 112, 150, 188, 225 and 262 pixels in, because
            // 37.5 rounds up and 112.5 rounds down to the even neighbour.
            const int x = f.left + rnd(i * f.cell);
            QCOMPARE(img.pixelColor(x, y), line);
            QCOMPARE(img.pixelColor(x - 1, y), QColor(Qt::white));
            QCOMPARE(img.pixelColor(x + 1, y), QColor(Qt::white));
            // Lines span the square and leave out their end pixel.
            QCOMPARE(img.pixelColor(x, f.bottom - 1), line);
            QCOMPARE(img.pixelColor(x, f.bottom), kBg);
            const int gy = f.top + rnd(i * f.cell);
            QCOMPARE(img.pixelColor(f.left + 3, gy), line);
            QCOMPARE(img.pixelColor(f.left + 3, gy - 1), QColor(Qt::white));
            QCOMPARE(img.pixelColor(f.right - 1, gy), line);
            QCOMPARE(img.pixelColor(f.right, gy), kBg);
        }
        // Both widths put the centre at 150 pixels in, since rnd(150) and rnd(150.5) are both 150.
        QCOMPARE(f.cx, f.left + 150);
        // The scale is S: the marker's vertical bar stands at the mapped X.
        const int py = f.cy + 45;
        // The probe is taken 8 px above the marker's centre, where only its one-pixel vertical bar
        // passes, with white field on either side.
        QCOMPARE(img.pixelColor(f.cx + markerDx, py - 8), kMarker);
        QCOMPARE(img.pixelColor(f.cx + markerDx + 1, py - 8), QColor(Qt::white));
        QCOMPARE(img.pixelColor(f.cx + markerDx - 1, py - 8), QColor(Qt::white));
    }

    // With line A at 25 mm, yA = bottom − trunc(25/400·300) − cy = 310 − 18 − 160 = 132.
    void lineAAndZeroLine_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("lineA");
        QTest::addColumn<int>("yA"); // relative to the centre
        QTest::addColumn<int>("z");
        // S = 300; foot length 270: zero offsets 40 mm (American), 34 mm (European).
        QTest::newRow("American") << int(sftUSA) << 25 << 300 - 18 - 150 << 30;
        QTest::newRow("European") << int(sftEuro) << 25 << 132 << 26; // 25.5 -> 26
        // Without line A: 100/118, 73.75/118 and 22.5/118 of half the square.
        QTest::newRow("American, no line A") << int(sftUSA) << 0 << 127 << 94;
        QTest::newRow("European, no line A") << int(sftEuro) << 0 << 127 << 29;
        // A negative line A behaves like none: the same 127 and 94 as the row above.
        QTest::newRow("negative line A") << int(sftUSA) << -5 << 127 << 94;
    }
    void lineAAndZeroLine()
    {
        QFETCH(int, placement);
        QFETCH(int, lineA);
        QFETCH(int, yA);
        QFETCH(int, z);
        TZazoList s;
        s.SetStandFeet(TStandFeetType(placement));
        s.SetFootLength(270);
        // LineA is a global read during Draw; init resets it before the next test.
        LineA = lineA;
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        const QImage img = render(s, r, -1, false, false, true);

        if (lineA > 0) {
            // The line's row is truncated, not rounded: 18.75 becomes 18.
            QCOMPARE(f.bottom - int(std::trunc(lineA / 400.0 * f.S)) - f.cy, yA);
            QCOMPARE(img.pixelColor(f.left + 3, f.cy + yA), kLineA);
            QCOMPARE(img.pixelColor(f.right - 1, f.cy + yA), kLineA);
            QCOMPARE(img.pixelColor(f.right, f.cy + yA), kBg);
        } else {
            // With no line A, no pixel of its colour appears anywhere.
            QCOMPARE(countColour(img, kLineA), 0);
        }
        // The outline stands on line A (its last row lies under line A when drawn).
        const QRect outline = boundsOf(img, kOutline, img.rect());
        QCOMPARE(outline.bottom(), f.cy + yA - (lineA > 0 ? 1 : 0));

        // The zero line runs from left − 10 across the square to past right + 10, one pixel thick,
        // since the row above it at left − 10 is background.
        const int yz = f.cy + z;
        QCOMPARE(img.pixelColor(f.left - 11, yz), kBg);
        QCOMPARE(img.pixelColor(f.left - 10, yz), kNavy);
        QCOMPARE(img.pixelColor(f.left - 10, yz - 1), kBg);
        QCOMPARE(img.pixelColor(f.right + 10, yz), kNavy);
        // Past the square the line becomes a lighter shaft and ends in a navy tip whose last pixel
        // is right + 35.
        QCOMPARE(img.pixelColor(f.right + 24, yz), kArrow);
        QCOMPARE(img.pixelColor(f.right + 35, yz), kNavy); // arrow tip
        QCOMPARE(img.pixelColor(f.right + 36, yz), kBg);
        // The arrowhead's navy pixels, searched from right + 20 over 20 columns, span seven rows,
        // three on either side of the zero line.
        QCOMPARE(boundsOf(img, kNavy, QRect(f.right + 20, 0, 20, img.height())),
                 QRect(QPoint(f.right + 20, yz - 3), QPoint(f.right + 35, yz + 3)));
    }

    // This gives eight rows: both placements, an outline sized from the foot length or fixed, and
    // with or without line A. Names are concatenated, e.g. "European, foot length, line A".
    void outline_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("footLength");
        QTest::addColumn<int>("lineA");
        for (int lineA : {25, 0}) {
            for (bool count : {true, false}) {
                const QByteArray tail = QByteArray(count ? ", foot length" : ", fixed") +
                                        (lineA > 0 ? ", line A" : ", no line A");
                QTest::newRow("American" + tail) << int(sftUSA) << count << lineA;
                QTest::newRow("European" + tail) << int(sftEuro) << count << lineA;
            }
        }
    }
    void outline()
    {
        QFETCH(int, placement);
        QFETCH(bool, footLength);
        QFETCH(int, lineA);
        TZazoList s;
        s.SetStandFeet(TStandFeetType(placement));
        s.SetFootLength(270);
        // CountFootLength is global and decides whether the outline's height follows the seance's
        // foot length.
        CountFootLength = footLength;
        LineA = lineA;
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        const QImage img = render(s, r, -1, false, false, true);

        // Vertices by the formulas of the drawing.
        const double half = f.S / 2.0;
        // F is the 270 mm foot in pixels: 270/400·300 = 202.5.
        const double F = 270 / 400.0 * f.S;
        // With line A 25, yA is 292; without it, yA is cy + rnd(127.1) = 287.
        const int yA = lineA > 0 ? f.bottom - int(std::trunc(lineA / 400.0 * f.S))
                                 : f.cy + rnd(0.847457627118644 * f.S / 2);
        const int d0 = yA - f.cy;
        // h and t are the half-widths at heels and toes, and u is the top edge's height above cy.
        // With foot length, u = rnd(F·k) − d0. For American with line A 25: rnd(202.5) = 202, d0 =
        // 132, u = 70, so the top edge is at row 90.
        int h, t, u;
        if (placement == sftEuro) {
            h = rnd(0.15360169491525424 * half);
            t = footLength ? rnd(F * 0.2588130463959359) + h : rnd(0.4502118644067797 * half);
            u = footLength ? rnd(F * 0.965927262441975) - d0 : rnd(0.2669491525423729 * half);
        } else {
            h = rnd(0.5 * half);
            t = footLength ? h : rnd(0.5 * half);
            u = footLength ? rnd(F) - d0 : rnd(0.5 * half);
        }
        if (footLength) // the top edge lies the (turned) foot length above line A
            QCOMPARE(yA - (f.cy - u), placement == sftEuro ? rnd(F * 0.965927262441975) : rnd(F));

        const QRect box = boundsOf(img, kOutline, img.rect());
        // A grid line drawn over the top edge hides it.
        const int top = f.isGridRow(f.cy - u) ? f.cy - u + 1 : f.cy - u;
        QCOMPARE(box.top(), top);
        QCOMPARE(box.bottom(), yA - (lineA > 0 ? 1 : 0));
        // Widths near the toes and at the heels; the 2-pixel edges cover the border.
        const QRect toes = boundsOf(img, kOutline, QRect(0, top + 1, img.width(), 1));
        QVERIFY2(
            toes.left() >= f.cx - t && toes.left() <= f.cx - t + 2,
            qPrintable(QStringLiteral("toe left %1, vertex %2").arg(toes.left()).arg(f.cx - t)));
        QVERIFY(toes.right() <= f.cx + t && toes.right() >= f.cx + t - 2);
        // The heels are measured on the fill's bottom row, which is yA, or yA − 1 when line A
        // covers the last row.
        const QRect heels = boundsOf(img, kOutline, QRect(0, box.bottom(), img.width(), 1));
        QVERIFY2(
            heels.left() >= f.cx - h && heels.left() <= f.cx - h + 2,
            qPrintable(QStringLiteral("heel left %1, vertex %2").arg(heels.left()).arg(f.cx - h)));
        QVERIFY(heels.right() <= f.cx + h && heels.right() >= f.cx + h - 2);
        // The edges themselves.
        QCOMPARE(img.pixelColor(f.cx - h, yA - 2), kShadow);
        QCOMPARE(img.pixelColor(f.cx + h, yA - 2), kShadow);
    }

    // The three samples run 75 px right, then 75 px up. Any index below 0 or at least the count
    // draws all of them; 1 draws the first segment; 0 only moves to the first sample and sets no
    // pixel.
    void traceUpToIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("pixels");
        QTest::newRow("all") << -1 << 150;
        QTest::newRow("count") << 3 << 150;
        QTest::newRow("beyond") << 99 << 150;
        QTest::newRow("below -1") << -7 << 150;
        QTest::newRow("one segment") << 1 << 75;
        QTest::newRow("only a move") << 0 << 0;
    }
    void traceUpToIndex()
    {
        QFETCH(int, index);
        QFETCH(int, pixels);
        TZazoList z;
        z.SetColor(kTrace);
        fill(z, {QPoint(0, 0), QPoint(100000, 0), QPoint(100000, 100000)});
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        const QImage img = render(z, r, index, false, false, false);
        // Each segment sets 75 pixels, its start included and its end left out, so the whole trace
        // has 150.
        QCOMPARE(countColour(img, kTrace), pixels);
        if (pixels > 0) {
            QCOMPARE(f.map(100000, 0), QPoint(f.cx + 75, f.cy));
            QCOMPARE(img.pixelColor(f.cx, f.cy), kTrace);
            QCOMPARE(img.pixelColor(f.cx + 74, f.cy), kTrace);
        }
        if (pixels == 150) {
            QCOMPARE(img.pixelColor(f.cx + 75, f.cy - 74), kTrace);
            QCOMPARE(img.pixelColor(f.cx + 75, f.cy - 75), kBg); // the last point is not set
        }
    }

    // Drawing up to index 0 with labels must match a seance that holds only the first sample, so
    // the labels show that sample. A single sample draws no trace pixel.
    void indexZeroLabelsTheFirstSample()
    {
        TZazoList z, first;
        for (TZazoList* s : {&z, &first}) {
            s->SetFootLength(270);
            s->SetColor(kTrace);
        }
        fill(z, {QPoint(1000, 2000), QPoint(50000, 50000), QPoint(-3000, 9000)}, 71000);
        fill(first, {QPoint(1000, 2000)}, 71000);
        const QRect r(20, 10, 400, 300);
        const QImage atZero = render(z, r, 0, true, false, true);
        QCOMPARE(atZero, render(first, r, -1, true, false, true));
        QVERIFY(atZero != render(first, r, -1, false, false, true)); // labels are there
        QCOMPARE(countColour(atZero, kTrace), 0);
    }

    void marker()
    {
        TZazoList z;
        z.SetColor(kTrace);
        // Add returns -1 for this reading added with the last flag true.
        QCOMPARE(z.Add(80000, -37000, 51000, true), -1);
        const QRect r(20, 10, 401, 300);
        const Field f(r);
        // With S = 301 the x offset is 150.5·(−37)/200 = −27.84, giving −28, and the y offset is
        // 150.5·51/200 = 38.38, giving 38 above cy.
        const QPoint p = f.map(-37000, 51000);
        const QImage img = render(z, r, -1, false, true, false);
        // Circle of 13 px and a cross of 19 px whose end pixels are left out.
        QCOMPARE(boundsOf(img, kMarker, img.rect()),
                 QRect(QPoint(p.x() - 9, p.y() - 9), QPoint(p.x() + 8, p.y() + 8)));
        QCOMPARE(img.pixelColor(p), kMarker);
        // On the row one below the centre, the circle's ring is set at +6 and ends before +7.
        QCOMPARE(img.pixelColor(p.x() + 6, p.y() + 1), kMarker); // the circle
        QCOMPARE(img.pixelColor(p.x() + 7, p.y() + 1), kBg);
        // Without curr, no marker pixel is drawn.
        QCOMPARE(countColour(render(z, r, -1, false, false, false), kMarker), 0);
    }

    // The unit strings stay as given under the English locale too; only the decimal separator
    // follows the locale.
    void labels_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("withSample");
        QTest::addColumn<QStringList>("texts");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        // The live reading when there is no sample; 70.55 kg shows as 70.6.
        QTest::newRow("comma, live") << ru << false << QStringList{"70,6 кг", "-12,3 мм", "0,0 мм"};
        QTest::newRow("point, live") << en << false << QStringList{"70.6 кг", "-12.3 мм", "0.0 мм"};
        // The last sample wins over the live reading.
        QTest::newRow("comma, sample")
            << ru << true << QStringList{"1234,0 кг", "5,0 мм", "-100,0 мм"};
    }
    void labels()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, withSample);
        QFETCH(QStringList, texts);
        // Draw is expected to format with the default locale, so this choice alone switches the
        // separator.
        QLocale::setDefault(locale);
        TZazoList z;
        z.Add(70550, -12345, 0, true);
        if (withSample)
            fill(z, {QPoint(5000, -100000)}, 1234000);
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        // The expected image is the same drawing without labels, then the three texts drawn by
        // hand.
        QImage expected = render(z, r, -1, false, true, true);
        {
            QPainter p(&expected);
            p.setFont(testFont());
            p.setPen(Qt::black);
            const QFontMetrics fm = p.fontMetrics();
            const int x = f.right + 10;
            // The label rows are top-aligned with the square, centred on cy, and bottom-aligned,
            // for weight, X and Y in that order.
            const int ys[3] = {f.top, f.cy - fm.height() / 2, f.bottom - fm.height()};
            for (int i = 0; i < 3; ++i)
                p.drawText(QPoint(x, ys[i] + fm.ascent()), texts[i]);
        }
        // The comparison is pixel-exact, so any change of column, row, rounding or wording fails.
        QCOMPARE(render(z, r, -1, true, true, true), expected);
    }

    // With no live reading and no sample, the value flag adds nothing.
    void noLabelsWithoutAReading()
    {
        TZazoList z;
        const QRect r(20, 10, 400, 300);
        QCOMPARE(render(z, r, -1, true, false, true), render(z, r, -1, false, false, true));
    }

    // Overlays from the list are drawn only when enabled. The seance being drawn ignores its own
    // flag.
    void listDrawsEnabledSeancesOnly()
    {
        TZazoList own, shown, hidden;
        own.SetColor(kTrace);
        own.SetEnabled(false); // drawn all the same: it is the seance being drawn
        shown.SetColor(QColor(255, 0, 0));
        hidden.SetColor(QColor(0, 128, 128));
        hidden.SetEnabled(false);
        fill(own, {QPoint(0, 0), QPoint(50000, 0)});
        fill(shown, {QPoint(0, 30000), QPoint(50000, 30000)});
        fill(hidden, {QPoint(0, -30000), QPoint(50000, -30000)});
        // The null entry must be passed over, not dereferenced.
        const QList<TZazoList*> list{&shown, nullptr, &hidden};
        const QRect r(20, 10, 400, 300);
        const QImage img = render(own, r, -1, false, false, false, &list);
        QVERIFY(countColour(img, kTrace) > 0);
        QVERIFY(countColour(img, QColor(255, 0, 0)) > 0);
        QCOMPARE(countColour(img, QColor(0, 128, 128)), 0);
        // Enabling the overlay shows it on the next draw, so the flag is read each time.
        hidden.SetEnabled(true);
        QVERIFY(countColour(render(own, r, -1, false, false, false, &list), QColor(0, 128, 128)) >
                0);
        // Overlays are only traces: no field, marker or labels of their own.
        TZazoList empty;
        own.SetEnabled(true);
        const QList<TZazoList*> overlay{&own};
        own.Add(70000, 0, 0, true);
        // The empty seance contributes nothing of its own, so both sides show only own's trace in
        // own's colour.
        QCOMPARE(render(empty, r, -1, false, false, false, &overlay),
                 render(own, r, -1, false, false, false));
    }

    // A single non-positive half-field, or an empty rectangle, is enough to draw nothing.
    void nothingWithoutAField_data()
    {
        QTest::addColumn<int>("halfX");
        QTest::addColumn<int>("halfY");
        QTest::addColumn<QRect>("r");
        QTest::newRow("half-field 0") << 0 << 0 << QRect(20, 10, 400, 300);
        QTest::newRow("negative half-field") << 200 << -1 << QRect(20, 10, 400, 300);
        QTest::newRow("no width") << 200 << 200 << QRect(20, 10, 0, 300);
        QTest::newRow("no height") << 200 << 200 << QRect(20, 10, 300, 0);
    }
    void nothingWithoutAField()
    {
        QFETCH(int, halfX);
        QFETCH(int, halfY);
        QFETCH(QRect, r);
        HalfFieldX = halfX;
        HalfFieldY = halfY;
        TZazoList z;
        z.SetFootLength(270);
        fill(z, {QPoint(0, 0), QPoint(5000, 5000)});
        z.Add(70000, 1000, 1000, true);
        QImage blank(600, 400, QImage::Format_RGB32);
        blank.fill(kBg);
        // Not even labels or the marker appear, and MouseToMeasure returns all zeros.
        QCOMPARE(render(z, r, -1, true, true, true), blank);
        const TZazoData d = z.MouseToMeasure(300, 200, r);
        QCOMPARE(d.FW, 0);
        QCOMPARE(d.FX, 0);
        QCOMPARE(d.FY, 0);
    }

    // With S = 300 and a 200 mm half-field, 150 px is 200 mm. right (370) gives +200000, top (10)
    // gives +200000 upward, and left-bottom gives −200000 on both axes. Halving the half-field
    // halves the reading.
    void mouseToMeasureAtCentreAndEdges()
    {
        TZazoList z;
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        TZazoData d = z.MouseToMeasure(f.cx, f.cy, r);
        QCOMPARE(d.FX, 0);
        QCOMPARE(d.FY, 0);
        // A mouse position carries no weight, so FW is 0.
        QCOMPARE(d.FW, 0);
        d = z.MouseToMeasure(f.right, f.cy, r);
        QCOMPARE(d.FX, 200000);
        d = z.MouseToMeasure(f.cx, f.top, r);
        QCOMPARE(d.FY, 200000);
        d = z.MouseToMeasure(f.left, f.bottom, r);
        QCOMPARE(d.FX, -200000);
        QCOMPARE(d.FY, -200000);
        HalfFieldX = HalfFieldY = 100;
        QCOMPARE(z.MouseToMeasure(f.right, f.cy, r).FX, 100000);
    }

    void mouseToMeasureInvertsTheMapping_data()
    {
        QTest::addColumn<QRect>("r");
        QTest::addColumn<int>("half");
        QTest::newRow("even") << QRect(20, 10, 400, 300) << 200;
        QTest::newRow("odd") << QRect(20, 10, 401, 300) << 200;
        QTest::newRow("small field") << QRect(0, 0, 173, 173) << 57;
    }
    void mouseToMeasureInvertsTheMapping()
    {
        QFETCH(QRect, r);
        QFETCH(int, half);
        HalfFieldX = HalfFieldY = half;
        TZazoList z;
        const Field f(r);
        // Every pixel maps back onto itself.
        for (int y = f.top; y < f.bottom; y += 3) {
            for (int x = f.left; x < f.right; x += 3) {
                const TZazoData d = z.MouseToMeasure(x, y, r);
                QCOMPARE(f.map(d.FX, d.FY), QPoint(x, y));
            }
        }
        // A reading comes back within one pixel's worth.
        const double pixel = 2.0 * half * 1000 / f.S;
        QRandomGenerator rng(7);
        for (int i = 0; i < 500; ++i) {
            // bounded(low, high) never returns high, so readings stay inside the half-field.
            const qint32 X = rng.bounded(-half * 1000, half * 1000);
            const qint32 Y = rng.bounded(-half * 1000, half * 1000);
            const QPoint p = f.map(X, Y);
            const TZazoData d = z.MouseToMeasure(p.x(), p.y(), r);
            QVERIFY(std::abs(d.FX - X) <= pixel);
            QVERIFY(std::abs(d.FY - Y) <= pixel);
        }
        // And the drawn marker of a converted point sits on that point.
        const QPoint probe(f.left + 37, f.top + 101);
        const TZazoData d = z.MouseToMeasure(probe.x(), probe.y(), r);
        z.Add(80000, d.FX, d.FY, true);
        const QImage img = render(z, r, -1, false, true, false);
        // The marker's bounds begin 9 px up and left of its centre, so adding 9 recovers the
        // converted point.
        QCOMPARE(boundsOf(img, kMarker, img.rect()).topLeft() + QPoint(9, 9), probe);
    }

    // --- a magnified view ---------------------------------------------------

    void zoomedTraceLandsOnTheMagnifiedScale()
    {
        // Zoom 4 about (10, -5) mm: a 300 px square shows 50 mm either side of
        // that point, 3 px per mm.
        const QRect r(150, 50, 300, 300);
        const Field f(r);
        QCOMPARE(f.S, 300);
        // The view holds the zoom and the centre in millimetres.
        const TStatoView view{4, 10, -5};
        // This gives 150·4/200 = 3 px per millimetre from the view centre: (12, −5) maps to cx + 6
        // and (30, −5) to cx + 60.
        auto at = [&](double mmX, double mmY) {
            return QPoint(f.cx + rnd(150.0 * 4 * (mmX - 10) / 200),
                          f.cy - rnd(150.0 * 4 * (mmY + 5) / 200));
        };
        TZazoList z;
        z.SetColor(kTrace);
        // (12, -5) to (30, -5) mm: 54 px along the centre row from cx + 6;
        // then far out to the right and back: cut at the square's edge.
        fill(z, {QPoint(12000, -5000), QPoint(30000, -5000), QPoint(30000, 0), QPoint(400000, 0),
                 QPoint(30000, 3000)});
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(kBg);
        QPainter p(&img);
        // Draw takes the view as an extra argument; render passes none and so draws the whole
        // field.
        z.Draw(&p, r, -1, false, false, false, nullptr, view);
        p.end();
        QCOMPARE(at(12, -5), QPoint(f.cx + 6, f.cy));
        QCOMPARE(at(30, -5), QPoint(f.cx + 60, f.cy));
        for (int x = f.cx + 6; x <= f.cx + 60; ++x)
            QCOMPARE(img.pixelColor(x, f.cy), kTrace);
        QCOMPARE(img.pixelColor(at(30, 0)), kTrace);
        // The segment out to 400 mm is cut at the square's last column.
        QCOMPARE(boundsOf(img, kTrace, img.rect()).right(), f.right - 1);
        // Nothing of the trace outside the square.
        QCOMPARE(countColour(img, kTrace), countColour(img.copy(f.left, f.top, f.S, f.S), kTrace));
        // The whole field draws the same samples at a quarter of the scale and
        // lets the far one run out of the square, as it always has.
        const QImage whole = render(z, r, -1, false, false, false);
        // The whole field maps (30, −5) mm to cx + 22, since 22.5 rounds to even, and to 4 px
        // below cy.
        QCOMPARE(whole.pixelColor(f.map(30000, -5000)), kTrace);
        QVERIFY(boundsOf(whole, kTrace, whole.rect()).right() > f.right);
    }

    void zoomedGridIsInWholeMillimetres()
    {
        // Zoom 4 about the centre: 50 mm either side in a 300 px square, so a
        // 10 mm cell is 30 px.
        const QRect r(150, 50, 300, 300);
        const Field f(r);
        TZazoList z;
        z.SetFootLength(270);
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(kBg);
        QPainter p(&img);
        p.setFont(testFont());
        z.Draw(&p, r, -1, false, false, true, nullptr, TStatoView{4, 0, 0});
        p.end();
        // A row near the bottom, clear of the feet outline's edges.
        const int y = f.bottom - 2;
        for (int k = -4; k <= 4; ++k) {
            // With 10 mm cells, k from −4 to 4 covers ±40 mm, inside the 50 mm shown; the line
            // through the view centre is the black axis.
            const int x = f.cx + rnd(k * 30.0);
            const QColor want = k == 0 ? QColor(Qt::black) : kShadow;
            QVERIFY2(img.pixelColor(x, y) == want, qPrintable(QString::number(k)));
        }
        // The scale is printed in the corner; the whole field has no such box.
        QCOMPARE(img.pixelColor(f.left + 2, f.top + 2), QColor(Qt::white));
        // More than 20 black pixels in the corner strip show that text was drawn there.
        QVERIFY(countColour(img.copy(f.left, f.top, 120, 16), Qt::black) > 20);
    }

    void mouseToMeasureInAZoomedView()
    {
        TZazoList z;
        const QRect r(20, 10, 400, 300);
        const Field f(r);
        const TStatoView view{4, 10, -5};
        // Half the square (150 px) is 50 mm at zoom 4.
        TZazoData d = z.MouseToMeasure(f.cx, f.cy, r, view);
        QCOMPARE(d.FX, 10000);
        QCOMPARE(d.FY, -5000);
        // 75 px is 25 mm at this zoom, so the reading is 25 mm above −5 mm.
        d = z.MouseToMeasure(f.right, f.cy - 75, r, view);
        QCOMPARE(d.FX, 60000);
        QCOMPARE(d.FY, 20000);
    }

    // --- the trace cache ---------------------------------------------------

    void cacheEqualsDrawingEverySegment_data()
    {
        QTest::addColumn<TStatoView>("view");
        QTest::newRow("whole field") << TStatoView();
        // Magnified: much of the trace runs out of the square.
        QTest::newRow("magnified") << TStatoView{3, 20, -15};
    }
    // Over forty rounds the live seance grows and its reading moves. Each cached image must equal
    // a direct Draw, and after the first build the cache only appends.
    void cacheEqualsDrawingEverySegment()
    {
        QFETCH(TStatoView, view);
        QRandomGenerator rng(11);
        TZazoList live, a, b;
        live.SetFootLength(260);
        live.SetStandFeet(sftEuro);
        a.SetColor(QColor(255, 0, 0));
        b.SetColor(QColor(0, 128, 0));
        b.SetEnabled(false);
        // x and y are shared, so a, b and live form one continuous walk.
        qint32 x = 0, y = -20000;
        auto step = [&](TZazoList& s, int n) {
            for (int i = 0; i < n; ++i) {
                // Small steps stay on a pixel; now and then a jump.
                const int jump = rng.bounded(20) == 0 ? 8000 : 400;
                // Each step is uniform in [−jump, jump], and positions are clamped to ±150 mm.
                x = qBound(-150000, x + int(rng.bounded(2 * jump + 1)) - jump, 150000);
                y = qBound(-150000, y + int(rng.bounded(2 * jump + 1)) - jump, 150000);
                // The stamp advances with the sample count, so stamps never repeat within a
                // seance.
                s.AddStamped(70000, x, y, 45000.0 + s.Count() / MSecsPerDay);
            }
        };
        step(a, 300);
        step(b, 300);
        const QList<TZazoList*> list{&a, &b};
        const QSize size(300, 260);
        const QRect r(45, 26, 210, 208); // the view's shrunk rectangle
        TTraceCache cache;
        for (int round = 0; round < 40; ++round) {
            step(live, int(rng.bounded(60)));
            // The live reading sits 3 mm right of and 2 mm below the last sample. It moves every
            // round, changing the marker and labels without a rebuild.
            live.Add(71000, x + 3000, y - 2000, true);
            QImage naive(size, QImage::Format_RGB32), cached(size, QImage::Format_RGB32);
            naive.fill(kBg);
            QPainter n(&naive);
            n.setFont(testFont());
            live.Draw(&n, r, -1, true, true, true, &list, view);
            n.end();
            QPainter c(&cached);
            c.setFont(testFont());
            cache.Paint(&c, size, kBg, live, r, -1, true, true, true, &list, view);
            c.end();
            QCOMPARE(cached, naive);
            // The cache must cover every sample drawn so far.
            QCOMPARE(cache.CachedIndex(), live.Count() - 1);
        }
        QCOMPARE(cache.Rebuilds(), 1); // only the new segments were added
    }

    void cacheFollowsChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("overlay unticked") << 0;
        QTest::newRow("line A") << 1;
        QTest::newRow("cleared and recorded again") << 2;
        QTest::newRow("sample deleted") << 3;
        QTest::newRow("replay went back") << 4;
        QTest::newRow("seance colour") << 5;
        QTest::newRow("foot length setting") << 6;
        QTest::newRow("half-field") << 7;
        QTest::newRow("system colour") << 8;
        QTest::newRow("rectangle") << 9;
        QTest::newRow("placement") << 10;
        QTest::newRow("replay forward") << 11;
        QTest::newRow("zoomed") << 12;
        QTest::newRow("zoomed font") << 13;
    }
    // After a first paint, each change must give the same image as drawing directly, at the cost
    // of exactly one rebuild. Moving replay forward from 150 to 190 extends the cache without one.
    void cacheFollowsChanges()
    {
        QFETCH(int, change);
        // Case 8 changes the application palette, so the original is saved and restored at the
        // end.
        const QPalette savedPalette = QGuiApplication::palette();
        TZazoList live, other;
        live.SetFootLength(250);
        other.SetColor(QColor(255, 0, 0));
        QList<QPoint> pts, otherPts;
        for (int i = 0; i < 200; ++i) {
            pts << QPoint(int(40000 * std::sin(i * 0.1)), int(-30000 + 40000 * std::cos(i * 0.13)));
            otherPts << QPoint(i * 300 - 30000, i * 200 - 20000);
        }
        fill(live, pts);
        fill(other, otherPts);
        const QList<TZazoList*> list{&other};
        const QSize size(320, 300);
        QRect r(48, 30, 224, 240);
        int index = -1;
        TStatoView view;
        QFont font = testFont();
        // The font only shows in the magnified view's scale box, so case 13 starts magnified for
        // the change to matter.
        if (change == 13)
            view = TStatoView{2, 0, 0};
        TTraceCache cache;
        auto compare = [&]() {
            QImage naive(size, QImage::Format_ARGB32_Premultiplied);
            QImage cached(size, QImage::Format_ARGB32_Premultiplied);
            naive.fill(kBg);
            QPainter n(&naive);
            n.setFont(font);
            live.Draw(&n, r, index, true, true, true, &list, view);
            n.end();
            QPainter c(&cached);
            c.setFont(font);
            cache.Paint(&c, size, kBg, live, r, index, true, true, true, &list, view);
            c.end();
            return naive == cached;
        };
        // The replay cases start at 150 so they can go back to 100 or forward to 190.
        if (change == 4 || change == 11)
            index = 150;
        QVERIFY(compare());
        const int before = cache.Rebuilds();
        switch (change) {
        case 0:
            other.SetEnabled(false);
            break;
        case 1:
            LineA = 40;
            break;
        case 2:
            live.Clear();
            // Clearing then refilling with otherPts twice leaves 400 samples.
            fill(live, otherPts + otherPts);
            break;
        case 3:
            live.Delete(0);
            break;
        case 4:
            index = 100;
            break;
        case 5:
            live.SetColor(QColor(0, 0, 128));
            break;
        case 6:
            CountFootLength = false;
            break;
        case 7:
            HalfFieldX = HalfFieldY = 150;
            break;
        case 8: {
            QPalette pal = savedPalette;
            pal.setColor(QPalette::Dark, QColor(90, 90, 90));
            QGuiApplication::setPalette(pal);
            break;
        }
        case 9:
            r.translate(3, 0);
            break;
        case 10:
            live.SetStandFeet(sftEuro);
            break;
        case 11:
            index = 190;
            break;
        case 12:
            view = TStatoView{2.5, -10, 5};
            break;
        case 13: // the cell size printed in the corner
            font.setPixelSize(16);
            break;
        }
        QVERIFY(compare());
        QCOMPARE(cache.Rebuilds(), before + (change == 11 ? 0 : 1));
        // Restoring the palette keeps kShadow for the tests that follow.
        QGuiApplication::setPalette(savedPalette);
    }

    // On a painter translated by (7, 5), Paint must produce what Draw does while never building
    // the cache, so Rebuilds stays 0.
    void cacheOnATransformedCanvasDrawsEverything()
    {
        TZazoList live;
        fill(live, {QPoint(0, 0), QPoint(30000, 10000), QPoint(-5000, 20000)});
        const QSize size(200, 200);
        const QRect r(30, 20, 140, 160);
        QImage naive(size, QImage::Format_RGB32), cached(size, QImage::Format_RGB32);
        naive.fill(Qt::white);
        // Both images start white, so equality requires Paint to fill kBg over the same translated
        // area as the fillRect below.
        cached.fill(Qt::white);
        QPainter n(&naive);
        n.translate(7, 5);
        n.fillRect(QRect(QPoint(0, 0), size), kBg);
        live.Draw(&n, r, -1, true, true, true, nullptr);
        n.end();
        TTraceCache cache;
        QPainter c(&cached);
        c.translate(7, 5);
        cache.Paint(&c, size, kBg, live, r, -1, true, true, true, nullptr);
        c.end();
        QCOMPARE(cached, naive);
        QCOMPARE(cache.Rebuilds(), 0);
    }
};

// Runs every slot under an application object, which the palette calls in initTestCase and
// cacheFollowsChanges need.
QTEST_MAIN(TestZazoListDraw)
#include "tst_zazolist_draw.moc"
