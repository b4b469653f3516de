#pragma once
// A spinner bound to an edit field: the arrows (buttons or the Up and Down
// keys in the field) step the number within a range and write it into the
// field. Text typed into the field is left as typed, inside the range or not.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kelvor {

class TUpDown : public QWidget {
    Q_OBJECT

public:
    TUpDown(int min, int max, QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // Sets the position (within the range) and writes it into the field.
    void SetPosition(int value);
    void StepBy(int delta);

    QToolButton* UpButton() const { return FUp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FMin;
    int FMax;
    int FPosition;
    QLineEdit* FAssociate = nullptr;
    QToolButton* FUp;
    QToolButton* FDown;
};

} // namespace kelvor
