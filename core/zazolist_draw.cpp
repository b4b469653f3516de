// Statokinesiogram: the trace of the centre of pressure over the measuring
// field, and the way back from a canvas point to platform coordinates.
#include "base/draw.h"
#include "core/statodraw.h"
#include "core/zazolist.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <limits>

namespace kelvor {

namespace {

// Nearest integer, halves to even.
inline int Round(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
// Towards zero.
inline int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

// A reading far outside the field still maps to a point on the far side of the
// view; beyond this distance the raster engine's fixed-point arithmetic is not
// to be trusted, and nothing of such a line would be visible anyway.
constexpr double kFarPixels = 1 << 22;
inline int RoundFar(double v)
{
    if (!(v > -kFarPixels))
        return -static_cast<int>(kFarPixels);
    if (v > kFarPixels)
        return static_cast<int>(kFarPixels);
    return Round(v);
}

const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

} // namespace

namespace stato {

TField FieldOf(const QRect& ARect, const TStatoView& AView)
{
    TField f;
    const QRect q = CenterRect(ARect, SquareRect(ARect));
    f.Left = q.x();
    f.Top = q.y();
    f.Right = RectRight(q);
    f.Bottom = RectBottom(q);
    f.S = q.width();
    f.Cell = f.S / 8.0;
    const int c = Round(f.Cell * 4);
    f.Cx = f.Left + c;
    f.Cy = f.Top + c;
    // Half-fields divide every mapping; a non-positive one has no picture.
    f.Valid = f.S > 0 && q.height() > 0 && HalfFieldX > 0 && HalfFieldY > 0;
    f.View = f.Valid ? ClampView(AView) : TStatoView();
    return f;
}

void ClipToField(QPainter* ACanvas, const TField& AField)
{
    if (!AField.View.IsWhole())
        ACanvas->setClipRect(
            QRect(AField.Left, AField.Top, AField.Right - AField.Left, AField.Bottom - AField.Top),
            Qt::IntersectClip);
}

QPoint Map(const TField& AField, qint32 X, qint32 Y)
{
    // With the whole field (zoom 1 about the origin) this is exactly the
    // unmagnified mapping: multiplying by 1 and subtracting 0 round nothing.
    const TStatoView& v = AField.View;
    const double half = AField.S / 2.0 * v.Zoom;
    const int px = RoundFar(half * (X / 1000.0 - v.CentreX) / HalfFieldX) + AField.Cx;
    const int py = AField.Cy - RoundFar(half * (Y / 1000.0 - v.CentreY) / HalfFieldY);
    return QPoint(px, py);
}

int ClampIndex(const TZazoList& ASeance, int AIndex)
{
    return (AIndex < 0 || AIndex >= ASeance.Count()) ? ASeance.Count() - 1 : AIndex;
}

void DrawField(QPainter* ACanvas, const TField& AField, const TZazoList& ASeance)
{
    const TField& f = AField;
    const QColor shadow = SystemColor(scBtnShadow);
    const double S = f.S;
    const double F = ASeance.FootLength() / (2.0 * HalfFieldX) * S;

    ACanvas->setBrush(kWhite);
    ACanvas->setPen(CanvasPen(shadow));
    CanvasRectangle(ACanvas, f.Left, f.Top, f.Right, f.Bottom);

    const int yA = LineA > 0 ? f.Bottom - Trunc(LineA / (2.0 * HalfFieldY) * S)
                             : f.Cy + Round(0.847457627118644 * S / 2);
    const double half = S / 2;
    const int d0 = yA - f.Cy;
    const TStandFeetType sf = ASeance.StandFeet();
    int z, h, t, u;
    if (sf == sftEuro) {
        z = LineA > 0 ? Round(ASeance.FootZero(sftEuro).y() / (2.0 * HalfFieldY) * S)
                      : Round(0.1906779661016949 * half);
        h = Round(0.15360169491525424 * half);
        if (CountFootLength) {
            t = Round(F * 0.2588130463959359) + h;
            u = Round(F * 0.965927262441975) - d0;
        } else {
            t = Round(0.4502118644067797 * half);
            u = Round(0.2669491525423729 * half);
        }
    } else {
        z = LineA > 0 ? Round(ASeance.FootZero(sftUSA).y() / (2.0 * HalfFieldY) * S)
                      : Round(0.625 * half);
        h = Round(0.5 * half);
        if (CountFootLength) {
            t = h;
            u = Round(F) - d0;
        } else {
            t = Round(0.5 * half);
            u = Round(0.5 * half);
        }
    }

    // The outline, zero line and line A are laid out for the whole field and
    // then magnified like the trace; the whole field maps them unchanged.
    const TStatoView& v = f.View;
    const bool whole = v.IsWhole();
    const double shiftX = v.Zoom * v.CentreX * half / HalfFieldX;
    const double shiftY = v.Zoom * v.CentreY * half / HalfFieldY;
    auto zx = [&](int x) { return whole ? x : f.Cx + RoundFar(v.Zoom * (x - f.Cx) - shiftX); };
    auto zy = [&](int y) { return whole ? y : f.Cy + RoundFar(v.Zoom * (y - f.Cy) + shiftY); };
    auto zp = [&](QPoint p) { return QPoint(zx(p.x()), zy(p.y())); };

    ACanvas->save();
    ClipToField(ACanvas, f);
    // Feet outline.
    const QColor outline = LightenColor(kGreen, 90);
    ACanvas->setBrush(outline);
    ACanvas->setPen(CanvasPen(outline));
    const QPoint feet[4] = {zp(QPoint(f.Cx - h, yA)), zp(QPoint(f.Cx - t, f.Cy - u)),
                            zp(QPoint(f.Cx + t, f.Cy - u)), zp(QPoint(f.Cx + h, yA))};
    CanvasPolygon(ACanvas, feet, 4);
    ACanvas->restore();

    // Zero line with its arrowhead beyond the right edge; out of a magnified
    // view it is left out rather than pinned to an edge.
    const int yz = zy(f.Cy + z);
    if (whole || (yz >= f.Top && yz < f.Bottom)) {
        ACanvas->setPen(CanvasPen(kNavy));
        ACanvas->setBrush(LightenColor(kNavy, 60));
        CanvasLine(ACanvas, QPoint(f.Left - 10, yz), QPoint(f.Right + 20, yz));
        const QPoint arrow[3] = {QPoint(f.Right + 20, yz - 3), QPoint(f.Right + 35, yz),
                                 QPoint(f.Right + 20, yz + 3)};
        CanvasPolygon(ACanvas, arrow, 3);
    }

    ACanvas->save();
    ClipToField(ACanvas, f);
    // Outline edges.
    ACanvas->setPen(CanvasPen(shadow, 2));
    CanvasLine(ACanvas, feet[0], feet[1]);
    CanvasLine(ACanvas, feet[3], feet[2]);

    if (whole) {
        // Grid: eight cells across the field.
        ACanvas->setPen(CanvasPen(shadow));
        for (int i = 1; i <= 7; ++i) {
            const int x = f.Left + Round(i * f.Cell);
            CanvasLine(ACanvas, QPoint(x, f.Top), QPoint(x, f.Bottom));
            const int y = f.Top + Round(i * f.Cell);
            CanvasLine(ACanvas, QPoint(f.Left, y), QPoint(f.Right, y));
        }
        // Axes.
        ACanvas->setPen(CanvasPen(kBlack));
        const int ax = f.Left + Round(f.Cell * 4);
        const int ay = f.Top + Round(f.Cell * 4);
        CanvasLine(ACanvas, QPoint(ax, f.Top), QPoint(ax, f.Bottom));
        CanvasLine(ACanvas, QPoint(f.Left, ay), QPoint(f.Right, ay));
    } else {
        // Grid of a magnified view: whole millimetres of the platform, so
        // the cell size printed in the corner is exact.
        const double step = GridStepOf(v);
        const double halfX = HalfFieldX / v.Zoom, halfY = HalfFieldY / v.Zoom;
        auto px = [&](double mm) {
            return f.Cx + RoundFar(half * v.Zoom * (mm - v.CentreX) / HalfFieldX);
        };
        auto py = [&](double mm) {
            return f.Cy - RoundFar(half * v.Zoom * (mm - v.CentreY) / HalfFieldY);
        };
        ACanvas->setPen(CanvasPen(shadow));
        for (double k = std::ceil((v.CentreX - halfX) / step); k * step <= v.CentreX + halfX; ++k)
            CanvasLine(ACanvas, QPoint(px(k * step), f.Top), QPoint(px(k * step), f.Bottom));
        for (double k = std::ceil((v.CentreY - halfY) / step); k * step <= v.CentreY + halfY; ++k)
            CanvasLine(ACanvas, QPoint(f.Left, py(k * step)), QPoint(f.Right, py(k * step)));
        ACanvas->setPen(CanvasPen(kBlack));
        CanvasLine(ACanvas, QPoint(px(0), f.Top), QPoint(px(0), f.Bottom));
        CanvasLine(ACanvas, QPoint(f.Left, py(0)), QPoint(f.Right, py(0)));
    }

    if (LineA > 0) {
        ACanvas->setPen(CanvasPen(DarkenColor(kGreen, 20)));
        CanvasLine(ACanvas, QPoint(f.Left, zy(yA)), QPoint(f.Right, zy(yA)));
        ACanvas->setPen(CanvasPen(kBlack));
    }
    ACanvas->restore();

    if (!whole) {
        // The scale of a magnified view, in its top left corner.
        const QString text = QStringLiteral("клетка ") + FormatDecimal(GridStepOf(v), 0, 3, false) +
                             QStringLiteral(" мм, ") + ZoomText(v);
        const QFontMetrics fm = ACanvas->fontMetrics();
        const QRect box(f.Left + 1, f.Top + 1, fm.horizontalAdvance(text) + 6, fm.height() + 2);
        ACanvas->fillRect(box, kWhite);
        ACanvas->setPen(kBlack);
        ACanvas->drawText(box, Qt::AlignCenter, text);
    }
    ACanvas->setPen(CanvasPen(kBlack));
}

void DrawList(QPainter* ACanvas, const QRect& ARect, const QList<TZazoList*>& AList,
              const TStatoView& AView)
{
    for (const TZazoList* s : AList)
        if (s && s->Enabled())
            s->Draw(ACanvas, ARect, -1, false, false, false, nullptr, AView);
}

void DrawTrace(QPainter* ACanvas, const TField& AField, const TZazoList& ASeance, int AFrom,
               int ATo)
{
    if (AFrom < 0 || ATo <= AFrom || ATo >= ASeance.Count())
        return;
    ACanvas->setPen(CanvasPen(ASeance.Color()));
    QPoint last = Map(AField, ASeance.Items(AFrom)->FX, ASeance.Items(AFrom)->FY);
    // Walk the contiguous runs of samples, skipping those before AFrom.
    std::size_t base = 0;
    const std::size_t from = static_cast<std::size_t>(AFrom) + 1;
    const std::size_t to = static_cast<std::size_t>(ATo);
    ASeance.ForEachRun([&](const TZazoData* run, std::size_t n) {
        const std::size_t runEnd = base + n; // exclusive
        if (runEnd > from && base <= to) {
            const std::size_t i0 = from > base ? from - base : 0;
            const std::size_t i1 = (to < runEnd ? to : runEnd - 1) - base;
            for (std::size_t i = i0; i <= i1; ++i) {
                const QPoint p = Map(AField, run[i].FX, run[i].FY);
                CanvasLine(ACanvas, last, p);
                last = p;
            }
        }
        base = runEnd;
    });
}

void DrawMarker(QPainter* ACanvas, const TField& AField, const TZazoData& AData)
{
    const QPoint p = Map(AField, AData.FX, AData.FY);
    const int px = p.x();
    const int py = p.y();
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->setPen(CanvasPen(LightenColor(kBlue, 30)));
    CanvasEllipse(ACanvas, px - 6, py - 6, px + 7, py + 7);
    CanvasLine(ACanvas, QPoint(px, py - 9), QPoint(px, py + 9));
    CanvasLine(ACanvas, QPoint(px - 9, py), QPoint(px + 9, py));
}

void DrawLabels(QPainter* ACanvas, const TField& AField, const TZazoData& AData,
                const QColor& ATextColor)
{
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->setBackgroundMode(Qt::TransparentMode);
    ACanvas->setPen(ATextColor);
    const QFontMetrics fm = ACanvas->fontMetrics();
    const int h0 = fm.height();
    const int x = AField.Right + 10;
    // Text placed by its top edge, as the labels are laid out.
    auto label = [&](int y, const QString& text) {
        ACanvas->drawText(QPoint(x, y + fm.ascent()), text);
    };
    label(AField.Top, FormatDecimal(AData.FW / 1000.0, 1, 1, false) + QStringLiteral(" кг"));
    label(AField.Cy - h0 / 2,
          FormatDecimal(AData.FX / 1000.0, 1, 1, false) + QStringLiteral(" мм"));
    label(AField.Bottom - h0,
          FormatDecimal(AData.FY / 1000.0, 1, 1, false) + QStringLiteral(" мм"));
}

} // namespace stato

void TZazoList::Draw(QPainter* ACanvas, const QRect& ARect, int AIndex, bool AWithValue,
                     bool AWithCurrData, bool ADrawGrid, const QList<TZazoList*>* AList,
                     const TStatoView& AView) const
{
    if (!ACanvas)
        return;
    const stato::TField field = stato::FieldOf(ARect, AView);
    if (!field.Valid)
        return;
    // The pen on entry stands for the canvas's font colour: the labels use it.
    const QColor textColor = ACanvas->pen().color();
    ACanvas->save();
    ACanvas->setRenderHint(QPainter::Antialiasing, false);

    const int index = stato::ClampIndex(*this, AIndex);
    if (ADrawGrid)
        stato::DrawField(ACanvas, field, *this);
    ACanvas->save();
    stato::ClipToField(ACanvas, field);
    if (AList)
        stato::DrawList(ACanvas, ARect, *AList, field.View);
    stato::DrawTrace(ACanvas, field, *this, 0, index);

    const TZazoData* shown = index >= 0 ? &FList[static_cast<std::size_t>(index)] : nullptr;
    if (AWithCurrData) {
        stato::DrawMarker(ACanvas, field, FCurrData);
        if (!shown)
            shown = &FCurrData;
    }
    ACanvas->restore();
    // Without a sample or the live reading there is nothing to label.
    if (AWithValue && shown)
        stato::DrawLabels(ACanvas, field, *shown, textColor);
    ACanvas->restore();
}

TZazoData TZazoList::MouseToMeasure(int X, int Y, const QRect& ARect, const TStatoView& AView) const
{
    TZazoData result;
    result.FW = 0;
    result.FX = 0;
    result.FY = 0;
    const QRect q = CenterRect(ARect, SquareRect(ARect));
    const int S = q.width();
    if (S <= 0 || HalfFieldX <= 0 || HalfFieldY <= 0)
        return result;
    const int c = Round(S / 8.0 * 4);
    const int cx = q.x() + c;
    const int cy = q.y() + c;
    auto sat = [](double v) {
        if (!(v > -2147483648.0))
            return std::numeric_limits<qint32>::min();
        if (v >= 2147483647.0)
            return std::numeric_limits<qint32>::max();
        return static_cast<qint32>(v);
    };
    const TStatoView view = ClampView(AView);
    if (!view.IsWhole()) {
        const double half = S / 2.0 * view.Zoom;
        result.FX = sat(std::nearbyint((view.CentreX + (X - cx) * HalfFieldX / half) * 1000));
        result.FY = sat(std::nearbyint((view.CentreY - (Y - cy) * HalfFieldY / half) * 1000));
        return result;
    }
    // The products are whole numbers; 64 bits keep them exact for any point.
    const double dx = static_cast<double>(static_cast<qint64>(X - qint64(cx)) * HalfFieldX);
    const double dy = static_cast<double>(static_cast<qint64>(Y - qint64(cy)) * HalfFieldY);
    result.FX = sat(std::nearbyint((2.0 / S) * dx * 1000));
    result.FY = sat(-std::nearbyint((2.0 / S) * dy * 1000));
    return result;
}

} // namespace kelvor
