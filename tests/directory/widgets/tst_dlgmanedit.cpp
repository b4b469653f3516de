// The entry editor: captions by kind and mode, the fields filled on show, the
// OK rule (also after a change of the birthday), adding and changing entries,
// notes stored with CR LF, foot lengths kept as typed, Cancel changing
// nothing.
#include "directory/widgets/dlgmanedit.h"

#include "dirdlgfixture.h"

#include "base/prompt.h"
#include "widgets/updown.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

using namespace kelvor;
using namespace dirdlgtest;

class TstDlgManEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captionsAndFields_data();
    void captionsAndFields();
    void okRule_data();
    void okRule();
    void birthdayChangeRerunsTheOkRule();
    void addsANewPatient();
    void newDoctorCarriesNowAnd230();
    void noteKeepsEveryLineBreakAsCrLf();
    void unchangedNoteStaysAsItWas();
    void footLengthKeptAsTyped_data();
    void footLengthKeptAsTyped();
    void editManReturnsTheEntry();
    void cancelChangesNothing();
    void birthdayKeepsTheTimeOfDay();
    void restoredEditorKeepsWhatWasTyped();
    void typedIntoRightAfterAMouseClosedEditor();
    void namesakeSaysWhyOkIsGrey();

private:
    // Opens the editor on the list, for FItem (null: new) and the kind.
    std::unique_ptr<TfdlgManEdit> Open(TManItem* item, bool doctor);

    TDataDir FDataDir;
    TPromptLog* FPrompts = nullptr;
    std::unique_ptr<TManList> FList;
};

void TstDlgManEdit::initTestCase()
{
    QVERIFY(FDataDir.IsValid());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstDlgManEdit::init()
{
    FPrompts = new TPromptLog;
    FList = TBaseItem::Make<TManList>();
    // 0: a patient, 1: a doctor stored without birthday, 2: another patient.
    TManItem* ivanov =
        FList->Items(FList->Add(QStringLiteral("Иванов Иван"), false, Day(1990, 1, 1) + 0.25));
    ivanov->SetNote(QStringLiteral("аллергия\r\n"));
    ivanov->SetFootLength(265);
    FList->Add(QStringLiteral("Сидоров С.С."), true, 0);
    FList->Items(FList->Add(QStringLiteral("Петров Пётр"), false, Day(1985, 5, 5)))
        ->SetFootLength(0);
}

void TstDlgManEdit::cleanup()
{
    StopModalWatches();
    FList.reset();
    delete FPrompts;
    FPrompts = nullptr;
}

std::unique_ptr<TfdlgManEdit> TstDlgManEdit::Open(TManItem* item, bool doctor)
{
    auto dialog = std::make_unique<TfdlgManEdit>();
    dialog->FList = FList.get();
    dialog->FItem = item;
    dialog->FDoctor = doctor;
    dialog->show();
    return dialog;
}

void TstDlgManEdit::captionsAndFields_data()
{
    QTest::addColumn<bool>("doctor");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("strip");

    QTest::newRow("new doctor") << true << -1 << "Новый врач"
                                << "Введите свойства врача";
    QTest::newRow("doctor") << true << 1 << "Редакция врача"
                            << "Измените свойства врача";
    QTest::newRow("new patient") << false << -1 << "Новый пациент"
                                 << "Введите свойства пациента";
    QTest::newRow("patient") << false << 0 << "Редакция пациента"
                             << "Измените свойства пациента";
}

void TstDlgManEdit::captionsAndFields()
{
    QFETCH(bool, doctor);
    QFETCH(int, entry);
    QFETCH(QString, title);
    QFETCH(QString, strip);

    TManItem* item = entry >= 0 ? FList->Items(entry) : nullptr;
    auto dialog = Open(item, doctor);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->lblCaption->text(), strip);
    QCOMPARE(dialog->pnPacient->isVisible(), !doctor);
    // Tab goes through the fields, then to the buttons.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->Edit2->setFocus();
    QTest::keyClick(dialog->Edit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             doctor ? static_cast<QWidget*>(dialog->Memo1) : dialog->DateTimePicker2);
    dialog->Memo1->setFocus();
    QTest::keyClick(dialog->Memo1, Qt::Key_Tab);
    // A disabled OK (a new entry has no name yet) is passed over.
    QCOMPARE(QApplication::focusWidget(), item ? dialog->btnOk : dialog->btnCancel);
    if (item) {
        QCOMPARE(dialog->Edit2->text(), item->Text());
        QCOMPARE(dialog->Birthday(), item->Birthday());
        QCOMPARE(dialog->Edit3->text(), QString::number(item->FootLength()));
        QCOMPARE(dialog->NoteText(), item->Note());
    } else {
        QCOMPARE(dialog->Edit2->text(), QString());
        QCOMPARE(dialog->Memo1->toPlainText(), QString());
        QCOMPARE(dialog->Edit3->text(), QStringLiteral("230"));
        QVERIFY(std::fabs(dialog->Birthday() -
                          TfdlgManEdit::DateTimeToDays(QDateTime::currentDateTime())) < 0.001);
        // An empty name cannot be confirmed.
        QVERIFY(!dialog->btnOk->isEnabled());
    }
    Grab(dialog.get(), QStringLiteral("fdlgManEdit_") +
                           QString(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'));
}

void TstDlgManEdit::okRule_data()
{
    QTest::addColumn<int>("entry"); // the entry edited, -1 for a new one
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("birthday");
    QTest::addColumn<bool>("enabled");

    const double ivanovDay = Day(1990, 1, 1);
    QTest::newRow("blank") << -1 << "" << ivanovDay << false;
    QTest::newRow("spaces only") << -1 << "   " << ivanovDay << false;
    QTest::newRow("a new name") << -1 << "Смирнов" << ivanovDay << true;
    QTest::newRow("namesake, same day, other case and time")
        << -1 << "иванов ИВАН" << ivanovDay + 0.75 << false;
    QTest::newRow("namesake, another day") << -1 << "Иванов Иван" << ivanovDay + 1 << true;
    QTest::newRow("a doctor's name for a patient") << -1 << "Сидоров С.С." << 0.0 << true;
    QTest::newRow("the entry itself") << 0 << "Иванов Иван" << ivanovDay << true;
    QTest::newRow("renamed onto a namesake of the same day")
        << 2 << "Иванов Иван" << ivanovDay << false;
}

void TstDlgManEdit::okRule()
{
    QFETCH(int, entry);
    QFETCH(QString, name);
    QFETCH(double, birthday);
    QFETCH(bool, enabled);

    auto dialog = Open(entry >= 0 ? FList->Items(entry) : nullptr, false);
    dialog->SetBirthday(birthday);
    dialog->Edit2->setText(name);
    QCOMPARE(dialog->btnOk->isEnabled(), enabled);
    // A blank name needs no words; a namesake does.
    QCOMPARE(dialog->lblOkReason->text().isEmpty(), enabled || name.trimmed().isEmpty());

    // A disabled OK adds and changes nothing, by mouse or by Enter.
    if (!enabled) {
        const QString before = FList->XMLText();
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        QTest::keyClick(dialog->Edit2, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(FList->XMLText(), before);
    }
}

void TstDlgManEdit::birthdayChangeRerunsTheOkRule()
{
    TManItem* ivanov = FList->Items(0);
    auto dialog = Open(nullptr, false);
    dialog->SetBirthday(Day(2001, 2, 3));
    dialog->Edit2->setFocus();
    TypeText(dialog->Edit2, QStringLiteral("Иванов Иван"));
    QVERIFY(dialog->btnOk->isEnabled());

    // The name typed first, the birthday of an existing namesake afterwards:
    // OK would otherwise overwrite that entry's note and foot length.
    dialog->DateTimePicker2->setDate(QDate(1990, 1, 1));
    QVERIFY(!dialog->btnOk->isEnabled());
    TypeText(dialog->Memo1, QStringLiteral("другой человек"));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(FList->Count(), 3);
    QCOMPARE(ivanov->Note(), QStringLiteral("аллергия\r\n"));
    QCOMPARE(ivanov->FootLength(), 265);

    dialog->DateTimePicker2->setDate(QDate(1990, 1, 2));
    QVERIFY(dialog->btnOk->isEnabled());
}

void TstDlgManEdit::addsANewPatient()
{
    auto dialog = Open(nullptr, false);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->Edit2->setFocus();
    TypeText(dialog->Edit2, QStringLiteral("Кузнецова Анна"));
    dialog->SetBirthday(Day(1977, 7, 7) + 0.5);
    dialog->Edit3->setText(QStringLiteral("241"));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(FList->Count(), 4);
    TManItem* added = FList->Items(3);
    QCOMPARE(dialog->FItem, added);
    QCOMPARE(added->Text(), QStringLiteral("Кузнецова Анна"));
    QVERIFY(!added->IsDoctor());
    QCOMPARE(added->Birthday(), Day(1977, 7, 7) + 0.5);
    QCOMPARE(added->FootLength(), 241);
    QCOMPARE(added->Note(), QString());
}

void TstDlgManEdit::newDoctorCarriesNowAnd230()
{
    const TDateTime before = TfdlgManEdit::DateTimeToDays(QDateTime::currentDateTime());
    auto dialog = Open(nullptr, true);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(!dialog->pnPacient->isVisible());
    dialog->Edit2->setText(QStringLiteral("Орлов О.О."));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    const TDateTime after = TfdlgManEdit::DateTimeToDays(QDateTime::currentDateTime());

    TManItem* doctor = dialog->FItem;
    QVERIFY(doctor);
    QVERIFY(doctor->IsDoctor());
    QCOMPARE(doctor->FootLength(), 230);
    // The moment the editor was opened, to the millisecond.
    QVERIFY(doctor->Birthday() >= before - 1e-8 && doctor->Birthday() <= after + 1e-8);
    QVERIFY(doctor->Birthday() != std::trunc(doctor->Birthday()));
}

void TstDlgManEdit::noteKeepsEveryLineBreakAsCrLf()
{
    auto dialog = Open(FList->Items(2), false);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->Memo1->setFocus();
    TypeText(dialog->Memo1, QStringLiteral("первая строка\nвторая строка"));
    QCOMPARE(dialog->Memo1->toPlainText(), QStringLiteral("первая строка\nвторая строка"));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);

    const QString note = QStringLiteral("первая строка\r\nвторая строка\r\n");
    QCOMPARE(FList->Items(2)->Note(), note);

    // Through the directory file and back, no line break turned into a blank.
    const QString file = FDataDir.Path() + QStringLiteral("/note.xml");
    QVERIFY(FList->SaveToFile(file));
    auto back = TBaseItem::Make<TManList>();
    QVERIFY(back->LoadFromFile(file));
    QCOMPARE(back->Items(2)->Note(), note);
}

void TstDlgManEdit::unchangedNoteStaysAsItWas()
{
    TManItem* ivanov = FList->Items(0);
    ivanov->SetNote(QStringLiteral("строка 1\r\n\r\nстрока 3\r\n"));
    auto dialog = Open(ivanov, false);
    QCOMPARE(dialog->Memo1->toPlainText(), QStringLiteral("строка 1\n\nстрока 3"));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    QCOMPARE(ivanov->Note(), QStringLiteral("строка 1\r\n\r\nстрока 3\r\n"));
    QCOMPARE(ivanov->Text(), QStringLiteral("Иванов Иван"));
    QCOMPARE(ivanov->Birthday(), Day(1990, 1, 1) + 0.25);
    QCOMPARE(ivanov->FootLength(), 265);
}

void TstDlgManEdit::footLengthKeptAsTyped_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed"); // empty: left as shown
    QTest::addColumn<int>("stored");

    QTest::newRow("above the spinner's range") << 0 << "600" << 600;
    QTest::newRow("with a unit") << 0 << " 270 mm" << 270;
    QTest::newRow("none stays none") << 2 << "" << 0;
    QTest::newRow("stepped up") << 0 << "+" << 266;
}

void TstDlgManEdit::footLengthKeptAsTyped()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(int, stored);

    auto dialog = Open(FList->Items(entry), false);
    if (typed == QLatin1String("+"))
        QTest::keyClick(dialog->Edit3, Qt::Key_Up);
    else if (!typed.isEmpty()) {
        QTest::keyClick(dialog->Edit3, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->Edit3, typed);
        // Settled as typed, not bounded by the spinner.
        dialog->UpDown3->TakeTyped();
        QCOMPARE(dialog->Edit3->text(), typed);
    }
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    QCOMPARE(FList->Items(entry)->FootLength(), stored);
    QVERIFY(FPrompts->Entries.isEmpty());
}

void TstDlgManEdit::editManReturnsTheEntry()
{
    TManItem* item = FList->Items(2);
    auto watch = WhenModal<TfdlgManEdit>([](TfdlgManEdit* d) {
        d->Edit2->setText(QStringLiteral("Петров Пётр Петрович"));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QVERIFY(EditMan(FList.get(), false, item));
    QVERIFY(watch->Answered);
    QCOMPARE(item, FList->Items(2));
    QCOMPARE(item->Text(), QStringLiteral("Петров Пётр Петрович"));

    TManItem* added = nullptr;
    watch = WhenModal<TfdlgManEdit>([](TfdlgManEdit* d) {
        d->Edit2->setText(QStringLiteral("Новиков"));
        QTest::keyClick(d->Edit2, Qt::Key_Return);
    });
    QVERIFY(EditMan(FList.get(), true, added));
    QVERIFY(watch->Answered);
    QVERIFY(added);
    QCOMPARE(FList->IndexOfItem(added), 3);
    QVERIFY(added->IsDoctor());
}

void TstDlgManEdit::cancelChangesNothing()
{
    const QString before = FList->XMLText();
    TManItem* item = FList->Items(0);
    auto watch = WhenModal<TfdlgManEdit>([](TfdlgManEdit* d) {
        d->Edit2->setText(QStringLiteral("Другое имя"));
        d->Memo1->setPlainText(QStringLiteral("другая заметка"));
        QTest::keyClick(d->Edit2, Qt::Key_Escape);
    });
    QVERIFY(!EditMan(FList.get(), false, item));
    QVERIFY(watch->Answered);
    QCOMPARE(item, FList->Items(0));

    TManItem* added = nullptr;
    watch = WhenModal<TfdlgManEdit>([](TfdlgManEdit* d) {
        d->Edit2->setText(QStringLiteral("Новый"));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!EditMan(FList.get(), false, added));
    QVERIFY(watch->Answered);
    QVERIFY(!added);
    QCOMPARE(FList->XMLText(), before);
}

void TstDlgManEdit::birthdayKeepsTheTimeOfDay()
{
    const TDateTime value = Day(1990, 1, 1) + 0.25;
    QCOMPARE(TfdlgManEdit::DaysToDateTime(value), QDateTime(QDate(1990, 1, 1), QTime(6, 0)));
    QCOMPARE(TfdlgManEdit::DateTimeToDays(TfdlgManEdit::DaysToDateTime(value)), value);

    // A date picked in the field keeps the time of day it had.
    auto dialog = Open(FList->Items(0), false);
    dialog->DateTimePicker2->setDate(QDate(1991, 2, 3));
    QCOMPARE(dialog->Birthday(), Day(1991, 2, 3) + 0.25);
    dialog->DateTimePicker2->setFocus();
    QTest::keyClick(dialog->DateTimePicker2, Qt::Key_Up); // the day section
    QCOMPARE(dialog->Birthday(), Day(1991, 2, 4) + 0.25);
}

// The placement brings back the control that was active when the last editor
// closed; a click on Cancel left it there. The next editor still takes the
// name at once: typed, then Enter, and the entry is stored.
void TstDlgManEdit::typedIntoRightAfterAMouseClosedEditor()
{
    TManItem* none = nullptr;
    auto watch = WhenModal<TfdlgManEdit>([](TfdlgManEdit* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!EditMan(FList.get(), false, none));
    QVERIFY(watch->Answered);

    QString focused;
    watch = WhenModal<TfdlgManEdit>([&focused](TfdlgManEdit* d) {
        QVERIFY(QTest::qWaitForWindowActive(d));
        // The keyboard goes wherever the focus is, as the operator's does.
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        focused = keys->objectName();
        TypeText(keys, QStringLiteral("Сергеев Сергей"));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                        Qt::Key_Return);
    });
    TManItem* added = nullptr;
    QVERIFY(EditMan(FList.get(), false, added));
    QVERIFY(watch->Answered);
    QCOMPARE(focused, QStringLiteral("Edit2"));
    QVERIFY(added);
    QCOMPARE(added->Text(), QStringLiteral("Сергеев Сергей"));
    QCOMPARE(FList->Count(), 4);
}

// A namesake with the same birthday: OK grey and the reason beside it; one
// letter less and both are gone.
void TstDlgManEdit::namesakeSaysWhyOkIsGrey()
{
    FList->Add(QStringLiteral("Смирнов Олег"), false, Day(1990, 1, 1));
    auto dialog = Open(FList->Items(0), false); // Иванов Иван, 01.01.1990
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QCOMPARE(QApplication::focusWidget(), dialog->Edit2);
    QVERIFY(dialog->lblOkReason->text().isEmpty());
    QTest::keyClick(dialog->Edit2, Qt::Key_A, Qt::ControlModifier);
    TypeText(dialog->Edit2, QStringLiteral("СМИРНОВ олег"));
    QVERIFY(!dialog->btnOk->isEnabled());
    QVERIFY(dialog->lblOkReason->isVisible());
    QCOMPARE(dialog->lblOkReason->text(),
             QStringLiteral("Пациент с таким ФИО и датой рождения уже есть"));
    Grab(dialog.get(), QStringLiteral("fdlgManEdit_namesake"));
    QTest::keyClick(dialog->Edit2, Qt::Key_Backspace);
    QVERIFY(dialog->btnOk->isEnabled());
    QVERIFY(dialog->lblOkReason->text().isEmpty());
}

QTEST_MAIN(TstDlgManEdit)
#include "tst_dlgmanedit.moc"

// Restoring a minimised editor sends the window system's show event again;
// the fields keep what the operator typed, and the placement stays.
void TstDlgManEdit::restoredEditorKeepsWhatWasTyped()
{
    auto dialog = Open(FList->Items(2), false);
    QTest::keyClick(dialog->Edit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->Edit2, QStringLiteral("Typed Name"));
    QTest::keyClick(dialog->Edit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->Edit3, QStringLiteral("255"));
    dialog->move(dialog->pos() + QPoint(7, 5));
    const QPoint moved = dialog->pos();
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    qApp->notify(dialog.get(), &hide);
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    qApp->notify(dialog.get(), &show);
    QCOMPARE(dialog->Edit2->text(), QStringLiteral("Typed Name"));
    QCOMPARE(dialog->Edit3->text(), QStringLiteral("255"));
    QCOMPARE(dialog->pos(), moved);
    // A new opening fills the fields again.
    dialog->hide();
    dialog->show();
    QCOMPARE(dialog->Edit2->text(), FList->Items(2)->Text());
}
