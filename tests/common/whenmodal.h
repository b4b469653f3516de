#pragma once
// Answers a modal dialog from inside its own event loop: the action runs on
// the dialog as soon as one is shown.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kelvor::test {

inline void WhenModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

} // namespace kelvor::test
