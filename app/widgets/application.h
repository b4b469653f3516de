#pragma once
// The application object of the program and its general error box: an error
// that escapes an event handler or a slot (a read error of a damaged file,
// for example) is shown with its text and the program keeps running.
#include <QApplication>
#include <QString>

#include <exception>

namespace kelvor {

class TKelvorApplication : public QApplication {
    Q_OBJECT
public:
    TKelvorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error text in the error box (error kind, OK) through the prompter.
// An error raised while the box is open is only logged, so a handler that
// fails at every repaint cannot stack boxes without end.
void ShowErrorText(const QString& AText);
// The text of the error being handled; call inside a catch block.
QString CurrentExceptionText();

} // namespace kelvor
