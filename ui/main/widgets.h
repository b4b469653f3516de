#pragma once
// Small controls of the main window that Qt has no direct counterpart for.
#include <QFrame>
#include <QWidget>
#include <functional>

namespace kelvor {

// A surface whose painting and mouse handling belong to its owner.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);
    std::function<void(QPainter*)> OnPaint;
    std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, int, int)> OnMouseUp;
    // The point under the wheel and its turn in notches (fractions from
    // fine-grained wheels and touchpads).
    std::function<void(QPoint, double)> OnWheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// A pie gauge showing a progress of 0 to 100.
class TPieGauge : public QWidget {
    Q_OBJECT

public:
    explicit TPieGauge(QWidget* parent = nullptr);
    void SetProgress(int value);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FProgress = 0;
};

// The header panel: its background is painted by its owner (a gradient).
class THeaderPanel : public QFrame {
    Q_OBJECT

public:
    explicit THeaderPanel(QWidget* parent = nullptr);
    std::function<void(QPainter*, const QRect&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A clickable picture that changes on hover.
class TLogo : public QWidget {
    Q_OBJECT

public:
    explicit TLogo(QWidget* parent = nullptr);
    QPixmap Normal, Hover;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FHover = false;
};

// The program's own logo pictures (normal and hover), drawn, not loaded.
QPixmap LogoPicture(int size, bool hover);

} // namespace kelvor
