#pragma once
// Window services: tab order by position, fonts and header strips
// (StyleForm and its steps), and the shared file dialogs.
//
// The old fonts map to the toolkit: a font named "MS Sans Serif" or "Tahoma"
// is what the windows were designed with; ReplaceFontName gives it the family
// list {name, the application's default family}, so Tahoma is used where it
// is installed and the default face (with Cyrillic glyphs) elsewhere. Qt has
// no font pitch: the size normalisation looks at the name and size alone.
#include <QColor>
#include <QString>

class QWidget;

namespace kelvor {

// The grey of header strips and separator lines.
inline const QColor kHeaderStripColor(141, 142, 143);

// Tab order, fonts and header strips of a window (main window with
// ASecondFont false; directory dialogs).
void StyleForm(QWidget* AForm, bool ASecondFont = false);
// The About page's variant: sizes normalised only when asked for, and only
// fonts named "MS Sans Serif" renamed to Tahoma, the window's own included.
void StyleAboutForm(QWidget* AForm, bool ANormalizeSizes);

// Gives the children the tab order of their position: by lower edge, then
// from left to right (key: parent width × (top + height) + left). With
// ARecursive the same inside every child, otherwise the order inside a child
// stays as it was.
void SetTabOrderByPosition(QWidget* AContainer, bool ARecursive);
// Fonts named "MS Sans Serif" (or "Tahoma" with ASecondFont) of size 7, 9, 10
// or 11 points become 8 points; text in the highlight colour becomes navy.
void NormalizeFonts(QWidget* AForm, bool ASecondFont = false);
// Children's fonts named "MS Sans Serif" (any letter case) get AFontName;
// the container's own font gets AFontName whatever it was.
void ReplaceFontName(QWidget* AContainer, const QString& AFontName);
// Separator lines drawn in the shadow colour and header strips (lower than
// 22 pixels, at the top of their parent, in the shadow colour) turn grey.
void PaintHeaderStrips(QWidget* AForm);

// The shared file dialogs, through the prompter. AFilter holds pairs of
// "|"-separated fields, a description and its patterns; an all-files filter
// is added unless it has "*.*". The default extension is that of AFileName,
// else that of the filter's first pattern, and it is appended to a chosen
// name without extension. True and the chosen file in AFileName when
// confirmed; false and AFileName unchanged when cancelled.
bool OpenFileDialog(const QString& ATitle, const QString& AInitialDir, const QString& AFilter,
                    QString& AFileName);
bool SaveFileDialog(const QString& ATitle, const QString& AInitialDir, const QString& AFilter,
                    QString& AFileName);

} // namespace kelvor
