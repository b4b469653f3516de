#include "widgets.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvor {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (OnPaint)
        OnPaint(&p);
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TPaintBox::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (!OnWheel || delta == 0) {
        e->ignore();
        return;
    }
    OnWheel(e->position().toPoint(), delta / 120.0);
    e->accept();
}

TPieGauge::TPieGauge(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(40, 40);
}

void TPieGauge::SetProgress(int value)
{
    value = qBound(0, value, 100);
    if (value == FProgress)
        return;
    FProgress = value;
    update();
}

void TPieGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    p.setBrush(QColor(0, 0, 128));
    // From twelve o'clock, clockwise.
    p.drawPie(r, 90 * 16, -FProgress * 360 * 16 / 100);
}

THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent) {}

void THeaderPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (OnPaint)
        OnPaint(&p, rect());
}

TLogo::TLogo(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(74, 74);
}

void TLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, FHover ? Hover : Normal);
}

void TLogo::enterEvent(QEnterEvent*)
{
    FHover = true;
    update();
}

void TLogo::leaveEvent(QEvent*)
{
    FHover = false;
    update();
}

void TLogo::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

QPixmap LogoPicture(int size, bool hover)
{
    QPixmap pm(size, size);
    const QColor base = hover ? QColor(0, 110, 180) : QColor(0, 84, 150);
    pm.fill(base);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Two footprints and a trace of the centre of pressure between them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 242, 230));
    const double s = size / 74.0;
    p.drawRoundedRect(QRectF(14 * s, 14 * s, 16 * s, 44 * s), 8 * s, 8 * s);
    p.drawRoundedRect(QRectF(44 * s, 14 * s, 16 * s, 44 * s), 8 * s, 8 * s);
    QPainterPath trace;
    trace.moveTo(37 * s, 50 * s);
    trace.cubicTo(28 * s, 40 * s, 46 * s, 34 * s, 36 * s, 26 * s);
    trace.cubicTo(30 * s, 21 * s, 42 * s, 18 * s, 38 * s, 14 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hover ? QColor(255, 220, 0) : QColor(255, 80, 60), 2.5 * s));
    p.drawPath(trace);
    return pm;
}

} // namespace kelvor
