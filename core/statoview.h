#pragma once
// Which part of the measuring field a statokinesiogram shows. Only the
// picture changes: the stored half-field (settings.h) still defines the field,
// and every reading keeps its platform coordinates.
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>

namespace kelvor {

class TZazoList;
struct TEllipse;

struct TStatoView {
    double Zoom = 1;    // 1: the whole field; more magnifies
    double CentreX = 0; // mm: the platform point shown at the centre of the square
    double CentreY = 0;
    bool IsWhole() const { return Zoom == 1 && CentreX == 0 && CentreY == 0; }
    bool operator==(const TStatoView&) const = default;
};

// A quiet stander's trace is a few millimetres across; beyond this a sample
// step of the platform fills the square.
inline constexpr double MaxStatoZoom = 64;

// The view within its limits: zoom from 1 to MaxStatoZoom, and a centre that
// keeps the square within the field (the whole field at zoom 1). Anything not
// a number gives the whole field.
TStatoView ClampView(const TStatoView& AView);

// The view that shows every sample of a seance with a margin around its
// trace; the whole field when the seance has no samples.
TStatoView FitView(const TZazoList& ASeance);
// The same for the traces of several seances drawn together (null entries
// are skipped), and for the 95 % ellipse drawn over them when AEllipse is
// given and valid: it reaches beyond a short or lopsided trace.
TStatoView FitView(const QList<const TZazoList*>& ASeances, const TEllipse* AEllipse = nullptr);

// The view after magnifying by AFactor (below 1 reduces) about the canvas
// point APoint of a statokinesiogram drawn into ARect: the platform point
// under APoint stays where it is, unless a limit stops it.
TStatoView ZoomViewAt(const TStatoView& AView, const QRect& ARect, QPoint APoint, double AFactor);

// Side of one grid cell in millimetres of a magnified view: 1, 2 or 5 times a
// power of ten, about an eighth of the visible field.
double GridStepOf(const TStatoView& AView);

// "×2,5": the magnification as the window shows it, three digits at most,
// with the decimal separator of ALocale like the other labels of the picture.
QString ZoomText(const TStatoView& AView, const QLocale& ALocale = QLocale());

} // namespace kelvor
