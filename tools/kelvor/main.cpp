// The desktop program: one main window; every message box and file dialog
// through the Russian dialogs, errors escaping a handler shown in the error box.
#include "base/datafolder.h"
#include "base/prompt.h"
#include "app/qttranslations.h"
#include "app/widgets/application.h"
#include "i18n/widgets/rusprompter.h"
#include "ui/main/fmmain.h"

#include <QDir>
#include <QLockFile>

int main(int argc, char* argv[])
{
    kelvor::TKelvorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvor"));
    // No application display name: Qt would append it to every window title
    // ("Кельвор \"Омуста\" 1.0 — Кельвор").
    kelvor::InstallQtTranslations();
    // The menu entry (kelvor.desktop): its icon for the window on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvor"));
    kelvor::TRusPrompter::Install();

    // One running copy per data folder: a second one would overwrite the
    // first one's directory and settings.
    QDir().mkpath(kelvor::DataFolder());
    QLockFile lock(kelvor::DataFilePath(QStringLiteral(".lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(100)) {
        kelvor::PromptMessage(QStringLiteral("Программа уже запущена! Одновременно может "
                                             "работать только одна копия."),
                              kelvor::dkWarning, kelvor::DialogButtons({kelvor::dbOK}));
        return 1;
    }

    kelvor::TFmMain window;
    window.show();
    return app.exec();
}
