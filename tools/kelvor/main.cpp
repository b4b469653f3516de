// The desktop program: one main window; every message box and file dialog
// through the Russian dialogs, errors escaping a handler shown in the error box.
#include "app/widgets/application.h"
#include "i18n/widgets/rusprompter.h"
#include "ui/main/fmmain.h"

int main(int argc, char* argv[])
{
    kelvor::TKelvorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Кельвор"));
    kelvor::TRusPrompter::Install();
    kelvor::TFmMain window;
    window.show();
    return app.exec();
}
