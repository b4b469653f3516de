#include "core/ellipsedraw.h"

#include "base/draw.h"
#include "core/statodraw.h"
#include "core/zazolist.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

namespace kelvor {

namespace {

qint32 Micrometres(double mm)
{
    // Far outside the field the point only has to stay on its side.
    const double v = std::nearbyint(mm * 1000);
    return static_cast<qint32>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace

QPoint EllipsePoint(const QRect& ARect, const TEllipse& AEllipse, double APhi,
                    const TStatoView& AView)
{
    const stato::TField field = stato::FieldOf(ARect, AView);
    const double c = std::cos(AEllipse.angle), s = std::sin(AEllipse.angle);
    const double u = AEllipse.semiMajor * std::cos(APhi), v = AEllipse.semiMinor * std::sin(APhi);
    return stato::Map(field, Micrometres(AEllipse.centreX + u * c - v * s),
                      Micrometres(AEllipse.centreY + u * s + v * c));
}

void DrawSeanceEllipse(QPainter* ACanvas, const QRect& ARect, const TZazoList& ASeance,
                       const TStatoView& AView)
{
    if (ACanvas && stato::FieldOf(ARect, AView).Valid)
        DrawEllipse(ACanvas, ARect, EllipseOf(ASeance), AView);
}

void DrawEllipse(QPainter* ACanvas, const QRect& ARect, const TEllipse& AEllipse,
                 const TStatoView& AView)
{
    const stato::TField field = stato::FieldOf(ARect, AView);
    if (!ACanvas || !field.Valid || !AEllipse.valid)
        return;
    constexpr int kSteps = 120;
    QPolygon outline;
    outline.reserve(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i)
        outline << EllipsePoint(ARect, AEllipse, 2 * std::numbers::pi * i / kSteps, AView);
    ACanvas->save();
    stato::ClipToField(ACanvas, field);
    ACanvas->setRenderHint(QPainter::Antialiasing, false);
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->setPen(CanvasPen(EllipseColor, 2));
    ACanvas->drawPolyline(outline);
    ACanvas->restore();
}

} // namespace kelvor
