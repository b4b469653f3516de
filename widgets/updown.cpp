#include "updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvor {

TUpDown::TUpDown(int min, int max, QWidget* parent)
    : QWidget(parent), FMin(min), FMax(std::max(min, max)), FPosition(min),
      FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    connect(FUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    FAssociate = edit;
    if (FAssociate) {
        FAssociate->installEventFilter(this);
        FAssociate->setText(QString::number(FPosition));
    }
}

void TUpDown::SetPosition(int value)
{
    FPosition = std::clamp(value, FMin, FMax);
    if (FAssociate)
        FAssociate->setText(QString::number(FPosition));
}

void TUpDown::StepBy(int delta)
{
    // Steps from what the field shows when that is a number.
    int from = FPosition;
    if (FAssociate) {
        bool ok = false;
        const int typed = FAssociate->text().trimmed().toInt(&ok);
        if (ok)
            from = std::clamp(typed, FMin, FMax);
    }
    SetPosition(from + delta);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAssociate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvor
