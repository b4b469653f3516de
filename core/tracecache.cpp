#include "core/tracecache.h"

#include "base/draw.h"
#include "core/statodraw.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace kelvor {

bool TTraceCache::SameSample(const TZazoData& a, const TZazoData& b)
{
    return a.FT == b.FT && a.FW == b.FW && a.FX == b.FX && a.FY == b.FY;
}

bool TTraceCache::TSeanceMark::operator==(const TSeanceMark& o) const
{
    return Seance == o.Seance && Color == o.Color && Count == o.Count &&
           SameSample(First, o.First) && SameSample(Last, o.Last);
}

bool TTraceCache::TKey::operator==(const TKey& o) const
{
    return Size == o.Size && Ratio == o.Ratio && Format == o.Format && Background == o.Background &&
           Rect == o.Rect && DrawGrid == o.DrawGrid && HalfFieldX == o.HalfFieldX &&
           HalfFieldY == o.HalfFieldY && LineA == o.LineA && CountFootLength == o.CountFootLength &&
           Shadow == o.Shadow && Seance == o.Seance && Color == o.Color &&
           StandFeet == o.StandFeet && FootLength == o.FootLength && FootZero[0] == o.FootZero[0] &&
           FootZero[1] == o.FootZero[1] && List == o.List && View == o.View && Font == o.Font;
}

TTraceCache::TKey TTraceCache::MakeKey(const QPainter* ACanvas, const QSize& ASize,
                                       const QColor& ABackground, const TZazoList& ASeance,
                                       const QRect& ARect, bool ADrawGrid,
                                       const QList<TZazoList*>* AList, const TStatoView& AView)
{
    TKey k;
    k.Size = ASize;
    QPaintDevice* device = ACanvas->device();
    k.Ratio = device ? device->devicePixelRatio() : 1.0;
    k.Format = QImage::Format_ARGB32_Premultiplied;
    if (device && device->devType() == QInternal::Image) {
        // Draw into the same format as the target, so blending and rounding agree.
        const QImage::Format f = static_cast<const QImage*>(device)->format();
        if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
            k.Format = f;
    }
    k.Background = ABackground.rgba();
    k.Rect = ARect;
    k.DrawGrid = ADrawGrid;
    k.HalfFieldX = HalfFieldX;
    k.HalfFieldY = HalfFieldY;
    k.LineA = LineA;
    k.CountFootLength = CountFootLength;
    k.Shadow = SystemColor(scBtnShadow).rgba();
    k.Seance = &ASeance;
    k.Color = ASeance.Color().rgba();
    k.StandFeet = ASeance.StandFeet();
    k.FootLength = ASeance.FootLength();
    k.FootZero[0] = ASeance.FootZero(sftUSA);
    k.FootZero[1] = ASeance.FootZero(sftEuro);
    if (AList) {
        for (const TZazoList* s : *AList) {
            if (!s || !s->Enabled())
                continue;
            TSeanceMark m;
            m.Seance = s;
            m.Color = s->Color().rgba();
            m.Count = s->Count();
            if (m.Count > 0) {
                m.First = *s->Items(0);
                m.Last = *s->Items(m.Count - 1);
            }
            k.List.push_back(m);
        }
    }
    k.View = AView;
    k.Font = ACanvas->font();
    return k;
}

void TTraceCache::Invalidate()
{
    FValid = false;
    FDrawn = -1;
    FImage = QImage();
}

void TTraceCache::Rebuild(const TKey& AKey, const TZazoList& ASeance, const QRect& ARect,
                          const QList<TZazoList*>* AList, const TStatoView& AView)
{
    FKey = AKey;
    FValid = true;
    FDrawn = -1;
    ++FRebuilds;
    const QSize pixels(static_cast<int>(std::ceil(AKey.Size.width() * AKey.Ratio)),
                       static_cast<int>(std::ceil(AKey.Size.height() * AKey.Ratio)));
    if (FImage.size() != pixels || FImage.format() != AKey.Format)
        FImage = QImage(pixels, AKey.Format);
    FImage.setDevicePixelRatio(AKey.Ratio);
    FImage.fill(QColor::fromRgba(AKey.Background));

    const stato::TField field = stato::FieldOf(ARect, AView);
    if (!field.Valid)
        return;
    QPainter p(&FImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(AKey.Font);
    if (AKey.DrawGrid)
        stato::DrawField(&p, field, ASeance);
    stato::ClipToField(&p, field);
    if (AList)
        stato::DrawList(&p, ARect, *AList, field.View);
}

void TTraceCache::Paint(QPainter* ACanvas, const QSize& ASize, const QColor& ABackground,
                        const TZazoList& ASeance, const QRect& ARect, int AIndex, bool AWithValue,
                        bool AWithCurrData, bool ADrawGrid, const QList<TZazoList*>* AList,
                        const TStatoView& AView)
{
    if (!ACanvas)
        return;
    // The kept picture is copied 1:1; a transformed, clipped or blended canvas
    // gets the whole drawing instead.
    const bool plain = ACanvas->worldTransform().isIdentity() && !ACanvas->hasClipping() &&
                       ACanvas->opacity() == 1.0 &&
                       ACanvas->compositionMode() == QPainter::CompositionMode_SourceOver &&
                       !ASize.isEmpty() && ACanvas->device();
    if (!plain) {
        ACanvas->fillRect(QRect(QPoint(0, 0), ASize), ABackground);
        ASeance.Draw(ACanvas, ARect, AIndex, AWithValue, AWithCurrData, ADrawGrid, AList, AView);
        return;
    }

    const TKey key = MakeKey(ACanvas, ASize, ABackground, ASeance, ARect, ADrawGrid, AList, AView);
    const stato::TField field = stato::FieldOf(ARect, AView);
    const int index = field.Valid ? stato::ClampIndex(ASeance, AIndex) : -1;

    bool fresh = !FValid || !(key == FKey);
    if (!fresh && FDrawn >= 0) {
        // The kept segments must still be those of the seance's first samples.
        fresh = index < FDrawn || FDrawn >= ASeance.Count() ||
                !SameSample(*ASeance.Items(0), FFirst) ||
                !SameSample(*ASeance.Items(FDrawn), FLast);
    }
    if (fresh)
        Rebuild(key, ASeance, ARect, AList, AView);

    if (index > FDrawn) {
        QPainter p(&FImage);
        p.setRenderHint(QPainter::Antialiasing, false);
        stato::ClipToField(&p, field);
        const int from = FDrawn < 0 ? 0 : FDrawn;
        stato::DrawTrace(&p, field, ASeance, from, index);
        FFirst = *ASeance.Items(0);
        FLast = *ASeance.Items(index);
        FDrawn = index;
    }

    ACanvas->save();
    ACanvas->setCompositionMode(QPainter::CompositionMode_Source);
    ACanvas->drawImage(QPoint(0, 0), FImage);
    ACanvas->restore();

    if (!field.Valid)
        return;
    // The live marker and the labels change with every report: never kept.
    const QColor textColor = ACanvas->pen().color();
    ACanvas->save();
    ACanvas->setRenderHint(QPainter::Antialiasing, false);
    const TZazoData* shown = index >= 0 ? ASeance.Items(index) : nullptr;
    if (AWithCurrData) {
        ACanvas->save();
        stato::ClipToField(ACanvas, field);
        stato::DrawMarker(ACanvas, field, ASeance.CurrData());
        ACanvas->restore();
        if (!shown)
            shown = &ASeance.CurrData();
    }
    if (AWithValue && shown)
        stato::DrawLabels(ACanvas, field, *shown, textColor);
    ACanvas->restore();
}

} // namespace kelvor
