#pragma once
// What the main window needs of the application shell: the About page, the
// version text, window styling, the file dialogs, the password box and the
// directory dialog. One place, so the window's code reads as its workflow.
#include "base/datetime.h"

#include <QString>

class QCheckBox;
class QKeyEvent;
class QWidget;

namespace kelvor {
class TManList;
}

namespace kelvor::shell {

// The executable's version without build date.
QString VersionText();
// The About page hosted on a tab; its "Демо" box and its key handler.
QWidget* CreateAboutPage(QWidget* parent);
QCheckBox* AboutDemoBox(QWidget* about);
void AboutKeyDown(QWidget* about, QKeyEvent* key);
// Tab order, fonts and header strips of a window.
void StyleMainForm(QWidget* form);
// The shared file dialogs; filters in the "Text|*.ext" form. False: cancelled.
bool OpenFile(QWidget* parent, const QString& title, const QString& filter, QString& fileName);
bool SaveFile(QWidget* parent, const QString& title, const QString& filter, QString& fileName);
// Asks for the service password; true when it was given exactly.
bool ServicePasswordGiven();
// The directory dialog: the index of the chosen entry, or -1.
int ChooseMan(QWidget* parent, TManList* list, bool doctor, const QString& name,
              TDateTime birthday);
// Opens a web address in the default browser.
void OpenUrl(const QString& url);
// Opens a file with the desktop's default program for it; false when none started.
bool OpenDocument(const QString& fileName);

} // namespace kelvor::shell
