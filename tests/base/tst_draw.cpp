// Drawing helpers: rectangle arithmetic, colour shading with its rounding,
// system colours, canvas state, bitmaps, text placement and gradient bands.
#include "base/draw.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTest>

using namespace kelvor;

namespace {

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Smallest rectangle holding every pixel that is not white.
QRect inkBounds(const QImage& img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xffffffffu)
                r |= QRect(x, y, 1, 1);
    return r;
}

QFont testFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

} // namespace

class TestDraw : public QObject {
    Q_OBJECT

private slots:
    void rectangles_data()
    {
        QTest::addColumn<QRect>("r");
        QTest::addColumn<QPoint>("center");
        QTest::addColumn<QRect>("square");
        QTest::addColumn<QRect>("centered");
        // centered = CenterRect(r, SquareRect(r))
        QTest::newRow("400x300") << QRect(0, 0, 400, 300) << QPoint(200, 150)
                                 << QRect(50, 0, 300, 300) << QRect(50, 0, 300, 300);
        // The odd difference leaves the square one pixel wider: 301 x 300.
        QTest::newRow("401x300") << QRect(0, 0, 401, 300) << QPoint(200, 150)
                                 << QRect(50, 0, 301, 300) << QRect(50, 0, 301, 300);
        QTest::newRow("300x401 offset") << QRect(10, 20, 300, 401) << QPoint(160, 220)
                                        << QRect(10, 70, 300, 301) << QRect(10, 70, 300, 301);
        QTest::newRow("square") << QRect(5, 5, 7, 7) << QPoint(8, 8) << QRect(5, 5, 7, 7)
                                << QRect(5, 5, 7, 7);
        // Centres cut towards zero: -3.5 -> -3, -5.5 -> -5.
        QTest::newRow("negative") << QRect(-5, -7, 3, 3) << QPoint(-3, -5) << QRect(-5, -7, 3, 3)
                                  << QRect(-4, -6, 3, 3);
        QTest::newRow("flat") << QRect(0, 0, 10, 0) << QPoint(5, 0) << QRect(5, 0, 0, 0)
                              << QRect(5, 0, 0, 0);
    }
    void rectangles()
    {
        QFETCH(QRect, r);
        QFETCH(QPoint, center);
        QFETCH(QRect, square);
        QFETCH(QRect, centered);
        QCOMPARE(WidthOfRect(r), r.width());
        QCOMPARE(HeightOfRect(r), r.height());
        QCOMPARE(RectCenter(r), center);
        QCOMPARE(SquareRect(r), square);
        QCOMPARE(CenterRect(r, SquareRect(r)), centered);
    }

    void centerRectTakesOnlyTheSize()
    {
        // B's position does not matter; odd sizes put the extra pixel right and below.
        QCOMPARE(CenterRect(QRect(0, 0, 100, 50), QRect(-300, 77, 11, 5)), QRect(45, 23, 11, 5));
    }

    void mulDivRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("expected");
        QTest::newRow("76.5") << 255 << 30 << 100 << 77;
        QTest::newRow("-76.5") << -255 << 30 << 100 << -77;
        QTest::newRow("-76.5 by divisor") << 255 << 30 << -100 << -77;
        QTest::newRow("2.5") << 5 << 1 << 2 << 3;
        QTest::newRow("3.5") << 7 << 1 << 2 << 4;
        QTest::newRow("0.33") << 1 << 1 << 3 << 0;
        QTest::newRow("0.67") << 2 << 1 << 3 << 1;
        QTest::newRow("no overflow") << 2000000000 << 3 << 4 << 1500000000;
        QTest::newRow("zero divisor") << 5 << 5 << 0 << 0;
    }
    void mulDivRoundsHalvesAwayFromZero()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(a, b, c), expected);
    }

    void shading_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("lighten");
        QTest::addColumn<QColor>("expected");
        // The colours of the statokinesiogram.
        QTest::newRow("outline") << QColor(0, 128, 0) << 90 << true << QColor(230, 242, 230);
        QTest::newRow("arrow") << QColor(0, 0, 128) << 60 << true << QColor(153, 153, 204);
        QTest::newRow("marker") << QColor(0, 0, 255) << 30 << true << QColor(77, 77, 255);
        QTest::newRow("line A") << QColor(0, 128, 0) << 20 << false << QColor(0, 102, 0);
        // Halfway to white: 128 + 63.5 goes up to 192.
        QTest::newRow("halfway") << QColor(0, 128, 0) << 50 << true << QColor(128, 192, 128);
        QTest::newRow("to white") << QColor(10, 20, 30) << 100 << true << QColor(255, 255, 255);
        QTest::newRow("to black") << QColor(10, 20, 30) << 100 << false << QColor(0, 0, 0);
        QTest::newRow("lighten 0") << QColor(10, 20, 30) << 0 << true << QColor(10, 20, 30);
        QTest::newRow("darken 0") << QColor(10, 20, 30) << 0 << false << QColor(10, 20, 30);
        QTest::newRow("darken 50") << QColor(255, 101, 3) << 50 << false << QColor(127, 50, 1);
        // Out-of-range percentages stay within the colour range.
        QTest::newRow("beyond white") << QColor(10, 20, 30) << 150 << true << QColor(255, 255, 255);
        QTest::newRow("negative") << QColor(10, 20, 30) << -50 << false << QColor(15, 30, 45);
    }
    void shading()
    {
        QFETCH(QColor, colour);
        QFETCH(int, percent);
        QFETCH(bool, lighten);
        QFETCH(QColor, expected);
        const QColor got = lighten ? LightenColor(colour, percent) : DarkenColor(colour, percent);
        QCOMPARE(got, expected);
    }

    void systemColoursFollowTheApplicationPalette()
    {
        const QPalette saved = QGuiApplication::palette();
        QPalette pal = saved;
        pal.setColor(QPalette::Dark, QColor(100, 110, 120));
        pal.setColor(QPalette::Button, QColor(1, 2, 3));
        pal.setColor(QPalette::Base, QColor(4, 5, 6));
        pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
        QGuiApplication::setPalette(pal);
        QCOMPARE(SystemColor(scBtnShadow), QColor(100, 110, 120));
        QCOMPARE(SystemColor(scBtnFace), QColor(1, 2, 3));
        QCOMPARE(SystemColor(scWindow), QColor(4, 5, 6));
        QCOMPARE(SystemColor(scHighlight), QColor(7, 8, 9));
        // Shading works on the resolved value.
        QCOMPARE(LightenColor(SystemColor(scBtnShadow), 50), QColor(178, 183, 188));
        QGuiApplication::setPalette(saved);
    }

    void canvasStateRoundTrip()
    {
        QImage img = blank(4, 4);
        QPainter p(&img);
        QFont bold = testFont();
        bold.setBold(true);
        p.setBrush(QColor(1, 2, 3));
        p.setPen(QPen(QColor(4, 5, 6), 3));
        p.setFont(bold);
        const TCanvasState s = SaveCanvasState(&p);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::red);
        p.setFont(testFont());
        RestoreCanvasState(&p, s);
        QCOMPARE(p.brush().color(), QColor(1, 2, 3));
        QCOMPARE(p.pen().color(), QColor(4, 5, 6));
        QCOMPARE(p.pen().width(), 3);
        QVERIFY(p.font().bold());
    }

    void canvasShapesLeaveOutTheirLastPixel()
    {
        QImage img = blank(20, 12);
        QPainter p(&img);
        p.setPen(CanvasPen(Qt::black));
        p.setBrush(QColor(255, 0, 0));
        CanvasRectangle(&p, 2, 2, 8, 6); // frame 2..7 x 2..5
        CanvasLine(&p, QPoint(10, 1), QPoint(15, 1));
        CanvasLine(&p, QPoint(10, 5), QPoint(10, 5)); // no length: nothing
        p.end();
        QCOMPARE(img.pixelColor(2, 2), QColor(Qt::black));
        QCOMPARE(img.pixelColor(7, 5), QColor(Qt::black));
        QCOMPARE(img.pixelColor(8, 5), QColor(Qt::white));
        QCOMPARE(img.pixelColor(7, 6), QColor(Qt::white));
        QCOMPARE(img.pixelColor(4, 3), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(14, 1), QColor(Qt::black));
        QCOMPARE(img.pixelColor(15, 1), QColor(Qt::white));
        QCOMPARE(img.pixelColor(10, 5), QColor(Qt::white));
    }

    void canvasLinesInEveryDirection_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("endSet");
        QTest::newRow("right") << QPoint(2, 5) << QPoint(9, 5) << 7 << false;
        QTest::newRow("left") << QPoint(9, 5) << QPoint(2, 5) << 7 << false;
        QTest::newRow("down") << QPoint(4, 1) << QPoint(4, 9) << 8 << false;
        QTest::newRow("up") << QPoint(4, 9) << QPoint(4, 1) << 8 << false;
        QTest::newRow("one pixel") << QPoint(4, 9) << QPoint(5, 9) << 1 << false;
        // Slanted lines keep both ends, whichever way they run.
        QTest::newRow("slanted down") << QPoint(1, 1) << QPoint(8, 4) << 8 << true;
        QTest::newRow("slanted up") << QPoint(8, 4) << QPoint(1, 1) << 8 << true;
    }
    void canvasLinesInEveryDirection()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(int, pixels);
        QFETCH(bool, endSet);
        QImage img = blank(12, 12);
        QPainter p(&img);
        p.setPen(CanvasPen(Qt::black));
        CanvasLine(&p, a, b);
        p.end();
        int n = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                n += img.pixel(x, y) != 0xffffffffu;
        QCOMPARE(n, pixels);
        QCOMPARE(img.pixelColor(a), QColor(Qt::black));
        QCOMPARE(img.pixelColor(b), endSet ? QColor(Qt::black) : QColor(Qt::white));
    }

    void canvasPolygonReachesItsVertices()
    {
        QImage img = blank(30, 12);
        QPainter p(&img);
        p.setPen(CanvasPen(Qt::black));
        p.setBrush(QColor(255, 0, 0));
        const QPoint arrow[3] = {QPoint(5, 2), QPoint(20, 5), QPoint(5, 8)};
        CanvasPolygon(&p, arrow, 3);
        p.end();
        QCOMPARE(inkBounds(img), QRect(QPoint(5, 2), QPoint(20, 8)));
        QCOMPARE(img.pixelColor(20, 5), QColor(Qt::black));
        QCOMPARE(img.pixelColor(10, 5), QColor(255, 0, 0));
    }

    void createRectBitmap_data()
    {
        QTest::addColumn<QRect>("r");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plain") << QRect(3, 4, 30, 20) << QSize(30, 20);
        QTest::newRow("inverted") << QRect(10, 10, -30, -15) << QSize(30, 15);
        QTest::newRow("empty") << QRect(5, 5, 0, 10) << QSize();
    }
    void createRectBitmap()
    {
        QFETCH(QRect, r);
        QFETCH(QSize, size);
        const QImage img = CreateRectBitmap(r);
        if (!size.isValid()) {
            QVERIFY(img.isNull());
            return;
        }
        QCOMPARE(img.size(), size);
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
    }

    void gradientRefusesNothingToFill()
    {
        QImage img = blank(10, 10);
        QPainter p(&img);
        QVERIFY(!GradientFill(nullptr, QRect(0, 0, 10, 10), Qt::black, false, Qt::white));
        QVERIFY(!GradientFill(&p, QRect(0, 0, 0, 10), Qt::black, false, Qt::white));
        QVERIFY(!GradientFill(&p, QRect(0, 0, 10, -1), Qt::black, false, Qt::white));
        p.end();
        QCOMPARE(inkBounds(img), QRect());
    }

    void gradientBands_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QColor>("from");
        QTest::addColumn<QColor>("to");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<QColor>>("colours");
        const QColor k(0, 0, 0), w(255, 255, 255);
        auto grey = [](int v) { return QColor(v, v, v); };
        // Bands of 1 px; 25.5 per band, halves to even: 25.5 -> 26, 76.5 -> 76, 127.5 -> 128.
        QTest::newRow("narrow") << 10 << k << w << false << QList<int>{0, 1, 3, 5, 9}
                                << QList<QColor>{grey(0), grey(26), grey(76), grey(128), grey(230)};
        // Each component on its own: green falls while red rises.
        QTest::newRow("components")
            << 10 << QColor(0, 255, 0) << QColor(255, 0, 0) << false << QList<int>{1, 3}
            << QList<QColor>{QColor(26, 230, 0), QColor(76, 178, 0)};
        // 256 px: bands of 2 px, 128 bands; the last band ends exactly at the edge.
        QTest::newRow("wide") << 256 << k << w << false << QList<int>{0, 1, 2, 254, 255}
                              << QList<QColor>{grey(0), grey(0), grey(2), grey(253), grey(253)};
        // 257 px: the band after the last full one is cut to 1 px and has the end colour.
        QTest::newRow("cut band") << 257 << k << w << false << QList<int>{255, 256}
                                  << QList<QColor>{grey(253), grey(255)};
        // Mirror: double steps up to the middle band, then back.
        QTest::newRow("mirror even")
            << 10 << k << w << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
            << QList<QColor>{grey(0),   grey(51),  grey(102), grey(153), grey(204),
                             grey(255), grey(204), grey(153), grey(102), grey(51)};
        // Odd band count: the middle band is overdrawn with the end colour.
        QTest::newRow("mirror odd")
            << 9 << k << w << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
            << QList<QColor>{grey(0),   grey(57),  grey(113), grey(170), grey(255),
                             grey(198), grey(142), grey(85),  grey(28)};
    }
    void gradientBands()
    {
        QFETCH(int, width);
        QFETCH(QColor, from);
        QFETCH(QColor, to);
        QFETCH(bool, mirror);
        QFETCH(QList<int>, xs);
        QFETCH(QList<QColor>, colours);
        const int left = 3;
        QImage img = blank(width + 2 * left, 6);
        QPainter p(&img);
        QVERIFY(GradientFill(&p, QRect(left, 1, width, 4), from, mirror, to));
        p.end();
        for (int i = 0; i < xs.size(); ++i) {
            QCOMPARE(img.pixelColor(left + xs[i], 1), colours[i]);
            QCOMPARE(img.pixelColor(left + xs[i], 4), colours[i]); // full height
        }
        // Nothing outside the rectangle.
        QVERIFY(QRect(left, 1, width, 4).contains(inkBounds(img)));
        QCOMPARE(img.pixelColor(left - 1, 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(left + width, 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(left, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(left, 5), QColor(Qt::white));
    }

    // Text placed by layout and alignment: each case must paint exactly what
    // the top layout paints in the rectangle moved down by the expected amount.
    void drawTextInRect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QRect>("r");
        QTest::addColumn<int>("lines"); // lines the text takes in r's width; 0: no move
        QTest::addColumn<int>("divisor");
        const QString shortText = QStringLiteral("Вес");
        // Three words of which two never fit on a line of the wrapped rectangles.
        const QString longText = QStringLiteral("ЦДЦД ЦДЦД ЦДЦД");
        const int narrow = QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("ЦДЦД Ц"));
        QTest::newRow("top") << shortText << int(tlTop) << int(taLeftJustify) << false
                             << QRect(10, 10, 120, 60) << 0 << 1;
        QTest::newRow("centre") << shortText << int(tlCenter) << int(taLeftJustify) << false
                                << QRect(10, 10, 120, 61) << 1 << 2;
        QTest::newRow("bottom") << shortText << int(tlBottom) << int(taRightJustify) << false
                                << QRect(10, 10, 120, 60) << 1 << 1;
        QTest::newRow("centre aligned") << shortText << int(tlCenter) << int(taCenter) << true
                                        << QRect(10, 10, 120, 60) << 1 << 2;
        QTest::newRow("wrapped centre") << longText << int(tlCenter) << int(taLeftJustify) << true
                                        << QRect(10, 10, narrow, 100) << 3 << 2;
        QTest::newRow("wrapped bottom") << longText << int(tlBottom) << int(taCenter) << true
                                        << QRect(10, 10, narrow, 100) << 3 << 1;
        // Too little room: the text is never moved up.
        QTest::newRow("no room") << longText << int(tlBottom) << int(taLeftJustify) << true
                                 << QRect(10, 10, narrow, 20) << 0 << 1;
    }
    void drawTextInRect()
    {
        QFETCH(QString, text);
        QFETCH(int, layout);
        QFETCH(int, alignment);
        QFETCH(bool, wrap);
        QFETCH(QRect, r);
        QFETCH(int, lines);
        QFETCH(int, divisor);

        QImage got = blank(160, 130);
        QPainter p(&got);
        p.setFont(testFont());
        p.setPen(Qt::black);
        p.setBrush(Qt::red);
        DrawTextInRect(&p, r, text, TTextLayout(layout), TAlignment(alignment), wrap);
        // The canvas is given back as it was.
        QCOMPARE(p.brush().color(), QColor(Qt::red));
        QCOMPARE(p.pen().color(), QColor(Qt::black));
        const int lineSpacing = p.fontMetrics().lineSpacing();
        const int height = p.fontMetrics().height();
        p.end();

        const int textHeight = lines == 0 ? 0 : (lines - 1) * lineSpacing + height;
        const int shift = lines == 0 ? 0 : (r.height() - textHeight) / divisor;
        QImage expected = blank(160, 130);
        QPainter e(&expected);
        e.setFont(testFont());
        e.setPen(Qt::black);
        DrawTextInRect(&e, r.adjusted(0, shift, 0, 0), text, tlTop, TAlignment(alignment), wrap);
        e.end();
        QCOMPARE(got, expected);

        const QRect ink = inkBounds(got);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(r.contains(ink), "text is clipped to its rectangle");
        if (lines == 3) // really wrapped onto three lines
            QVERIFY(ink.height() > 2 * lineSpacing);
        if (alignment == taRightJustify)
            QVERIFY(ink.right() >= r.right() - 2);
        if (alignment == taLeftJustify)
            QVERIFY(ink.left() <= r.left() + 2);
        if (alignment == taCenter && lines == 1)
            QVERIFY(qAbs(ink.center().x() - r.center().x()) <= 2);
    }

    void drawTextInRectEmptyText()
    {
        QImage img = blank(50, 50);
        QPainter p(&img);
        p.setFont(testFont());
        DrawTextInRect(&p, QRect(0, 0, 50, 50), QString(), tlCenter, taCenter, true);
        DrawTextInRect(&p, QRect(0, 0, 0, 0), QStringLiteral("x"), tlBottom, taCenter, true);
        p.end();
        QCOMPARE(inkBounds(img), QRect());
    }

    void decimalFormatting_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("minDecimals");
        QTest::addColumn<int>("maxDecimals");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("c"); // in the C locale
        QTest::newRow("grouped") << 1234.5 << 1 << 3 << true << QStringLiteral("1,234.5");
        QTest::newRow("millions") << -1234567.0 << 1 << 3 << true << QStringLiteral("-1,234,567.0");
        QTest::newRow("float digits")
            << double(0.12345f) << 1 << 3 << true << QStringLiteral("0.123");
        QTest::newRow("whole") << 2.0 << 1 << 3 << true << QStringLiteral("2.0");
        // Decimal halves go away from zero even where the binary value lies below.
        QTest::newRow("half up") << 70.05 << 1 << 1 << false << QStringLiteral("70.1");
        QTest::newRow("half down") << -0.15 << 1 << 1 << false << QStringLiteral("-0.2");
        QTest::newRow("carry") << 999.9996 << 1 << 3 << true << QStringLiteral("1,000.0");
        QTest::newRow("tiny negative") << -0.04 << 1 << 1 << false << QStringLiteral("0.0");
        QTest::newRow("zero") << 0.0 << 1 << 3 << true << QStringLiteral("0.0");
        QTest::newRow("small") << 0.0005 << 1 << 3 << true << QStringLiteral("0.001");
        QTest::newRow("ungrouped") << 123456.25 << 1 << 1 << false << QStringLiteral("123456.3");
        QTest::newRow("huge") << 1e20 << 1 << 3 << true
                              << QStringLiteral("100,000,000,000,000,000,000.0");
    }
    void decimalFormatting()
    {
        QFETCH(double, value);
        QFETCH(int, minDecimals);
        QFETCH(int, maxDecimals);
        QFETCH(bool, grouped);
        QFETCH(QString, c);
        QCOMPARE(FormatDecimal(value, minDecimals, maxDecimals, grouped, QLocale::c()), c);
        // A locale with a decimal comma and a no-break space between groups.
        QString ru = c;
        ru.replace(QLatin1Char(','), QChar(0x00a0)).replace(QLatin1Char('.'), QLatin1Char(','));
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        QCOMPARE(FormatDecimal(value, minDecimals, maxDecimals, grouped, russian)
                     .replace(russian.negativeSign(), QStringLiteral("-")),
                 ru);
    }
};

QTEST_MAIN(TestDraw)
#include "tst_draw.moc"
