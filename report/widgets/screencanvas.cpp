#include "report/widgets/screencanvas.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <climits>

namespace kelvor {

namespace {

bool IsHairline(const QPen& APen)
{
    return APen.style() != Qt::NoPen && APen.isCosmetic() && APen.widthF() <= 1;
}

// Passes every drawing operation on to the target painter. A hairline covers
// the pixel to the right of and below its coordinates (as the raster engine
// draws it on screen), so its one-pixel-wide replacement runs half a pixel
// further on; fills stay where they are.
class TForwardEngine : public QPaintEngine {
public:
    explicit TForwardEngine(QPainter* ATarget) : QPaintEngine(AllFeatures), FTarget(ATarget) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& AState) override
    {
        const DirtyFlags f = AState.state();
        if (f & DirtyTransform)
            FTarget->setTransform(AState.transform());
        if (f & DirtyPen) {
            QPen pen = AState.pen();
            FHairline = IsHairline(pen);
            if (FHairline) {
                pen.setCosmetic(false);
                pen.setWidthF(1);
            }
            FTarget->setPen(pen);
        }
        if (f & DirtyBrush)
            FTarget->setBrush(AState.brush());
        if (f & DirtyBrushOrigin)
            FTarget->setBrushOrigin(AState.brushOrigin());
        if (f & DirtyBackground)
            FTarget->setBackground(AState.backgroundBrush());
        if (f & DirtyBackgroundMode)
            FTarget->setBackgroundMode(AState.backgroundMode());
        if (f & DirtyFont)
            FTarget->setFont(AState.font());
        if (f & DirtyHints) {
            FTarget->setRenderHints(FTarget->renderHints(), false);
            FTarget->setRenderHints(AState.renderHints());
        }
        if (f & DirtyCompositionMode)
            FTarget->setCompositionMode(AState.compositionMode());
        if (f & DirtyOpacity)
            FTarget->setOpacity(AState.opacity());
        if (f & DirtyClipPath)
            FTarget->setClipPath(AState.clipPath(), AState.clipOperation());
        if (f & DirtyClipRegion)
            FTarget->setClipRegion(AState.clipRegion(), AState.clipOperation());
        if (f & DirtyClipEnabled)
            FTarget->setClipping(AState.isClipEnabled());
    }

    void drawRects(const QRectF* ARects, int ACount) override
    {
        for (int i = 0; i < ACount; ++i)
            Shape([&] { FTarget->drawRect(ARects[i]); },
                  // A stroked rectangle's frame lies on its last row and column.
                  [&] { FTarget->drawRect(ARects[i].adjusted(0, 0, 1, 1)); });
    }
    void drawRects(const QRect* ARects, int ACount) override
    {
        for (int i = 0; i < ACount; ++i) {
            const QRectF r(ARects[i]);
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLineF* ALines, int ACount) override
    {
        Stroke([&] { FTarget->drawLines(ALines, ACount); });
    }
    void drawLines(const QLine* ALines, int ACount) override
    {
        Stroke([&] { FTarget->drawLines(ALines, ACount); });
    }
    void drawEllipse(const QRectF& ARect) override
    {
        Shape([&] { FTarget->drawEllipse(ARect); },
              [&] { FTarget->drawEllipse(ARect.adjusted(0, 0, 1, 1)); });
    }
    void drawEllipse(const QRect& ARect) override { drawEllipse(QRectF(ARect)); }
    void drawPath(const QPainterPath& APath) override
    {
        Shape([&] { FTarget->drawPath(APath); }, [&] { FTarget->drawPath(APath); });
    }
    void drawPoints(const QPointF* APoints, int ACount) override
    {
        Stroke([&] { FTarget->drawPoints(APoints, ACount); });
    }
    void drawPoints(const QPoint* APoints, int ACount) override
    {
        Stroke([&] { FTarget->drawPoints(APoints, ACount); });
    }
    void drawPolygon(const QPointF* APoints, int ACount, PolygonDrawMode AMode) override
    {
        if (AMode == PolylineMode) {
            Stroke([&] { FTarget->drawPolyline(APoints, ACount); });
            return;
        }
        const Qt::FillRule rule = AMode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        Shape([&] { FTarget->drawPolygon(APoints, ACount, rule); },
              [&] { FTarget->drawPolygon(APoints, ACount, rule); });
    }
    void drawPolygon(const QPoint* APoints, int ACount, PolygonDrawMode AMode) override
    {
        QPolygonF poly;
        poly.reserve(ACount);
        for (int i = 0; i < ACount; ++i)
            poly << QPointF(APoints[i]);
        drawPolygon(poly.constData(), ACount, AMode);
    }
    void drawPixmap(const QRectF& ARect, const QPixmap& APixmap, const QRectF& ASource) override
    {
        FTarget->drawPixmap(ARect, APixmap, ASource);
    }
    void drawTiledPixmap(const QRectF& ARect, const QPixmap& APixmap,
                         const QPointF& AOffset) override
    {
        FTarget->drawTiledPixmap(ARect, APixmap, AOffset);
    }
    void drawImage(const QRectF& ARect, const QImage& AImage, const QRectF& ASource,
                   Qt::ImageConversionFlags AFlags) override
    {
        FTarget->drawImage(ARect, AImage, ASource, AFlags);
    }
    void drawTextItem(const QPointF& APoint, const QTextItem& AItem) override
    {
        FTarget->drawTextItem(APoint, AItem);
    }

private:
    // Lines and points: moved by half a pixel when they are hairlines.
    template <typename F> void Stroke(F&& ADraw)
    {
        if (!FHairline) {
            ADraw();
            return;
        }
        FTarget->save();
        FTarget->translate(0.5, 0.5);
        ADraw();
        FTarget->restore();
    }
    // Filled shapes: with a hairline frame, the inside is filled where it is
    // and the frame drawn apart. AFill draws the inside with no pen.
    template <typename D, typename F> void Shape(D&& ADraw, F&& AFill)
    {
        if (!FHairline) {
            ADraw();
            return;
        }
        FTarget->save();
        if (FTarget->brush().style() != Qt::NoBrush) {
            FTarget->setPen(Qt::NoPen);
            AFill();
            FTarget->restore();
            FTarget->save();
        }
        FTarget->setBrush(Qt::NoBrush);
        FTarget->translate(0.5, 0.5);
        ADraw();
        FTarget->restore();
    }

    QPainter* FTarget;
    bool FHairline = false;
};

class TForwardDevice : public QPaintDevice {
public:
    TForwardDevice(QPainter* ATarget, QSize ASize) : FEngine(ATarget), FSize(ASize) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }

protected:
    int metric(PaintDeviceMetric AMetric) const override
    {
        switch (AMetric) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmWidthMM:
            return qRound(FSize.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(FSize.height() * 25.4 / 96);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(AMetric);
    }

private:
    mutable TForwardEngine FEngine;
    QSize FSize;
};

} // namespace

void PaintScreenDrawing(QPainter* ATarget, QSize ASize,
                        const std::function<void(QPainter*)>& APaint)
{
    ATarget->save();
    const QTransform base = ATarget->transform();
    {
        TForwardDevice device(ATarget, ASize);
        QPainter p(&device);
        p.setTransform(base);
        APaint(&p);
    }
    ATarget->restore();
}

} // namespace kelvor
