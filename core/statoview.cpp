#include "core/statoview.h"

#include "core/envelope.h"
#include "core/measures.h"
#include "core/settings.h"
#include "core/statodraw.h"
#include "core/zazolist.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvor {

namespace {

// The fitted trace fills this share of the square's half, leaving room for
// the labels of the live marker.
constexpr double kFitShare = 0.8;

double HalfField()
{
    return std::max(1, std::min(HalfFieldX, HalfFieldY));
}

} // namespace

TStatoView ClampView(const TStatoView& AView)
{
    TStatoView v = AView;
    if (!std::isfinite(v.Zoom) || !std::isfinite(v.CentreX) || !std::isfinite(v.CentreY))
        return TStatoView();
    v.Zoom = std::clamp(v.Zoom, 1.0, MaxStatoZoom);
    if (v.Zoom == 1)
        return TStatoView();
    // The square shows HalfField / Zoom either side of the centre.
    const double roomX = std::max(0, HalfFieldX) * (1 - 1 / v.Zoom);
    const double roomY = std::max(0, HalfFieldY) * (1 - 1 / v.Zoom);
    v.CentreX = std::clamp(v.CentreX, -roomX, roomX);
    v.CentreY = std::clamp(v.CentreY, -roomY, roomY);
    return v;
}

TStatoView FitView(const TZazoList& ASeance)
{
    return FitView(QList<const TZazoList*>{&ASeance});
}

TStatoView FitView(const QList<const TZazoList*>& ASeances, const TEllipse* AEllipse)
{
    // Micrometres, as the samples hold them.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = maxX;
    bool any = false;
    for (const TZazoList* s : ASeances) {
        if (!s || s->Count() == 0)
            continue;
        any = true;
        // The seance keeps the extremes per block of samples until they
        // change: a repaint with the fit reads a few thousand blocks, not
        // every sample of a long recording.
        const TEnvelopeBlocks& blocks = s->EnvelopeBlocks();
        for (const TEnvelopeBlocks::TBlock& b : blocks.Blocks) {
            minX = std::min<double>(minX, b.MinX);
            maxX = std::max<double>(maxX, b.MaxX);
            minY = std::min<double>(minY, b.MinY);
            maxY = std::max<double>(maxY, b.MaxY);
        }
        for (int i = static_cast<int>(blocks.Blocks.size() * TEnvelopeBlocks::BlockSize);
             i < s->Count(); ++i) {
            const TZazoData* d = s->Items(i);
            minX = std::min<double>(minX, d->FX);
            maxX = std::max<double>(maxX, d->FX);
            minY = std::min<double>(minY, d->FY);
            maxY = std::max<double>(maxY, d->FY);
        }
    }
    if (any && AEllipse && AEllipse->valid) {
        // The ellipse's bounding box: the extents of its rotated semi-axes.
        const double c = std::cos(AEllipse->angle), s = std::sin(AEllipse->angle);
        const double a = AEllipse->semiMajor, b = AEllipse->semiMinor;
        const double hx = std::hypot(a * c, b * s) * 1000, hy = std::hypot(a * s, b * c) * 1000;
        const double cx = AEllipse->centreX * 1000, cy = AEllipse->centreY * 1000;
        if (std::isfinite(hx) && std::isfinite(hy) && std::isfinite(cx) && std::isfinite(cy)) {
            minX = std::min(minX, cx - hx);
            maxX = std::max(maxX, cx + hx);
            minY = std::min(minY, cy - hy);
            maxY = std::max(maxY, cy + hy);
        }
    }
    if (!any)
        return TStatoView();
    // Half-extents in mm; the wider of the two sets the zoom, since both axes
    // share one scale.
    const double halfX = (maxX - minX) / 2000.0;
    const double halfY = (maxY - minY) / 2000.0;
    const double need = std::max(halfX / std::max(1, HalfFieldX), halfY / std::max(1, HalfFieldY));
    TStatoView v;
    v.Zoom = need > 0 ? kFitShare / need : MaxStatoZoom;
    v.CentreX = (maxX + minX) / 2000.0;
    v.CentreY = (maxY + minY) / 2000.0;
    return ClampView(v);
}

TStatoView ZoomViewAt(const TStatoView& AView, const QRect& ARect, QPoint APoint, double AFactor)
{
    const stato::TField f = stato::FieldOf(ARect, AView);
    if (!f.Valid || !(AFactor > 0))
        return AView;
    TStatoView v = AView;
    v.Zoom = std::clamp(AView.Zoom * AFactor, 1.0, MaxStatoZoom);
    // Millimetres per pixel before and after; the point under APoint stays.
    const double half = f.S / 2.0;
    const double dx = APoint.x() - f.Cx, dy = f.Cy - APoint.y();
    const double mmX = AView.CentreX + dx * HalfFieldX / (half * AView.Zoom);
    const double mmY = AView.CentreY + dy * HalfFieldY / (half * AView.Zoom);
    v.CentreX = mmX - dx * HalfFieldX / (half * v.Zoom);
    v.CentreY = mmY - dy * HalfFieldY / (half * v.Zoom);
    return ClampView(v);
}

double GridStepOf(const TStatoView& AView)
{
    const double target = HalfField() / std::max(1.0, AView.Zoom) / 4;
    double step = std::pow(10.0, std::floor(std::log10(target)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (step * m >= target * 0.75) {
            step *= m;
            break;
        }
    }
    return step;
}

QString ZoomText(const TStatoView& AView, const QLocale& ALocale)
{
    // Three digits at most (the zoom stops at 64): "×1,25", "×32,1", "×64".
    QString digits = QString::number(AView.Zoom, 'g', 3);
    digits.replace(QLatin1Char('.'), ALocale.decimalPoint());
    return QStringLiteral("×") + digits;
}

} // namespace kelvor
