#pragma once
// Screen drawings at print resolution. The statokinesiogram draws its grid,
// outline and trace with one-pixel hairlines, which stay one device pixel
// wide whatever the scale: drawn at four times the size they would be a
// quarter of their width on screen, and the trace would all but vanish.
#include <QSize>

#include <functional>

class QPainter;

namespace kelvor {

// Lets APaint draw on a surface of ASize pixels and passes everything on to
// ATarget (whose transform maps those pixels to its own), each hairline
// becoming a line one surface pixel wide over the pixels it covers on screen.
void PaintScreenDrawing(QPainter* ATarget, QSize ASize,
                        const std::function<void(QPainter*)>& APaint);

} // namespace kelvor
