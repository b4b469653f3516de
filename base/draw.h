#pragma once
// Drawing helpers shared by the views: rectangle arithmetic, colour shading,
// text in a rectangle, gradient bands, and the canvas operations the views use
// on a QPainter.
//
// Rectangles follow one convention throughout: a QRect(x, y, w, h) covers the
// pixels x .. x + w - 1, so its "right" edge is x + w (exclusive) and its
// "bottom" edge y + h. A rectangle or an ellipse drawn over (left, top, right,
// bottom) stays inside right - 1 and bottom - 1, and straight lines leave out
// their end pixel, so adjacent shapes meet without overlapping.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace kelvor {

// --- Rectangles -----------------------------------------------------------

// A rectangle from its four edges, right and bottom exclusive.
inline QRect RectLTRB(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}
inline int RectRight(const QRect& R)
{
    return R.x() + R.width();
}
inline int RectBottom(const QRect& R)
{
    return R.y() + R.height();
}

int WidthOfRect(const QRect& R);
int HeightOfRect(const QRect& R);
// Centre, each coordinate cut towards zero.
QPoint RectCenter(const QRect& R);
// R shrunk evenly to the smaller side; an odd difference leaves it one pixel longer.
QRect SquareRect(const QRect& R);
// A rectangle of B's size centred on R's centre.
QRect CenterRect(const QRect& R, const QRect& B);

// --- Colours --------------------------------------------------------------

// a * b / c rounded to the nearest integer, halves away from zero; 0 when c is 0.
int MulDiv(int a, int b, int c);
// Each component moves the given percentage of the way to white / to black.
QColor LightenColor(const QColor& AColor, int APercent);
QColor DarkenColor(const QColor& AColor, int APercent);

// The desktop colours the views are drawn in, read from the application palette
// at the moment of the call.
enum TSystemColor {
    scBtnShadow,     // frames, grid lines
    scBtnFace,       // fixed cells, window faces
    scWindow,        // background of lists and editable cells
    scHighlight,     // selected cell
    scHighlightText, // text on the highlight
    scWindowText,    // ordinary text
};
QColor SystemColor(TSystemColor AColor);

// --- Canvas ---------------------------------------------------------------

// The part of a canvas that the helpers borrow and give back.
struct TCanvasState {
    QBrush Brush;
    QPen Pen;
    QFont Font;
    Qt::BGMode BackgroundMode = Qt::TransparentMode;
};
TCanvasState SaveCanvasState(const QPainter* ACanvas);
void RestoreCanvasState(QPainter* ACanvas, const TCanvasState& AState);

// A solid pen: width 1 is the one-pixel hairline, wider pens have round ends.
QPen CanvasPen(const QColor& AColor, int AWidth = 1);
// Line from A towards B; nothing when A equals B. A horizontal or vertical
// hairline leaves out B, so frames and grid lines end where the next begins; a
// slanted one sets both end pixels (the same pixels whichever way it is drawn).
void CanvasLine(QPainter* ACanvas, const QPoint& A, const QPoint& B);
// Inside filled with the brush, edges drawn as CanvasLine, every vertex set.
void CanvasPolygon(QPainter* ACanvas, const QPoint* APoints, int ACount);
// Frame with the pen and inside with the brush, within (l, t) .. (r - 1, b - 1).
void CanvasRectangle(QPainter* ACanvas, int l, int t, int r, int b);
// Ellipse inscribed in (l, t) .. (r - 1, b - 1).
void CanvasEllipse(QPainter* ACanvas, int l, int t, int r, int b);

// A new opaque white bitmap of R's absolute width and height.
QImage CreateRectBitmap(const QRect& R);

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Text inside R in the canvas's font and pen colour, tabs expanded, wrapped on
// request, clipped to R; centre and bottom layouts move the text down by the
// free height (or half of it), never up. The canvas is left as it was.
void DrawTextInRect(QPainter* ACanvas, const QRect& R, const QString& AText, TTextLayout ALayout,
                    TAlignment AAlignment, bool AWordWrap);

// Vertical bands from AColor1 to AColor2 (and back again with AMirror).
// False when there is no canvas or R is empty.
bool GradientFill(QPainter* ACanvas, const QRect& R, const QColor& AColor1, bool AMirror,
                  const QColor& AColor2);

// --- Numbers --------------------------------------------------------------

// A number with at least AMinDecimals and at most AMaxDecimals decimals, the
// thousands grouped when asked, in the locale's separators. The value is first
// taken to 15 significant digits and then rounded half away from zero, so 70.05
// shows as 70.1 and a 32-bit value such as 0.12345 as 0.123. A result of zero
// carries no minus sign.
QString FormatDecimal(double AValue, int AMinDecimals, int AMaxDecimals, bool AGrouped,
                      const QLocale& ALocale = QLocale());

} // namespace kelvor
