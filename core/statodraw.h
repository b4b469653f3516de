#pragma once
// The steps of the statokinesiogram, shared by TZazoList::Draw and TTraceCache
// so that both lay down exactly the same pixels. Not for the views: they call
// TZazoList::Draw or TTraceCache::Paint.
#include "core/statoview.h"
#include "core/zazolist.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace kelvor::stato {

// The field square fitted into the drawing rectangle, and its centre.
struct TField {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // right and bottom exclusive
    int S = 0;                                    // width of the square: the scale
    double Cell = 0;                              // S / 8
    int Cx = 0, Cy = 0;                           // centre of the field
    bool Valid = false; // false when nothing can be drawn (no square, no half-field)
    TStatoView View;    // the part of the field shown in the square
};

TField FieldOf(const QRect& ARect, const TStatoView& AView = TStatoView());

// Confines what follows to the square when the view is magnified, so that a
// trace running out of view does not cover the labels; the whole field
// draws unconfined, as it always has.
void ClipToField(QPainter* ACanvas, const TField& AField);

// Canvas point of a reading (thousandths of a millimetre).
QPoint Map(const TField& AField, qint32 X, qint32 Y);

// Last sample index to draw: AIndex, or the last sample when AIndex is out of
// range; -1 for an empty seance.
int ClampIndex(const TZazoList& ASeance, int AIndex);

// Square, feet outline, zero line, grid, axes and line A.
void DrawField(QPainter* ACanvas, const TField& AField, const TZazoList& ASeance);
// The traces of the enabled seances of a list, each in its own colour.
void DrawList(QPainter* ACanvas, const QRect& ARect, const QList<TZazoList*>& AList,
              const TStatoView& AView = TStatoView());
// The segments from sample AFrom to sample ATo (nothing when they are equal).
void DrawTrace(QPainter* ACanvas, const TField& AField, const TZazoList& ASeance, int AFrom,
               int ATo);
void DrawMarker(QPainter* ACanvas, const TField& AField, const TZazoData& AData);
void DrawLabels(QPainter* ACanvas, const TField& AField, const TZazoData& AData,
                const QColor& ATextColor);

} // namespace kelvor::stato
