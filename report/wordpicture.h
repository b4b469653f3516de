#pragma once
// A picture for the report document, kept as PNG with the size it is shown at.
// Drawings are rendered at several device pixels per logical pixel so that
// they stay sharp on paper (4x: about 380 dpi at the shown size).
#include <QByteArray>
#include <QSize>
#include <QSizeF>

#include <functional>

class QImage;
class QPainter;

namespace kelvor {

inline constexpr double WordPictureScale = 4;

class TWordPicture {
public:
    TWordPicture() = default;

    // Encodes AImage as PNG, shown at ASizePt (points). Throws EWordError for a
    // null image, a size that is not positive or an image that cannot be encoded.
    static TWordPicture FromImage(const QImage& AImage, QSizeF ASizePt);

    // Calls APaint with a painter on a white canvas of ALogicalSize pixels
    // (coordinates as on screen) backed by AScale times as many device
    // pixels. The picture is shown at the logical size taken at 96 pixels per
    // inch, as a pasted screen drawing is.
    static TWordPicture Render(QSize ALogicalSize, const std::function<void(QPainter*)>& APaint,
                               double AScale = WordPictureScale);

    bool IsNull() const { return FPng.isEmpty(); }
    const QByteArray& Png() const { return FPng; }
    QSizeF SizePt() const { return FSizePt; }

private:
    QByteArray FPng;
    QSize FPixelSize;
    QSizeF FSizePt;
};

} // namespace kelvor
