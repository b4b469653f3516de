#pragma once
// The entry editor of the people directory: full name, birthday and foot
// length (patients only) and a free note.
#include "dlgbaseex.h"

#include "directory/manlist.h"

#include <QDateTime>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kelvor {

class TUpDown;

class TfdlgManEdit : public TfdlgBaseEx {
    Q_OBJECT

public:
    explicit TfdlgManEdit(QWidget* AOwner = nullptr);

    QLabel* Label3;
    QLineEdit* Edit2; // full name
    QWidget* pnPacient;
    QLabel* Label8;
    QDateTimeEdit* DateTimePicker2; // birthday: a date shown, the time of day kept
    QLabel* Label7;
    QLineEdit* Edit3; // foot length
    TUpDown* UpDown3;
    QPlainTextEdit* Memo1;
    // Beside OK: why it is disabled, when the name is another entry's.
    QLabel* lblOkReason;

    TManList* FList = nullptr;
    TManItem* FItem = nullptr; // the entry being edited; null for a new one
    bool FDoctor = false;

    // Fills the fields from FItem (or empties them for a new entry); runs on
    // show, after FList, FItem and FDoctor are set.
    void FormShow();
    // OK is enabled for a name that is not blank and that no other entry of
    // the kind has with the same birthday day. Runs on every change of the
    // name and of the birthday.
    void Edit2Change();

    // The birthday field as a day count, the time of day as the fraction.
    TDateTime Birthday() const;
    void SetBirthday(TDateTime AValue);
    // The note with every line break as CR LF, and one after the last line.
    QString NoteText() const;

    static TDateTime DateTimeToDays(const QDateTime& AValue);
    static QDateTime DaysToDateTime(TDateTime AValue);

protected:
    void showEvent(QShowEvent* event) override;
    // Adds a new entry (or finds the one of that name, kind and day) and
    // writes the fields into it.
    void btnOkClick() override;
};

// Edits AItem, or a new entry of the kind when AItem is null. True when the
// editor was closed with OK; AItem is then the edited or added entry (still
// null when nothing could be added).
bool EditMan(TManList* AList, bool ADoctor, TManItem*& AItem, QWidget* AParent = nullptr);

} // namespace kelvor
