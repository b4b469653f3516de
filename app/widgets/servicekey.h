#pragma once
// The service keys and the service password that guard the settings page and
// the About page's developer panel.
#include <QString>
#include <Qt>

class QKeyEvent;

namespace kelvor {

inline const QString kServicePassword = QStringLiteral("KT93.WQ");

// Ctrl+Shift+Alt with the given key, nothing else.
bool IsServiceKey(const QKeyEvent* AKey, Qt::Key AWanted);
// Asks for the service password in the input box "Инженерный пароль"
// through the prompter; true when the answer is the password (exactly).
bool AskServicePassword();

} // namespace kelvor
