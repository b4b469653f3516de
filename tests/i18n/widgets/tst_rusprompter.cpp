// The prompter of the running program: message boxes, file dialogs and the
// input box it shows, and the conversion of "|" filters.
#include "i18n/widgets/messagedlg.h"
#include "i18n/widgets/rusprompter.h"
#include "tests/common/whenmodal.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kelvor;
using kelvor::test::WhenModal;

namespace {

// Presses "Open"/"Save", first typing the name into the dialog's own name
// box when one is given. selectFile() on a shown dialog leaves the box alone
// when it has the focus, so the outcome would depend on when the window got
// activated. A dialog that stays open is rejected, so the test fails instead
// of waiting forever.
bool Accept(QFileDialog* dialog, const QString& name = QString())
{
    if (!name.isEmpty()) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return false;
        }
        edit->setText(name);
    }
    QMetaObject::invokeMethod(dialog, "accept");
    if (!dialog->isVisible())
        return true;
    dialog->reject();
    return false;
}

} // namespace

class TstRusPrompter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void nameFilters_data();
    void nameFilters();
    void messageGoesToMessageForm();
    void openDialogShowsTheRequest();
    void saveDialogAddsDefaultSuffix();
    void cancelledDialogKeepsName();
    void passwordBox_data();
    void passwordBox();

private:
    TRusPrompter FPrompter;
    TPrompter* FPrevious = nullptr;
    QTemporaryDir FDir;
};

void TstRusPrompter::initTestCase()
{
    qputenv("KELVOR_DATA_DIR", FDir.path().toUtf8());
    TRusPrompter::Install();
    QVERIFY(Prompter() != nullptr);
    SetPrompter(&FPrompter);
}

void TstRusPrompter::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("all files") << "Все файлы (*.*)| *.*" << QStringList{"Все файлы (*.*)"};
    QTest::newRow("procedure and all") << "Файл процедуры (*.std)|*.std|Все файлы (*.*)| *.*"
                                       << QStringList{"Файл процедуры (*.std)", "Все файлы (*.*)"};
    QTest::newRow("description without patterns")
        << "Документ Word|*.doc" << QStringList{"Документ Word (*.doc)"};
    QTest::newRow("several patterns")
        << "Тексты (*.txt)|*.txt;*.log" << QStringList{"Тексты (*.txt) (*.txt *.log)"};
    QTest::newRow("no description") << "|*.std" << QStringList{"(*.std)"};
    QTest::newRow("no pattern") << "Всё" << QStringList{"Всё (*)"};
}

void TstRusPrompter::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter), expected);
}

void TstRusPrompter::messageGoesToMessageForm()
{
    QString title;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        QVERIFY(qobject_cast<TMessageForm*>(w));
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(
        PromptMessage(QStringLiteral("Сохранить?"), dkConfirmation, DialogButtons({dbYes, dbNo})),
        mrYes);
    QCOMPARE(title, QStringLiteral("Подтверждение"));
}

void TstRusPrompter::openDialogShowsTheRequest()
{
    QFile existing(FDir.filePath(QStringLiteral("Иванов.std")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    TFileDialogRequest request;
    request.Title = QStringLiteral("Открыть процедуру");
    request.InitialDir = FDir.path();
    request.Filter = QStringLiteral("Файл процедуры (*.std)|*.std|Все файлы (*.*)| *.*");
    request.FilterIndex = 2;
    request.DefaultExt = QStringLiteral(".std");

    QString title, selectedFilter, suffix, dir;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    bool accepted = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        dir = dialog->directory().absolutePath();
        mode = dialog->acceptMode();
        accepted = Accept(dialog, QFileInfo(existing).fileName());
    });
    QString name;
    QVERIFY(Prompter()->FileDlg(request, name));
    QVERIFY(accepted);
    QCOMPARE(name, existing.fileName());
    QCOMPARE(title, request.Title);
    QCOMPARE(filters, (QStringList{"Файл процедуры (*.std)", "Все файлы (*.*)"}));
    QCOMPARE(selectedFilter, QStringLiteral("Все файлы (*.*)"));
    QCOMPARE(suffix, QStringLiteral("std"));
    QCOMPARE(dir, QDir(FDir.path()).absolutePath());
    QCOMPARE(mode, QFileDialog::AcceptOpen);
}

void TstRusPrompter::saveDialogAddsDefaultSuffix()
{
    TFileDialogRequest request;
    request.Save = true;
    request.InitialDir = FDir.path();
    request.Filter = QStringLiteral("Документ Word (*.doc)|*.doc");
    request.DefaultExt = QStringLiteral(".doc");
    request.FileName = QStringLiteral("Отчёт");

    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool accepted = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        mode = dialog->acceptMode();
        accepted = Accept(dialog);
    });
    QString name;
    QVERIFY(Prompter()->FileDlg(request, name));
    QVERIFY(accepted);
    QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("Отчёт.doc"));
    QCOMPARE(mode, QFileDialog::AcceptSave);
}

void TstRusPrompter::cancelledDialogKeepsName()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Все файлы (*.*)| *.*");
    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QString name = QStringLiteral("keep");
    QVERIFY(!Prompter()->FileDlg(request, name));
    QCOMPARE(name, QStringLiteral("keep"));
}

void TstRusPrompter::passwordBox_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed") << true << true << "KT93.WQ";
    QTest::newRow("plain") << true << false << "KT93.WQ";
    QTest::newRow("cancelled") << false << true << "";
}

void TstRusPrompter::passwordBox()
{
    QFETCH(bool, accept);
    QFETCH(bool, secret);
    QFETCH(QString, expected);

    QString caption, label;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        label = dialog->labelText();
        echo = dialog->textEchoMode();
        dialog->setTextValue(QStringLiteral("KT93.WQ"));
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    QCOMPARE(InputBox(QStringLiteral("Инженерный пароль"),
                      QStringLiteral("Ввод инженерного пароля"), QString(), secret),
             expected);
    QCOMPARE(caption, QStringLiteral("Инженерный пароль"));
    QCOMPARE(label, QStringLiteral("Ввод инженерного пароля"));
    QCOMPARE(echo, secret ? QLineEdit::Password : QLineEdit::Normal);
}

QTEST_MAIN(TstRusPrompter)
#include "tst_rusprompter.moc"
