#pragma once
// Helpers of the directory dialog tests: a data folder of their own, modal
// dialogs answered from a timer (never left hanging), typing Cyrillic text
// and grabbing windows for a look.
#include "directory/manlist.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace dirdlgtest {

inline kelvor::TDateTime Day(int y, int m, int d)
{
    return kelvor::ManDateFromQt(QDate(y, m, d));
}

// The directory file, the placement folder and the rest of the data folder
// go to a temporary folder.
class TDataDir {
public:
    TDataDir() { qputenv("KELVOR_DATA_DIR", FDir.path().toUtf8()); }
    bool IsValid() const { return FDir.isValid(); }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

// Owns the timers of the modal watches, so that a test's cleanup can stop
// the watches it left waiting.
inline QObject* ModalWatchOwner()
{
    static QObject* owner = new QObject;
    return owner;
}

inline void StopModalWatches()
{
    qDeleteAll(ModalWatchOwner()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

struct TModalWatch {
    bool Answered = false;
    bool TimedOut = false;
};

// Runs action on the first modal dialog of class T that is shown. When none
// comes within timeoutMs, every open modal dialog is rejected so that the
// test goes on (and fails on the watch) instead of hanging. A dialog the
// action leaves open is rejected.
template <class T>
std::shared_ptr<TModalWatch> WhenModal(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto watch = std::make_shared<TModalWatch>();
    auto* timer = new QTimer(ModalWatchOwner());
    timer->setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* dialog = qobject_cast<T*>(modal); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            watch->Answered = true;
            QPointer<T> open(dialog);
            action(dialog);
            // An action that failed a check before it closed the dialog.
            if (open && open->isVisible() && QApplication::activeModalWidget() == open)
                open->reject();
            return;
        }
        if (clock.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            watch->TimedOut = true;
            for (int i = 0; i < 10; ++i) {
                auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!open)
                    break;
                open->reject();
            }
        }
    });
    timer->start();
    return watch;
}

// Types text character by character (keyClicks cannot send Cyrillic).
inline void TypeText(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Saves a picture of the window when KELVOR_GRAB_DIR names a folder.
inline void Grab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVOR_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace dirdlgtest
