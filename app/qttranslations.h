#pragma once
// Qt's own texts (file dialogs, the context menus of text fields, standard
// buttons) in Russian, as the rest of the program speaks.
#include <QString>

namespace kelvor {

// Loads Qt's Russian translations ("qtbase_ru") from AFolder, by default
// Qt's translations folder, and installs them in the running application.
// A missing or unreadable file is no error: Qt's texts then stay English.
// True when installed.
bool InstallQtTranslations(const QString& AFolder = QString());

} // namespace kelvor
