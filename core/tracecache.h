#pragma once
// Keeps the finished part of a statokinesiogram in an image, so that the view
// repainted for every platform report during a long recording only adds the
// segments of the new samples instead of drawing the whole trace again.
//
// The picture is the same, pixel for pixel, as filling an image of the view's
// size with the background colour and calling TZazoList::Draw on it with the
// same arguments. The cache notices by itself when it no longer matches: a
// different rectangle, size, background or settings, another seance, changed
// overlays (list membership, ticks, colours, samples), the field of the seance
// (placement, foot length) or samples that are not the ones it drew (cleared,
// deleted, replaced, or a replay that went back).
#include "core/zazolist.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;

namespace kelvor {

class TTraceCache {
public:
    // Paints onto ACanvas, whose origin is the top-left corner of a view of
    // ASize, what filling the view with ABackground and then calling
    // ASeance.Draw(ACanvas, ARect, AIndex, AWithValue, AWithCurrData, ADrawGrid,
    // AList) would paint. The labels take the canvas's font and pen colour.
    void Paint(QPainter* ACanvas, const QSize& ASize, const QColor& ABackground,
               const TZazoList& ASeance, const QRect& ARect, int AIndex, bool AWithValue,
               bool AWithCurrData, bool ADrawGrid, const QList<TZazoList*>* AList,
               const TStatoView& AView = TStatoView());

    // Drops the picture; the next Paint draws everything again.
    void Invalidate();

    // Index of the last sample in the kept picture (-1: none).
    int CachedIndex() const { return FDrawn; }
    // How often the picture was started afresh (for tests and diagnostics).
    int Rebuilds() const { return FRebuilds; }

private:
    // What a seance contributes to the kept picture beyond its pointer.
    struct TSeanceMark {
        const TZazoList* Seance = nullptr;
        QRgb Color = 0;
        int Count = 0;
        TZazoData First;
        TZazoData Last;
        bool operator==(const TSeanceMark& o) const;
    };
    // Everything the kept picture depends on besides the seance's own samples.
    struct TKey {
        QSize Size;
        qreal Ratio = 1;
        QImage::Format Format = QImage::Format_Invalid;
        QRgb Background = 0;
        QRect Rect;
        bool DrawGrid = false;
        int HalfFieldX = 0, HalfFieldY = 0, LineA = 0;
        bool CountFootLength = false;
        QRgb Shadow = 0;
        const TZazoList* Seance = nullptr;
        QRgb Color = 0;
        int StandFeet = 0;
        qint32 FootLength = 0;
        QPoint FootZero[2];
        std::vector<TSeanceMark> List;
        TStatoView View;
        QFont Font; // of the cell size printed in a magnified view
        bool operator==(const TKey& o) const;
    };

    static TKey MakeKey(const QPainter* ACanvas, const QSize& ASize, const QColor& ABackground,
                        const TZazoList& ASeance, const QRect& ARect, bool ADrawGrid,
                        const QList<TZazoList*>* AList, const TStatoView& AView);
    static bool SameSample(const TZazoData& a, const TZazoData& b);
    void Rebuild(const TKey& AKey, const TZazoList& ASeance, const QRect& ARect,
                 const QList<TZazoList*>* AList, const TStatoView& AView);

    QImage FImage;
    TKey FKey;
    bool FValid = false;
    int FDrawn = -1;
    TZazoData FFirst; // sample 0 and sample FDrawn as they were drawn
    TZazoData FLast;
    int FRebuilds = 0;
};

} // namespace kelvor
