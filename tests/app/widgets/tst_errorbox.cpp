// The general error box: an error escaping a slot or an event handler is
// shown with its text, and the program keeps running.
#include "base/prompt.h"
#include "app/widgets/application.h"
#include "base/errors.h"
#include "i18n/widgets/messagedlg.h"
#include "i18n/widgets/rusprompter.h"
#include "tests/common/whenmodal.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kelvor;
using kelvor::test::WhenModal;

namespace {

// A button whose press fails like a reader of a damaged file.
class TFailingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent*) override { throw EReadError(SReadError); }
};

} // namespace

class TstErrorBox : public QObject {
    Q_OBJECT

private slots:
    void errorInSlotIsShown_data();
    void errorInSlotIsShown();
    void errorInEventHandlerIsShown();
    void realBoxShowsTheText();
    void errorWhileTheBoxIsOpenIsOnlyLogged();
};

void TstErrorBox::errorInSlotIsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("read error") << 0 << "Stream read error";
    QTest::newRow("list index") << 1 << "List index out of bounds (7)";
    QTest::newRow("Russian text") << 2 << "Файл повреждён";
    QTest::newRow("not an exception class") << 3 << "Неизвестная ошибка";
}

void TstErrorBox::errorInSlotIsShown()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    TPromptLog log;
    QTimer::singleShot(0, qApp, [kind] {
        switch (kind) {
        case 0:
            throw EReadError(SReadError);
        case 1:
            throw EListError(7);
        case 2:
            throw std::runtime_error("Файл повреждён");
        default:
            throw 42;
        }
    });
    bool later = false;
    QTimer::singleShot(5, qApp, [&later] { later = true; });
    QTRY_VERIFY(later); // the program went on running
    QCOMPARE(log.Entries.size(), 1);
    QCOMPARE(log.Entries[0].Msg, text);
    QCOMPARE(log.Entries[0].Kind, dkError);
    QCOMPARE(log.Entries[0].Buttons, DialogButtons({dbOK}));
}

void TstErrorBox::errorInEventHandlerIsShown()
{
    TPromptLog log;
    TFailingButton button(QStringLiteral("Открыть"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(log.Entries.size(), 1);
    QCOMPARE(log.Entries[0].Msg, QStringLiteral("Stream read error"));
    QVERIFY(button.isVisible());
}

void TstErrorBox::realBoxShowsTheText()
{
    TRusPrompter prompter;
    TPrompter* previous = SetPrompter(&prompter);
    QString shown, caption;
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TMessageForm*>(w);
        QVERIFY(form);
        shown = form->Message->text();
        caption = form->windowTitle();
        const QString dir = qEnvironmentVariable("KELVOR_GRAB_DIR");
        if (!dir.isEmpty())
            form->grab().save(dir + QStringLiteral("/errorbox.png"));
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
    });
    QTimer::singleShot(0, qApp, [] { throw EReadError(SInvalidPropertyValue); });
    QTRY_COMPARE(shown, QStringLiteral("Invalid property value"));
    QCOMPARE(caption, QStringLiteral("Ошибка"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    SetPrompter(previous);
}

void TstErrorBox::errorWhileTheBoxIsOpenIsOnlyLogged()
{
    TRusPrompter prompter;
    TPrompter* previous = SetPrompter(&prompter);
    int boxes = 0;
    WhenModal([&](QWidget* w) {
        // A second failure while the box is open: logged, no second box.
        QTest::ignoreMessage(QtCriticalMsg, "second");
        QTimer::singleShot(0, qApp, [] { throw std::runtime_error("second"); });
        QTimer::singleShot(50, w, [w, &boxes] {
            for (QWidget* top : QApplication::topLevelWidgets())
                boxes += qobject_cast<TMessageForm*>(top) && top->isVisible();
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        });
    });
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("first"); });
    QTRY_VERIFY(boxes > 0);
    QCOMPARE(boxes, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    SetPrompter(previous);
}

int main(int argc, char** argv)
{
    TKelvorApplication app(argc, argv);
    TstErrorBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorbox.moc"
