// The directory dialog: the grid of one kind sorted by name, preselection,
// choosing through ChooseMan, adding, changing and deleting entries with the
// directory file saved after each change, the menu's enabling and shortcuts,
// and the drawing of the cells.
#include "directory/widgets/dlgman.h"

#include "dirdlgfixture.h"

#include "base/prompt.h"
#include "directory/widgets/dlgmanedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kelvor;
using namespace dirdlgtest;

class TstDlgMan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyDirectory();
    void gridOfOneKindSorted();
    void preselection_data();
    void preselection();
    void chooseMan();
    void addThroughTheEditor();
    void changeThroughTheEditor();
    void cancelledEditSavesNothing();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void shortcutsOfTheMenu();
    void cellsDrawn();
    void exitApplicationCancels();
    void namesakesToldApartByBirthday();
    void buttonsBesideOk();

private:
    // The directory as the file holds it: "text|note|birthday" per entry.
    QStringList SavedEntries() const;
    QStringList Column(const TfdlgMan& dialog, int col) const;

    TDataDir FDataDir;
    TPromptLog* FPrompts = nullptr;
    std::unique_ptr<TManList> FList;
};

void TstDlgMan::initTestCase()
{
    QVERIFY(FDataDir.IsValid());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TstDlgMan::init()
{
    QFile::remove(ManListFileName());
    FPrompts = new TPromptLog;
    FList = TBaseItem::Make<TManList>();
    // In list order, not in name order; a doctor among the patients.
    FList->Add(QStringLiteral("Яковлев Яков"), false, Day(1970, 3, 3));
    FList->Add(QStringLiteral("абрамова Анна"), false, Day(1980, 1, 1) + 0.5);
    FList->Add(QStringLiteral("Смирнов С.С."), true, 0);
    FList->Add(QStringLiteral("Борисов Борис"), false, Day(1990, 2, 2));
    FList->Items(3)->SetNote(QStringLiteral("первая\r\nвторая\r\n"));
}

void TstDlgMan::cleanup()
{
    StopModalWatches();
    FList.reset();
    delete FPrompts;
    FPrompts = nullptr;
}

QStringList TstDlgMan::SavedEntries() const
{
    auto saved = TBaseItem::Make<TManList>();
    if (!saved->LoadFromFile(ManListFileName()))
        return {QStringLiteral("<not saved>")};
    QStringList entries;
    for (int i = 0; i < saved->Count(); ++i) {
        const TManItem* man = saved->Items(i);
        entries << man->Text() + QLatin1Char('|') + man->Note() + QLatin1Char('|') +
                       QString::number(man->Birthday());
    }
    return entries;
}

QStringList TstDlgMan::Column(const TfdlgMan& dialog, int col) const
{
    QStringList cells;
    for (int r = 1; r < dialog.RowCount(); ++r)
        cells << dialog.Cells(col, r);
    return cells;
}

void TstDlgMan::emptyDirectory()
{
    auto empty = TBaseItem::Make<TManList>();
    empty->Add(QStringLiteral("Смирнов С.С."), true, 0); // of the other kind
    TfdlgMan dialog;
    dialog.SetParam(empty.get(), false, QStringLiteral("Кто-то"), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Справочник пациентов"));
    QCOMPARE(dialog.lblCaption->text(), QStringLiteral("Выберите пациента"));
    QCOMPARE(dialog.RowCount(), 2);
    QCOMPARE(dialog.Row(), 1);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(dialog.Cells(c, 1), QString());
    QCOMPARE(dialog.RowItem(1), nullptr);
    QVERIFY(dialog.pmiAdd->isEnabled());
    QVERIFY(!dialog.pmiChn->isEnabled());
    QVERIFY(!dialog.pmiDel->isEnabled());
    QCOMPARE(dialog.GetParams(), -1);

    // Change and delete on the empty row do nothing, not even ask.
    dialog.pmiChnClick();
    dialog.pmiDelClick();
    QVERIFY(FPrompts->Entries.isEmpty());
    QVERIFY(!QFile::exists(ManListFileName()));

    // OK on the empty row: true, with no entry chosen.
    auto watch =
        WhenModal<TfdlgMan>([](TfdlgMan* d) { QTest::mouseClick(d->btnOk, Qt::LeftButton); });
    int position = 99;
    QVERIFY(ChooseMan(empty.get(), false, QString(), 0, position));
    QVERIFY(watch->Answered);
    QCOMPARE(position, -1);
}

void TstDlgMan::gridOfOneKindSorted()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    QCOMPARE(dialog.Cells(1, 0), QStringLiteral("ФИО"));
    QCOMPARE(dialog.Cells(2, 0), QStringLiteral("Дополнительно"));
    QCOMPARE(dialog.RowCount(), 4);
    QCOMPARE(Column(dialog, 0), QStringList({"1. ", "2. ", "3. "}));
    QCOMPARE(Column(dialog, 1), QStringList({"абрамова Анна", "Борисов Борис", "Яковлев Яков"}));
    QCOMPARE(Column(dialog, 2), QStringList({"", "первая\r\nвторая\r\n", ""}));
    QCOMPARE(dialog.RowItem(3), FList->Items(0));

    dialog.SetParam(FList.get(), true, QString(), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Справочник врачей"));
    QCOMPARE(dialog.lblCaption->text(), QStringLiteral("Выберите врача"));
    QCOMPARE(Column(dialog, 1), QStringList({"Смирнов С.С."}));
    QVERIFY(dialog.pmiChn->isEnabled());
    QVERIFY(dialog.pmiDel->isEnabled());
}

void TstDlgMan::preselection_data()
{
    QTest::addColumn<bool>("doctor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("birthday");
    QTest::addColumn<int>("position"); // in the list; -1: the first row stays current

    QTest::newRow("same name and day") << false << "БОРИСОВ борис" << Day(1990, 2, 2) + 0.9 << 3;
    QTest::newRow("same name, another day") << false << "Борисов Борис" << Day(1990, 2, 3) << -1;
    // The birthday counts also when it is 0.
    QTest::newRow("patient asked without birthday") << false << "Яковлев Яков" << 0.0 << -1;
    QTest::newRow("doctor stored without birthday") << true << "Смирнов С.С." << 0.0 << 2;
    QTest::newRow("unknown name") << false << "Никто" << 0.0 << -1;
}

void TstDlgMan::preselection()
{
    QFETCH(bool, doctor);
    QFETCH(QString, text);
    QFETCH(double, birthday);
    QFETCH(int, position);

    TfdlgMan dialog;
    dialog.SetParam(FList.get(), doctor, text, birthday);
    if (position >= 0) {
        QCOMPARE(dialog.GetParams(), position);
    } else {
        QCOMPARE(dialog.Row(), 1);
        QCOMPARE(dialog.GetParams(), FList->IndexOfItem(dialog.RowItem(1)));
    }
    QCOMPARE(dialog.sg->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(dialog.sg->selectionModel()->selectedRows().first().row(), dialog.Row() - 1);
}

void TstDlgMan::chooseMan()
{
    // The entry asked for is current when the dialog opens; OK returns the
    // entry of the row the operator moved to.
    auto watch = WhenModal<TfdlgMan>([](TfdlgMan* d) {
        QCOMPARE(d->Cells(1, d->Row()), QStringLiteral("Борисов Борис"));
        d->sg->setFocus();
        QTest::keyClick(d->sg, Qt::Key_Down);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    int position = -1;
    QVERIFY(
        ChooseMan(FList.get(), false, QStringLiteral("Борисов Борис"), Day(1990, 2, 2), position));
    QVERIFY(watch->Answered);
    QCOMPARE(position, 0); // Яковлев, the row below
    QCOMPARE(ChooseMan(nullptr, false, QString(), 0, position), false);

    // Cancel (Esc) returns false and leaves the position alone.
    watch = WhenModal<TfdlgMan>([](TfdlgMan* d) { QTest::keyClick(d->sg, Qt::Key_Escape); });
    position = 7;
    QVERIFY(!ChooseMan(FList.get(), false, QString(), 0, position));
    QVERIFY(watch->Answered);
    QCOMPARE(position, 7);

    // The form the main window uses: the position, or -1 for Cancel.
    watch = WhenModal<TfdlgMan>([](TfdlgMan* d) { QTest::mouseClick(d->btnOk, Qt::LeftButton); });
    QCOMPARE(ChooseMan(FList.get(), true, QStringLiteral("Смирнов С.С."), 0), 2);
    watch = WhenModal<TfdlgMan>([](TfdlgMan* d) { d->reject(); });
    QCOMPARE(ChooseMan(FList.get(), true, QStringLiteral("Смирнов С.С."), 0), -1);
    QVERIFY(watch->Answered);
    // Choosing saves nothing.
    QVERIFY(!QFile::exists(ManListFileName()));
}

void TstDlgMan::addThroughTheEditor()
{
    // The whole way from the main window: the directory, "Добавить" on its
    // context menu key, the editor, OK, and OK on the new row.
    auto editor = WhenModal<TfdlgManEdit>([](TfdlgManEdit* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Новый пациент"));
        e->Edit2->setFocus();
        TypeText(e->Edit2, QStringLiteral("Вершинина Вера"));
        e->SetBirthday(Day(2000, 6, 1));
        TypeText(e->Memo1, QStringLiteral("строка\nещё"));
        QTest::mouseClick(e->btnOk, Qt::LeftButton);
    });
    QStringList rowsAfterAdd;
    auto chooser = WhenModal<TfdlgMan>([&rowsAfterAdd, this](TfdlgMan* d) {
        // Shortcuts answer only in the active window, and a shown dialog
        // becomes active a little later.
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->sg->setFocus();
        QTest::keyClick(d->sg, Qt::Key_Insert, Qt::ControlModifier);
        rowsAfterAdd = Column(*d, 1);
        QTest::keyClick(d->sg, Qt::Key_Return);
    });
    const int position = ChooseMan(FList.get(), false, QString(), 0);
    QVERIFY(chooser->Answered);
    QVERIFY(editor->Answered);
    QCOMPARE(rowsAfterAdd,
             QStringList({"абрамова Анна", "Борисов Борис", "Вершинина Вера", "Яковлев Яков"}));
    QCOMPARE(position, 4);
    QCOMPARE(FList->Items(4)->Text(), QStringLiteral("Вершинина Вера"));
    QCOMPARE(SavedEntries().value(4),
             QStringLiteral("Вершинина Вера|строка\r\nещё\r\n|%1").arg(Day(2000, 6, 1)));
}

void TstDlgMan::changeThroughTheEditor()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QStringLiteral("Яковлев Яков"), Day(1970, 3, 3));
    auto editor = WhenModal<TfdlgManEdit>([](TfdlgManEdit* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Редакция пациента"));
        QCOMPARE(e->Edit2->text(), QStringLiteral("Яковлев Яков"));
        e->Edit2->setText(QStringLiteral("Аксёнов Яков"));
        e->Memo1->setPlainText(QStringLiteral("сменил фамилию"));
        QTest::mouseClick(e->btnOk, Qt::LeftButton);
    });
    dialog.pmiChnClick();
    QVERIFY(editor->Answered);
    // The changed entry moved to its new place in the order and stays current.
    QCOMPARE(Column(dialog, 1), QStringList({"абрамова Анна", "Аксёнов Яков", "Борисов Борис"}));
    QCOMPARE(dialog.Row(), 2);
    QCOMPARE(dialog.Cells(2, 2), QStringLiteral("сменил фамилию\r\n"));
    QCOMPARE(dialog.GetParams(), 0);
    QCOMPARE(SavedEntries().value(0),
             QStringLiteral("Аксёнов Яков|сменил фамилию\r\n|%1").arg(Day(1970, 3, 3)));

    // A double-click opens the editor on the clicked row.
    QString edited;
    editor = WhenModal<TfdlgManEdit>([&edited](TfdlgManEdit* e) {
        e->reject();
        edited = e->Edit2->text();
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect cell = dialog.sg->visualItemRect(dialog.sg->item(2, 0));
    // The test library delivers a double-click only after a click.
    QTest::mouseClick(dialog.sg->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(dialog.Row(), 3);
    QTest::mouseDClick(dialog.sg->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(editor->Answered);
    QCOMPARE(edited, QStringLiteral("Борисов Борис"));
}

void TstDlgMan::cancelledEditSavesNothing()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    auto editor = WhenModal<TfdlgManEdit>([](TfdlgManEdit* e) {
        e->Edit2->setText(QStringLiteral("Изменено"));
        e->reject();
    });
    dialog.pmiChnClick();
    QVERIFY(editor->Answered);
    editor = WhenModal<TfdlgManEdit>([](TfdlgManEdit* e) {
        e->Edit2->setText(QStringLiteral("Новый"));
        e->reject();
    });
    dialog.pmiAddClick();
    QVERIFY(editor->Answered);
    QCOMPARE(FList->Count(), 4);
    QCOMPARE(FList->Items(1)->Text(), QStringLiteral("абрамова Анна"));
    QVERIFY(!QFile::exists(ManListFileName()));
}

void TstDlgMan::deleteAsksFirst_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");

    const QStringList all{"абрамова Анна", "Борисов Борис", "Яковлев Яков"};
    QTest::newRow("No") << 2 << mrNo << all << 2;
    QTest::newRow("box closed") << 2 << mrCancel << all << 2;
    QTest::newRow("first") << 1 << mrYes << QStringList{"Борисов Борис", "Яковлев Яков"} << 1;
    QTest::newRow("middle") << 2 << mrYes << QStringList{"абрамова Анна", "Яковлев Яков"} << 2;
    QTest::newRow("last") << 3 << mrYes << QStringList{"абрамова Анна", "Борисов Борис"} << 2;
}

void TstDlgMan::deleteAsksFirst()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    QFETCH(int, current);

    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    dialog.SetRow(row);
    const QString name = dialog.Cells(1, row);
    FPrompts->Answers = {answer};
    dialog.pmiDelClick();

    QCOMPARE(FPrompts->Entries.size(), 1);
    QCOMPARE(FPrompts->Entries[0].Msg,
             QStringLiteral("Вы действительно хотите удалить \"%1\"?").arg(name));
    QCOMPARE(FPrompts->Entries[0].Kind, dkConfirmation);
    QCOMPARE(FPrompts->Entries[0].Buttons, DialogButtons({dbYes, dbNo}));
    QCOMPARE(FPrompts->Entries[0].Default, dbYes); // the automatic default of the dialog
    QCOMPARE(Column(dialog, 1), rows);
    QCOMPARE(dialog.Row(), current);
    if (answer == mrYes) {
        QCOMPARE(FList->Count(), 3);
        QCOMPARE(FList->IndexOfText(name), -1);
        QCOMPARE(SavedEntries().size(), 3);
        QVERIFY(!SavedEntries().join(QLatin1Char('\n')).contains(name));
    } else {
        QCOMPARE(FList->Count(), 4);
        QVERIFY(!QFile::exists(ManListFileName()));
    }
}

void TstDlgMan::shortcutsOfTheMenu()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.sg->setFocus();
    QCOMPARE(dialog.pmiAdd->shortcut(), QKeySequence(QStringLiteral("Ctrl+Ins")));
    QCOMPARE(dialog.pmiChn->shortcut(), QKeySequence(QStringLiteral("Ctrl+Space")));
    QCOMPARE(dialog.pmiDel->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));

    // The context menu of the grid holds the three commands.
    const QPoint inside = dialog.sg->visualItemRect(dialog.sg->item(0, 0)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inside,
                                dialog.sg->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(dialog.sg->viewport(), &menuEvent);
    QVERIFY(dialog.popGrid->isVisible());
    QStringList items;
    for (const QAction* a : dialog.popGrid->actions())
        items << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    QCOMPARE(items, QStringList({"Добавить", "Изменить", "Удалить"}));
    dialog.popGrid->close();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.sg->setFocus();

    FPrompts->Answers = {mrNo};
    QTest::keyClick(dialog.sg, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(FPrompts->Entries.size(), 1);

    QString edited;
    auto editor = WhenModal<TfdlgManEdit>([&edited](TfdlgManEdit* e) {
        e->reject();
        edited = e->windowTitle() + QLatin1Char('/') + e->Edit2->text();
    });
    QTest::keyClick(dialog.sg, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(editor->Answered);
    QCOMPARE(edited, QStringLiteral("Редакция пациента/абрамова Анна"));

    // On an empty directory only "Добавить" answers its key.
    auto empty = TBaseItem::Make<TManList>();
    dialog.SetParam(empty.get(), false, QString(), 0);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.sg->setFocus();
    QTest::keyClick(dialog.sg, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(FPrompts->Entries.size(), 1);
    editor = WhenModal<TfdlgManEdit>([&edited](TfdlgManEdit* e) {
        e->reject();
        edited = e->windowTitle();
    });
    QTest::keyClick(dialog.sg, Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(editor->Answered);
    QCOMPARE(edited, QStringLiteral("Новый пациент"));
    QApplication::sendEvent(dialog.sg->viewport(), &menuEvent);
    items.clear();
    for (const QAction* a : dialog.popGrid->actions())
        items << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    QCOMPARE(items, QStringList({"Добавить", "Изменить (off)", "Удалить (off)"}));
    dialog.popGrid->close();
}

void TstDlgMan::cellsDrawn()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QStringLiteral("Яковлев Яков"), Day(1970, 3, 3));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Grab(&dialog, QStringLiteral("fdlgMan"));
    const QImage image = dialog.sg->grab().toImage();
    const auto pixelIn = [&](int row, int col) {
        const QRect cell = dialog.sg->visualItemRect(dialog.sg->item(row - 1, col - 1));
        const QPoint p = dialog.sg->viewport()->mapTo(dialog.sg, cell.topLeft() + QPoint(1, 2));
        return image.pixelColor(p);
    };
    const QPalette pal = QGuiApplication::palette();
    // Odd rows white, even rows light blue, the current row highlighted.
    QCOMPARE(pixelIn(1, 1), pal.color(QPalette::Active, QPalette::Base));
    QCOMPARE(pixelIn(2, 2), QColor(240, 251, 255));
    QCOMPARE(pixelIn(3, 1), pal.color(QPalette::Active, QPalette::Highlight));
    // The header row in the button colour, closed by a line in the shadow colour.
    const QImage header = dialog.sg->horizontalHeader()->grab().toImage();
    QCOMPARE(header.pixel(5, 2), pal.color(QPalette::Active, QPalette::Button).rgb());
    QCOMPARE(header.pixel(5, header.height() - 1),
             pal.color(QPalette::Active, QPalette::Dark).rgb());
    // The caption strip recoloured grey.
    QCOMPARE(dialog.Panel4->grab().toImage().pixel(2, 2), QColor(141, 142, 143).rgb());
}

void TstDlgMan::exitApplicationCancels()
{
    TFmBase other(nullptr);
    auto watch = WhenModal<TfdlgMan>([&other](TfdlgMan* d) {
        QCOMPARE(d->FBase->Name(), QStringLiteral("fdlgMan"));
        // A reload command reaches nobody; an exit command closes the dialog.
        other.SendEvent(betCommand, QStringLiteral("RELOAD:EXIT_APPLICATION"));
        QVERIFY(d->isVisible());
        other.SendEvent(betCommand, QStringLiteral("EXIT_APPLICATION"));
    });
    int position = 5;
    QVERIFY(
        !ChooseMan(FList.get(), false, QStringLiteral("Борисов Борис"), Day(1990, 2, 2), position));
    QVERIFY(watch->Answered);
    QCOMPARE(position, 5);
}

QTEST_MAIN(TstDlgMan)
#include "tst_dlgman.moc"

// Two people of the same name: the birthday, in its own column between the
// name and the note, tells them apart. Doctors are kept without one.
void TstDlgMan::namesakesToldApartByBirthday()
{
    const int second = FList->Add(QStringLiteral("Борисов Б."), false, Day(1955, 11, 30));
    FList->Items(second)->WriteText(QStringLiteral("Борисов Борис"));
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.Cells(3, 0), QStringLiteral("Дата рождения"));
    QCOMPARE(Column(dialog, 1),
             QStringList({"абрамова Анна", "Борисов Борис", "Борисов Борис", "Яковлев Яков"}));
    QCOMPARE(Column(dialog, 3),
             QStringList({"01.01.1980", "02.02.1990", "30.11.1955", "03.03.1970"}));
    // On the screen: right of the name, left of the note.
    const QHeaderView* header = dialog.sg->horizontalHeader();
    QVERIFY(!dialog.sg->isColumnHidden(2));
    QVERIFY(header->sectionViewportPosition(2) > header->sectionViewportPosition(0));
    QVERIFY(header->sectionViewportPosition(2) < header->sectionViewportPosition(1));
    // The caption and the dates whole.
    QVERIFY(dialog.sg->columnWidth(2) >
            header->fontMetrics().horizontalAdvance(QStringLiteral("Дата рождения")) + 4);
    QVERIFY(dialog.sg->columnWidth(2) >
            dialog.sg->fontMetrics().horizontalAdvance(QStringLiteral("30.11.1955")) + 4);
    Grab(&dialog, QStringLiteral("fdlgMan_namesakes"));

    dialog.SetParam(FList.get(), true, QString(), 0);
    QVERIFY(dialog.sg->isColumnHidden(2));
    QCOMPARE(Column(dialog, 3), QStringList({""}));
}

// Add, change and delete as buttons beside OK, pressed with the mouse; they
// follow the current row like the menu.
void TstDlgMan::buttonsBesideOk()
{
    TfdlgMan dialog;
    dialog.SetParam(FList.get(), false, QString(), 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (QPushButton* b : {dialog.btnAdd, dialog.btnChn, dialog.btnDel})
        QVERIFY(b->isVisible() && b->isEnabled());
    QCOMPARE(dialog.btnAdd->text(), QStringLiteral("Добавить"));
    QCOMPARE(dialog.btnChn->text(), QStringLiteral("Изменить"));
    QCOMPARE(dialog.btnDel->text(), QStringLiteral("Удалить"));

    auto editor = WhenModal<TfdlgManEdit>([](TfdlgManEdit* e) {
        QVERIFY(QTest::qWaitForWindowActive(e));
        TypeText(QApplication::focusWidget(), QStringLiteral("Веселов Вадим"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
    QVERIFY(editor->Answered);
    QCOMPARE(dialog.Cells(1, dialog.Row()), QStringLiteral("Веселов Вадим"));
    QVERIFY(SavedEntries().join(QLatin1Char(';')).contains(QStringLiteral("Веселов Вадим")));

    // Down to the next row with the keyboard, then "Изменить".
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.sg->setFocus();
    QTest::keyClick(dialog.sg, Qt::Key_Down);
    QString edited;
    editor = WhenModal<TfdlgManEdit>([&edited](TfdlgManEdit* e) {
        edited = e->windowTitle() + QLatin1Char('/') + e->Edit2->text();
        QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.btnChn, Qt::LeftButton);
    QVERIFY(editor->Answered);
    QCOMPARE(edited, QStringLiteral("Редакция пациента/Яковлев Яков"));

    // "Удалить" asks first; yes deletes the current row.
    FPrompts->Answers = {mrYes};
    QTest::mouseClick(dialog.btnDel, Qt::LeftButton);
    QCOMPARE(FPrompts->Entries.size(), 1);
    QCOMPARE(FPrompts->Entries.last().Msg,
             QStringLiteral("Вы действительно хотите удалить \"Яковлев Яков\"?"));
    QCOMPARE(Column(dialog, 1), QStringList({"абрамова Анна", "Борисов Борис", "Веселов Вадим"}));

    // An empty directory: only "Добавить" can be pressed.
    auto empty = TBaseItem::Make<TManList>();
    dialog.SetParam(empty.get(), true, QString(), 0);
    QVERIFY(dialog.btnAdd->isEnabled());
    QVERIFY(!dialog.btnChn->isEnabled());
    QVERIFY(!dialog.btnDel->isEnabled());
    // OK stays the button Enter presses.
    QVERIFY(dialog.btnOk->isDefault());
}
