#include "core/statoview.h"

#include "core/envelope.h"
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

TStatoView FitView(const QList<const TZazoList*>& ASeances)
{
    qint32 minX = std::numeric_limits<qint32>::max(), maxX = std::numeric_limits<qint32>::min();
    qint32 minY = minX, maxY = maxX;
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
            minX = std::min(minX, b.MinX);
            maxX = std::max(maxX, b.MaxX);
            minY = std::min(minY, b.MinY);
            maxY = std::max(maxY, b.MaxY);
        }
        for (int i = static_cast<int>(blocks.Blocks.size() * TEnvelopeBlocks::BlockSize);
             i < s->Count(); ++i) {
            const TZazoData* d = s->Items(i);
            minX = std::min(minX, d->FX);
            maxX = std::max(maxX, d->FX);
            minY = std::min(minY, d->FY);
            maxY = std::max(maxY, d->FY);
        }
    }
    if (!any)
        return TStatoView();
    // Half-extents in mm; the wider of the two sets the zoom, since both axes
    // share one scale.
    const double halfX = (static_cast<double>(maxX) - minX) / 2000.0;
    const double halfY = (static_cast<double>(maxY) - minY) / 2000.0;
    const double need = std::max(halfX / std::max(1, HalfFieldX), halfY / std::max(1, HalfFieldY));
    TStatoView v;
    v.Zoom = need > 0 ? kFitShare / need : MaxStatoZoom;
    v.CentreX = (static_cast<double>(maxX) + minX) / 2000.0;
    v.CentreY = (static_cast<double>(maxY) + minY) / 2000.0;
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

QString ZoomText(const TStatoView& AView)
{
    // Three digits at most (the zoom stops at 64): "×1,25", "×32,1", "×64".
    return QStringLiteral("×") +
           QString::number(AView.Zoom, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace kelvor
