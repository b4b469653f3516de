#include "application.h"

#include "base/prompt.h"

#include <QtDebug>

namespace kelvor {

namespace {

bool gShowing = false;

} // namespace

TKelvorApplication::TKelvorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKelvorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorText(CurrentExceptionText());
    }
    return false;
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

void ShowErrorText(const QString& AText)
{
    if (gShowing) {
        qCritical().noquote() << AText;
        return;
    }
    gShowing = true;
    try {
        PromptMessage(AText, dkError, DialogButtons({dbOK}));
    } catch (...) {
        qCritical().noquote() << AText;
    }
    gShowing = false;
}

} // namespace kelvor
