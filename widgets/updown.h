#pragma once
// A spinner bound to an edit field: the arrows (buttons or the Up and Down
// keys in the field) step the number within a range and write it into the
// field. A number typed into the field is the position as well (bounded to the
// range) from the keystroke on; on leaving the field, on Enter or on
// TakeTyped() the field is settled as the typed-entry mode says.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kelvor {

class TUpDown : public QWidget {
    Q_OBJECT

public:
    // What leaving the field does with a typed entry.
    enum TTypedEntry {
        teKept,    // stays as typed, also outside the range or not a number
        teBounded, // the field shows the position: out of range -> nearest limit,
                   // not a number -> the last position
    };

    TUpDown(int min, int max, QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // Sets the position (within the range) and writes it into the field.
    void SetPosition(int value);
    void StepBy(int delta);
    void SetTypedEntry(TTypedEntry mode) { FTypedEntry = mode; }
    TTypedEntry TypedEntry() const { return FTypedEntry; }
    // Takes the field's text now, as leaving the field does. Actions that read
    // the position call it first, so a typed value is never missed.
    void TakeTyped();

    QToolButton* UpButton() const { return FUp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowText(const QString& text);

    int FMin;
    int FMax;
    int FPosition;
    int FSettled; // the position before the present typing
    TTypedEntry FTypedEntry = teKept;
    QLineEdit* FAssociate = nullptr;
    QToolButton* FUp;
    QToolButton* FDown;
};

} // namespace kelvor
