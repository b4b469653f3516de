// Message dialogs: kinds, buttons, default and cancel buttons, results, the
// layout rules, language-file texts and copying to the clipboard.
#include "i18n/txlang.h"
#include "i18n/widgets/messagedlg.h"
#include "tests/common/whenmodal.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kelvor;
using kelvor::test::WhenModal;

namespace {

void Grab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVOR_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QStringList ButtonNames(const TMessageForm& form)
{
    QStringList names;
    for (const QPushButton* b : form.Buttons())
        names << b->objectName();
    return names;
}

} // namespace

class TstMessageDlg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void defaultAndCancel_data();
    void defaultAndCancel();
    void keysGiveResults_data();
    void keysGiveResults();
    void closingWithoutButtonIsCancel();
    void escapeWithoutCancelButtonKeepsOpen();
    void helpDoesNotClose();
    void captionsAndTexts();
    void layoutPutsButtonsBelowIcon();
    void customKindHasNoIcon();
    void messageIsPlainText();
    void languageFileReplacesTexts();
    void unknownLanguageUsesEnglish();
    void russianIgnoresLanguageFile();
    void ctrlCCopiesTheDialog();
    void ctrlShiftCCopiesNothing();

private:
    std::unique_ptr<QTemporaryDir> FDataDir;
};

void TstMessageDlg::initTestCase()
{
    // The language file is looked up in the data folder: keep it empty.
    FDataDir = std::make_unique<QTemporaryDir>();
    qputenv("KELVOR_DATA_DIR", FDataDir->path().toUtf8());
}

void TstMessageDlg::cleanup()
{
    CurrentLanguage = QStringLiteral("Russian");
    MsgDlgRussian = MsgDlgRussianBuiltIn();
    delete GlobalLang;
    QFile::remove(FDataDir->filePath(QStringLiteral("Resources.lng")));
}

void TstMessageDlg::defaultAndCancel_data()
{
    QTest::addColumn<TDialogButtons>("buttons");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("cancelName");

    QTest::newRow("confirmation") << DialogButtons({dbYes, dbNo}) << QStringList{"Yes", "No"}
                                  << "Yes"
                                  << "No";
    QTest::newRow("warning") << DialogButtons({dbOK}) << QStringList{"OK"} << "OK"
                             << "OK";
    QTest::newRow("ok cancel") << DialogButtons({dbOK, dbCancel}) << QStringList{"OK", "Cancel"}
                               << "OK"
                               << "Cancel";
    QTest::newRow("yes no cancel")
        << DialogButtons({dbCancel, dbNo, dbYes}) << QStringList{"Yes", "No", "Cancel"} << "Yes"
        << "Cancel";
    QTest::newRow("abort retry ignore") << DialogButtons({dbAbort, dbRetry, dbIgnore})
                                        << QStringList{"Abort", "Retry", "Ignore"} << "Retry"
                                        << "";
    QTest::newRow("close only") << DialogButtons({dbClose}) << QStringList{"Close"} << ""
                                << "";
}

void TstMessageDlg::defaultAndCancel()
{
    QFETCH(TDialogButtons, buttons);
    QFETCH(QStringList, names);
    QFETCH(QString, defaultName);
    QFETCH(QString, cancelName);

    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("Сообщение"), dkConfirmation, buttons));
    QCOMPARE(ButtonNames(*form), names);
    QCOMPARE(form->DefaultButton() ? form->DefaultButton()->objectName() : QString(), defaultName);
    QCOMPARE(form->CancelButton() ? form->CancelButton()->objectName() : QString(), cancelName);
    if (form->DefaultButton()) {
        QVERIFY(form->DefaultButton()->isDefault());
        QCOMPARE(form->focusWidget(), form->DefaultButton());
    }
    int defaults = 0;
    for (const QPushButton* b : form->Buttons())
        defaults += b->isDefault();
    QCOMPARE(defaults, defaultName.isEmpty() ? 0 : 1);
}

void TstMessageDlg::keysGiveResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<TDialogButtons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    const TDialogButtons yesNo = DialogButtons({dbYes, dbNo});
    QTest::newRow("confirmation Enter") << int(dkConfirmation) << yesNo << int(Qt::Key_Return) << 6;
    QTest::newRow("confirmation Escape")
        << int(dkConfirmation) << yesNo << int(Qt::Key_Escape) << 7;
    QTest::newRow("warning Enter")
        << int(dkWarning) << DialogButtons({dbOK}) << int(Qt::Key_Return) << 1;
    QTest::newRow("warning Escape")
        << int(dkWarning) << DialogButtons({dbOK}) << int(Qt::Key_Escape) << 1;
    QTest::newRow("error Escape") << int(dkError) << DialogButtons({dbOK, dbCancel})
                                  << int(Qt::Key_Escape) << 2;
}

void TstMessageDlg::keysGiveResults()
{
    QFETCH(int, kind);
    QFETCH(TDialogButtons, buttons);
    QFETCH(int, key);
    QFETCH(int, result);

    bool seen = false;
    WhenModal([&](QWidget* w) {
        seen = qobject_cast<TMessageForm*>(w) != nullptr;
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key(key));
    });
    QCOMPARE(RusMessageDlg(QStringLiteral("Удалить запись?"), TDialogKind(kind), buttons), result);
    QVERIFY(seen);
}

void TstMessageDlg::closingWithoutButtonIsCancel()
{
    WhenModal([](QWidget* w) { w->close(); });
    QCOMPARE(RusMessageDlg(QStringLiteral("Вопрос"), dkConfirmation, DialogButtons({dbYes, dbNo})),
             mrCancel);
}

void TstMessageDlg::escapeWithoutCancelButtonKeepsOpen()
{
    bool openAfterEscape = false;
    WhenModal([&](QWidget* w) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        openAfterEscape = w->isVisible();
        w->findChild<QPushButton*>(QStringLiteral("Ignore"))->click();
    });
    QCOMPARE(
        RusMessageDlg(QStringLiteral("Сбой"), dkError, DialogButtons({dbAbort, dbRetry, dbIgnore})),
        mrIgnore);
    QVERIFY(openAfterEscape);
}

void TstMessageDlg::helpDoesNotClose()
{
    bool openAfterHelp = false;
    WhenModal([&](QWidget* w) {
        w->findChild<QPushButton*>(QStringLiteral("Help"))->click();
        openAfterHelp = w->isVisible();
        w->findChild<QPushButton*>(QStringLiteral("Close"))->click();
    });
    QCOMPARE(
        RusMessageDlg(QStringLiteral("Текст"), dkInformation, DialogButtons({dbHelp, dbClose})),
        mrClose);
    QVERIFY(openAfterHelp);
}

void TstMessageDlg::captionsAndTexts()
{
    const TDialogButtons all = (TDialogButtons(1) << 12) - 1;
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("Текст"), dkWarning, all));
    QStringList texts;
    for (const QPushButton* b : form->Buttons())
        texts << b->text();
    QCOMPARE(texts,
             (QStringList{"&Да", "Н&ет", "OK", "Отмена", "&Прервать", "По&вторить", "&Игнорировать",
                          "&Все", "H&ет для Всех", "Д&а для Всех", "&Помощь", "Закрыть"}));
    QCOMPARE(ButtonNames(*form),
             (QStringList{"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
                          "YesToAll", "Help", "Close"}));
    // Equal widths, advancing left to right, the row centred.
    const QList<QPushButton*> b = form->Buttons();
    for (qsizetype i = 1; i < b.size(); ++i) {
        QCOMPARE(b[i]->width(), b[0]->width());
        QCOMPARE(b[i]->y(), b[0]->y());
        QVERIFY(b[i]->x() > b[i - 1]->x() + b[i - 1]->width());
    }
    QVERIFY(qAbs(b.first()->x() - (form->width() - b.last()->x() - b.last()->width())) <= 1);
    Grab(form.get(), QStringLiteral("messagedlg_all_buttons"));

    const QStringList captions{"Предупреждение", "Ошибка", "Информация", "Подтверждение"};
    for (int kind = dkWarning; kind <= dkConfirmation; ++kind) {
        std::unique_ptr<TMessageForm> f(
            CreateMessageDialog(QStringLiteral("x"), TDialogKind(kind), DialogButtons({dbOK})));
        QCOMPARE(f->windowTitle(), captions[kind]);
    }
}

void TstMessageDlg::layoutPutsButtonsBelowIcon()
{
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(
        QStringLiteral("Необходимо закончить процедуру!"), dkWarning, DialogButtons({dbOK})));
    auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(32, 32));
    QVERIFY(!image->pixmap().isNull());
    QCOMPARE(form->Message->y(), image->y());
    QVERIFY(form->Message->x() >= image->x() + 32);
    QVERIFY(form->Message->height() < 32);
    // The button row starts below the icon, not below the line of text.
    QPushButton* ok = form->Buttons().first();
    QVERIFY(ok->y() > image->y() + 32);
    QCOMPARE(form->height() - (ok->y() + ok->height()), image->y());
    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(qAbs(form->x() + form->width() / 2 - screen.center().x()) <= 1);
    QVERIFY(qAbs(form->y() + form->height() / 2 - screen.center().y()) <= 1);
    Grab(form.get(), QStringLiteral("messagedlg_warning"));

    // A long message wraps at half the screen width.
    std::unique_ptr<TMessageForm> wide(
        CreateMessageDialog(QString(8, QChar(0x0416)).append(QLatin1Char(' ')).repeated(60),
                            dkError, DialogButtons({dbOK})));
    QVERIFY(wide->Message->width() <= screen.width() / 2);
    QVERIFY(wide->Message->height() > 2 * form->Message->height());
    QVERIFY(wide->Buttons().first()->y() > wide->Message->y() + wide->Message->height());
}

void TstMessageDlg::customKindHasNoIcon()
{
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("12-3"), dkCustom, DialogButtons({dbOK})));
    QVERIFY(!form->findChild<QLabel*>(QStringLiteral("Image")));
    QCOMPARE(form->windowTitle(), QStringLiteral("Кельвор"));
    QVERIFY(form->Buttons().first()->y() > form->Message->y() + form->Message->height());
}

void TstMessageDlg::messageIsPlainText()
{
    std::unique_ptr<TMessageForm> form(CreateMessageDialog(QStringLiteral("<b>Иванов</b> & Co"),
                                                           dkInformation, DialogButtons({dbOK})));
    QCOMPARE(form->Message->textFormat(), Qt::PlainText);
    QCOMPARE(form->Message->text(), QStringLiteral("<b>Иванов</b> & Co"));
}

void TstMessageDlg::languageFileReplacesTexts()
{
    QFile lng(FDataDir->filePath(QStringLiteral("Resources.lng")));
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("[Russian]\r\nSMsgDlgYes=&Jes\r\n[English]\r\nSMsgDlgYes=&Sure\r\n"
              "SMsgDlgNo=\r\nSMsgDlgConfirm=Are you sure?\r\n");
    lng.close();
    CurrentLanguage = QStringLiteral("English");

    std::unique_ptr<TMessageForm> form(CreateMessageDialog(
        QStringLiteral("Delete?"), dkConfirmation, DialogButtons({dbYes, dbNo, dbCancel})));
    QStringList texts;
    for (const QPushButton* b : form->Buttons())
        texts << b->text();
    QCOMPARE(texts, (QStringList{"&Sure", "&No", "Cancel"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Are you sure?"));
    // The replacement lasts: the Russian variables now hold the English texts.
    QCOMPARE(MsgDlgRussian.Buttons[dbYes], QStringLiteral("&Sure"));
    QCOMPARE(MsgDlgRussian.Captions[dkError], QStringLiteral("Error"));
    Grab(form.get(), QStringLiteral("messagedlg_english"));
}

void TstMessageDlg::unknownLanguageUsesEnglish()
{
    QFile lng(FDataDir->filePath(QStringLiteral("Resources.lng")));
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("[English]\r\nSMsgDlgYes=&Sure\r\n");
    lng.close();
    CurrentLanguage = QStringLiteral("German");

    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("?"), dkConfirmation, DialogButtons({dbYes, dbNo})));
    QCOMPARE(form->Buttons()[0]->text(), QStringLiteral("&Yes"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Confirm"));
    QCOMPARE(MsgDlgRussian.Buttons[dbYes], QStringLiteral("&Да"));
}

void TstMessageDlg::russianIgnoresLanguageFile()
{
    QFile lng(FDataDir->filePath(QStringLiteral("Resources.lng")));
    QVERIFY(lng.open(QIODevice::WriteOnly));
    lng.write("[Russian]\r\nSMsgDlgYes=&Jes\r\n");
    lng.close();

    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("?"), dkConfirmation, DialogButtons({dbYes, dbNo})));
    QCOMPARE(form->Buttons()[0]->text(), QStringLiteral("&Да"));
    // The file was loaded once, all sections.
    QVERIFY(GlobalLang);
    QVERIFY(GlobalLang->SectionExists(QStringLiteral("Russian")));
}

void TstMessageDlg::ctrlCCopiesTheDialog()
{
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("Удалить запись\r\n\"Иванов\"?"), dkConfirmation,
                            DialogButtons({dbYes, dbNo})));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QString d = QStringLiteral("---------------------------\r\n");
    QCOMPARE(QGuiApplication::clipboard()->text(), d + "Подтверждение\r\n" + d +
                                                       "Удалить запись\r\n\"Иванов\"?\r\n" + d +
                                                       "Да   Нет   \r\n" + d);
    QCOMPARE(form->result(), 0); // copying does not close
}

void TstMessageDlg::ctrlShiftCCopiesNothing()
{
    std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(QStringLiteral("Текст"), dkWarning, DialogButtons({dbOK})));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

QTEST_MAIN(TstMessageDlg)
#include "tst_messagedlg.moc"
