#include "updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvor {

TUpDown::TUpDown(int min, int max, QWidget* parent)
    : QWidget(parent), FMin(min), FMax(std::max(min, max)), FPosition(min), FSettled(min),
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
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
        disconnect(FAssociate, nullptr, this, nullptr);
    }
    FAssociate = edit;
    if (FAssociate) {
        FAssociate->installEventFilter(this);
        FAssociate->setText(QString::number(FPosition));
        connect(FAssociate, &QLineEdit::textChanged, this, &TUpDown::FollowText);
        // Leaving the field and Enter.
        connect(FAssociate, &QLineEdit::editingFinished, this, &TUpDown::TakeTyped);
        connect(FAssociate, &QObject::destroyed, this, [this] { FAssociate = nullptr; });
    }
}

void TUpDown::SetPosition(int value)
{
    FPosition = std::clamp(value, FMin, FMax);
    FSettled = FPosition;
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

void TUpDown::FollowText(const QString& text)
{
    // Text that is no number (yet) stands for the position it replaced.
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    FPosition = ok ? std::clamp(typed, FMin, FMax) : FSettled;
}

void TUpDown::TakeTyped()
{
    if (!FAssociate)
        return;
    FollowText(FAssociate->text());
    FSettled = FPosition;
    if (FTypedEntry == teBounded && FAssociate->text() != QString::number(FPosition))
        FAssociate->setText(QString::number(FPosition));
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
