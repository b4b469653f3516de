#pragma once
// The 95 % prediction ellipse of a seance, drawn over its statokinesiogram.
#include "core/measures.h"
#include "core/statoview.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace kelvor {

// Not among the seance colours, so the ellipse stands out from every trace.
inline const QColor EllipseColor(255, 128, 0);

// Canvas point of the ellipse at parameter APhi (0: the end of the major axis
// on its positive side, π/2: the end of the minor axis) in a statokinesiogram
// drawn into ARect.
QPoint EllipsePoint(const QRect& ARect, const TEllipse& AEllipse, double APhi,
                    const TStatoView& AView = TStatoView());

// Draws an ellipse (nothing when it is not valid).
void DrawEllipse(QPainter* ACanvas, const QRect& ARect, const TEllipse& AEllipse,
                 const TStatoView& AView = TStatoView());

// Draws the ellipse of a seance (nothing without a positive area).
void DrawSeanceEllipse(QPainter* ACanvas, const QRect& ARect, const TZazoList& ASeance,
                       const TStatoView& AView = TStatoView());

} // namespace kelvor
