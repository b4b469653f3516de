#include "base/draw.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelvor {

namespace {
inline int RoundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
} // namespace

int WidthOfRect(const QRect& R)
{
    return R.width();
}

int HeightOfRect(const QRect& R)
{
    return R.height();
}

QPoint RectCenter(const QRect& R)
{
    // Floating halves, then cut towards zero: a centre at -3.5 is -3.
    const double x = R.width() / 2.0 + R.x();
    const double y = R.height() / 2.0 + R.y();
    return QPoint(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)));
}

QRect SquareRect(const QRect& R)
{
    const int w = R.width();
    const int h = R.height();
    const int m = w < h ? w : h;
    const int dx = (w - m) / 2;
    const int dy = (h - m) / 2;
    return QRect(R.x() + dx, R.y() + dy, w - 2 * dx, h - 2 * dy);
}

QRect CenterRect(const QRect& R, const QRect& B)
{
    const QPoint c = RectCenter(R);
    const int w = B.width();
    const int h = B.height();
    return QRect(c.x() - w / 2, c.y() - h / 2, w, h);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const qint64 n = static_cast<qint64>(a) * b;
    qint64 q = n / c;
    const qint64 r = n % c;
    if (2 * std::llabs(r) >= std::llabs(static_cast<qint64>(c)))
        q += ((n < 0) == (c < 0)) ? 1 : -1;
    return static_cast<int>(q);
}

QColor LightenColor(const QColor& AColor, int APercent)
{
    const QColor c = AColor.toRgb();
    auto up = [APercent](int v) { return Clamp255(v + MulDiv(255 - v, APercent, 100)); };
    return QColor(up(c.red()), up(c.green()), up(c.blue()), c.alpha());
}

QColor DarkenColor(const QColor& AColor, int APercent)
{
    if (APercent == 0)
        return AColor;
    const QColor c = AColor.toRgb();
    auto down = [APercent](int v) { return Clamp255(v - MulDiv(v, APercent, 100)); };
    return QColor(down(c.red()), down(c.green()), down(c.blue()), c.alpha());
}

QColor SystemColor(TSystemColor AColor)
{
    const QPalette pal = QGuiApplication::palette();
    switch (AColor) {
    case scBtnShadow:
        return pal.color(QPalette::Active, QPalette::Dark);
    case scBtnFace:
        return pal.color(QPalette::Active, QPalette::Button);
    case scWindow:
        return pal.color(QPalette::Active, QPalette::Base);
    case scHighlight:
        return pal.color(QPalette::Active, QPalette::Highlight);
    case scHighlightText:
        return pal.color(QPalette::Active, QPalette::HighlightedText);
    case scWindowText:
        return pal.color(QPalette::Active, QPalette::Text);
    }
    return QColor(Qt::black);
}

TCanvasState SaveCanvasState(const QPainter* ACanvas)
{
    return TCanvasState{ACanvas->brush(), ACanvas->pen(), ACanvas->font(),
                        ACanvas->backgroundMode()};
}

void RestoreCanvasState(QPainter* ACanvas, const TCanvasState& AState)
{
    ACanvas->setBrush(AState.Brush);
    ACanvas->setPen(AState.Pen);
    ACanvas->setFont(AState.Font);
    ACanvas->setBackgroundMode(AState.BackgroundMode);
}

QPen CanvasPen(const QColor& AColor, int AWidth)
{
    if (AWidth <= 1) {
        // The hairline. Square caps set both end pixels of a slanted line, and
        // set them whichever way the line is drawn; CanvasLine trims straight ones.
        QPen pen(AColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        return pen;
    }
    return QPen(AColor, AWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void CanvasLine(QPainter* ACanvas, const QPoint& A, const QPoint& B)
{
    if (A == B)
        return;
    const QPen& pen = ACanvas->pen();
    const bool hairline = pen.isCosmetic() && pen.widthF() <= 1;
    if (hairline && A.y() == B.y()) {
        // Horizontal: from A up to the pixel before B, in either direction.
        const int x1 = B.x() > A.x() ? B.x() - 1 : B.x() + 1;
        ACanvas->drawLine(A, QPoint(x1, A.y()));
    } else if (hairline && A.x() == B.x()) {
        const int y1 = B.y() > A.y() ? B.y() - 1 : B.y() + 1;
        ACanvas->drawLine(A, QPoint(A.x(), y1));
    } else {
        ACanvas->drawLine(A, B);
    }
}

void CanvasPolygon(QPainter* ACanvas, const QPoint* APoints, int ACount)
{
    if (ACount < 2)
        return;
    // Inside with the brush, then every edge with the pen, so the border is
    // made of the same lines as everything else and reaches each vertex.
    if (ACanvas->brush().style() != Qt::NoBrush) {
        const QPen pen = ACanvas->pen();
        ACanvas->setPen(Qt::NoPen);
        ACanvas->drawPolygon(APoints, ACount);
        ACanvas->setPen(pen);
    }
    if (ACanvas->pen().style() == Qt::NoPen)
        return;
    // Each vertex starts an edge, so none is left out.
    for (int i = 0; i < ACount; ++i)
        CanvasLine(ACanvas, APoints[i], APoints[(i + 1) % ACount]);
}

void CanvasRectangle(QPainter* ACanvas, int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    if (ACanvas->pen().style() == Qt::NoPen) {
        ACanvas->fillRect(RectLTRB(l, t, r, b), ACanvas->brush());
        return;
    }
    // A stroked QRect spans one pixel more than its size.
    ACanvas->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void CanvasEllipse(QPainter* ACanvas, int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    ACanvas->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

QImage CreateRectBitmap(const QRect& R)
{
    QImage image(std::abs(R.width()), std::abs(R.height()), QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(Qt::white);
    return image;
}

void DrawTextInRect(QPainter* ACanvas, const QRect& R, const QString& AText, TTextLayout ALayout,
                    TAlignment AAlignment, bool AWordWrap)
{
    // Nothing of the text would be visible in an empty rectangle.
    if (!ACanvas || R.width() <= 0 || R.height() <= 0)
        return;
    const TCanvasState saved = SaveCanvasState(ACanvas);
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->setBackgroundMode(Qt::TransparentMode);

    int flags = Qt::AlignTop | Qt::TextExpandTabs;
    switch (AAlignment) {
    case taLeftJustify:
        flags |= Qt::AlignLeft;
        break;
    case taRightJustify:
        flags |= Qt::AlignRight;
        break;
    case taCenter:
        flags |= Qt::AlignHCenter;
        break;
    }
    if (AWordWrap)
        flags |= Qt::TextWordWrap;

    QRect r = R;
    if (ALayout != tlTop) {
        // An empty text still occupies one line, so it sits where one line would.
        const QString measured = AText.isEmpty() ? QStringLiteral(" ") : AText;
        const QRect bound =
            ACanvas->fontMetrics().boundingRect(QRect(0, 0, R.width(), 1 << 20), flags, measured);
        const int freeHeight = R.height() - bound.height();
        if (freeHeight > 0)
            r.setTop(r.top() + (ALayout == tlBottom ? freeHeight : freeHeight / 2));
    }
    ACanvas->drawText(r, flags, AText);
    RestoreCanvasState(ACanvas, saved);
}

bool GradientFill(QPainter* ACanvas, const QRect& R, const QColor& AColor1, bool AMirror,
                  const QColor& AColor2)
{
    if (!ACanvas || R.width() <= 0 || R.height() <= 0)
        return false;
    const int width = R.width();
    int band = RoundEven(width / 128.0);
    if (band < 1)
        band = 1;
    const int n = width / band;
    const QColor c1 = AColor1.toRgb();
    const QColor c2 = AColor2.toRgb();
    const double from[3] = {double(c1.red()), double(c1.green()), double(c1.blue())};
    const double to[3] = {double(c2.red()), double(c2.green()), double(c2.blue())};
    double step[3];
    for (int i = 0; i < 3; ++i)
        step[i] = (to[i] - from[i]) / n * (AMirror ? 2 : 1);

    const int right = RectRight(R);
    // Fills band k; false once a band would start at or beyond the right edge.
    auto fillBand = [&](int k, const double* base, double steps) {
        const int x0 = R.x() + k * band;
        if (x0 >= right)
            return false;
        const int x1 = x0 + band < right ? x0 + band : right;
        const QColor colour(Clamp255(RoundEven(base[0] + steps * step[0])),
                            Clamp255(RoundEven(base[1] + steps * step[1])),
                            Clamp255(RoundEven(base[2] + steps * step[2])));
        ACanvas->fillRect(QRect(x0, R.y(), x1 - x0, R.height()), colour);
        return true;
    };

    const int last = AMirror ? n / 2 : n;
    for (int k = 0; k <= last; ++k)
        if (!fillBand(k, from, k))
            return true;
    if (AMirror) {
        for (int k = n / 2; k <= n; ++k)
            if (!fillBand(k, to, -(k - n / 2)))
                return true;
    }
    return true;
}

QString FormatDecimal(double AValue, int AMinDecimals, int AMaxDecimals, bool AGrouped,
                      const QLocale& ALocale)
{
    if (!std::isfinite(AValue))
        return ALocale.toString(AValue);
    if (AMaxDecimals < 0)
        AMaxDecimals = 0;
    if (AMinDecimals > AMaxDecimals)
        AMinDecimals = AMaxDecimals;

    // Fifteen significant digits: "d.dddddddddddddde+XX".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(AValue));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int point = exponent + 1; // digits before the decimal point
    if (point <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - point), '0');
        point = 1;
    }
    const std::size_t need = static_cast<std::size_t>(point + AMaxDecimals + 1);
    if (digits.size() < need)
        digits.append(need - digits.size(), '0');

    // Half away from zero on the decimal digits.
    const bool roundUp = digits[static_cast<std::size_t>(point + AMaxDecimals)] >= '5';
    digits.resize(static_cast<std::size_t>(point + AMaxDecimals));
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++point;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    std::string fraction = digits.substr(static_cast<std::size_t>(point));
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string("0") : whole.substr(firstNonZero);
    while (static_cast<int>(fraction.size()) > AMinDecimals && fraction.back() == '0')
        fraction.pop_back();
    const bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;

    QString result;
    if (AValue < 0 && !isZero)
        result += ALocale.negativeSign();
    const QString group = ALocale.groupSeparator();
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (AGrouped && i > 0 && (whole.size() - i) % 3 == 0)
            result += group;
        result += QLatin1Char(whole[i]);
    }
    if (!fraction.empty()) {
        result += ALocale.decimalPoint();
        result += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    return result;
}

} // namespace kelvor
