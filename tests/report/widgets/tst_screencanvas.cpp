// Screen drawings at print resolution: every pixel of the screen drawing
// becomes a block of four by four, hairlines included.
#include "base/draw.h"
#include "core/settings.h"
#include "core/zazolist.h"
#include "report/widgets/screencanvas.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>

using namespace kelvor;

namespace {

using TDrawing = std::function<void(QPainter*)>;

constexpr int Scale = 4;

QImage Screen(QSize ASize, const TDrawing& ADraw)
{
    QImage img(ASize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ADraw(&p);
    return img;
}

QImage Print(QSize ASize, const TDrawing& ADraw)
{
    QImage img(ASize * Scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(Scale);
    img.fill(Qt::white);
    QPainter p(&img);
    PaintScreenDrawing(&p, ASize, ADraw);
    return img;
}

// Pixels of the print that differ from the screen pixel they enlarge.
int Mismatches(const QImage& AScreen, const QImage& APrint)
{
    int n = 0;
    for (int y = 0; y < APrint.height(); ++y)
        for (int x = 0; x < APrint.width(); ++x)
            n += APrint.pixel(x, y) != AScreen.pixel(x / Scale, y / Scale);
    return n;
}

} // namespace

class TestScreenCanvas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ResetMeasurementSettings(); }

    void blocksOfFour_data()
    {
        QTest::addColumn<TDrawing>("drawing");
        QTest::newRow("hairlines") << TDrawing([](QPainter* p) {
            p->setPen(CanvasPen(Qt::blue));
            CanvasLine(p, QPoint(3, 5), QPoint(30, 5));
            CanvasLine(p, QPoint(30, 8), QPoint(3, 8));
            CanvasLine(p, QPoint(7, 2), QPoint(7, 35));
            CanvasLine(p, QPoint(0, 0), QPoint(0, 39));
            CanvasLine(p, QPoint(39, 39), QPoint(39, 0));
        });
        QTest::newRow("framed rectangle") << TDrawing([](QPainter* p) {
            p->setPen(CanvasPen(Qt::black));
            p->setBrush(QColor(230, 242, 230));
            CanvasRectangle(p, 4, 6, 31, 27);
        });
        QTest::newRow("filled rectangle") << TDrawing([](QPainter* p) {
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::red);
            CanvasRectangle(p, 4, 6, 31, 27);
        });
        QTest::newRow("polygon") << TDrawing([](QPainter* p) {
            p->setPen(CanvasPen(Qt::darkGray));
            p->setBrush(Qt::green);
            const QPoint pts[4] = {{5, 30}, {5, 5}, {33, 5}, {33, 30}};
            CanvasPolygon(p, pts, 4);
        });
        QTest::newRow("wide line") << TDrawing([](QPainter* p) {
            p->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
            p->drawLine(10, 4, 10, 36);
        });
    }
    void blocksOfFour()
    {
        QFETCH(TDrawing, drawing);
        const QSize size(40, 40);
        const QImage screen = Screen(size, drawing);
        QVERIFY(screen != Screen(size, [](QPainter*) {}));
        QCOMPARE(Mismatches(screen, Print(size, drawing)), 0);
    }

    // The measuring field of the American placement is all straight lines:
    // the print is the screen drawing enlarged.
    void statokinesiogramField()
    {
        TZazoList seance;
        const TDrawing field = [&seance](QPainter* p) {
            seance.Draw(p, QRect(0, 0, 200, 200), -1, false, false, true, nullptr);
        };
        const QImage screen = Screen(QSize(200, 200), field);
        QCOMPARE(Mismatches(screen, Print(QSize(200, 200), field)), 0);
    }
};

QTEST_MAIN(TestScreenCanvas)
#include "tst_screencanvas.moc"
