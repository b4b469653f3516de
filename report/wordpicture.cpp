#include "report/wordpicture.h"

#include "report/wordtypes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace kelvor {

namespace {
// Word caps a picture at 22 inches a side.
constexpr double MaxPictureSidePt = 1584;
} // namespace

TWordPicture TWordPicture::FromImage(const QImage& AImage, QSizeF ASizePt)
{
    if (AImage.isNull())
        throw EWordError(QStringLiteral("The picture is empty"));
    if (!(ASizePt.width() > 0 && ASizePt.height() > 0 && ASizePt.width() <= MaxPictureSidePt &&
          ASizePt.height() <= MaxPictureSidePt))
        throw EWordError(QStringLiteral("Invalid picture size"));
    TWordPicture p;
    QBuffer buf(&p.FPng);
    buf.open(QIODevice::WriteOnly);
    if (!AImage.save(&buf, "PNG"))
        throw EWordError(QStringLiteral("The picture could not be encoded as PNG"));
    p.FPixelSize = AImage.size();
    p.FSizePt = ASizePt;
    return p;
}

TWordPicture TWordPicture::Render(QSize ALogicalSize, const std::function<void(QPainter*)>& APaint,
                                  double AScale)
{
    if (ALogicalSize.isEmpty() || !(AScale >= 1 && AScale <= 16))
        throw EWordError(QStringLiteral("Invalid picture size"));
    const QSize device(static_cast<int>(std::ceil(ALogicalSize.width() * AScale)),
                       static_cast<int>(std::ceil(ALogicalSize.height() * AScale)));
    QImage img(device, QImage::Format_RGB32);
    if (img.isNull())
        throw EWordError(QStringLiteral("Not enough memory for the picture"));
    img.setDevicePixelRatio(AScale);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (APaint)
            APaint(&painter);
    }
    // 96 pixels to the inch, 72 points to the inch.
    return FromImage(img, QSizeF(ALogicalSize) * 0.75);
}

} // namespace kelvor
