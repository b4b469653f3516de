#pragma once
// Message dialogs: every message box of the program is a TMessageForm shown by
// RusMessageDlg, with an icon, the message and a row of buttons. Captions and
// button texts are Russian unless the current language has a section in
// "Resources.lng".
#include "base/prompt.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace kelvor {

// Captions of the kinds dkWarning … dkConfirmation and texts of the buttons
// dbYes … dbClose, in the order of their enumerations.
struct TMsgDlgTexts {
    QString Captions[4];
    QString Buttons[12];
};

// The Russian texts: built in, replaced from the language file when another
// language is current; a replacement lasts for the rest of the run.
extern TMsgDlgTexts MsgDlgRussian;
// The built-in texts (tests put the Russian ones back with these).
const TMsgDlgTexts& MsgDlgRussianBuiltIn();
const TMsgDlgTexts& MsgDlgEnglish();
// Language-file keys of the captions and the buttons.
extern const char* const MsgDlgCaptionKeys[4];
extern const char* const MsgDlgButtonKeys[12];
// Component names of the buttons ("Yes", "No", "OK", …).
extern const char* const MsgDlgButtonNames[12];

// Loads GlobalLang from "Resources.lng" the first time, then picks the texts
// for CurrentLanguage: the Russian variables (replaced from the language file
// for a language other than Russian) when the language is Russian or has a
// section, the English built-ins otherwise.
const TMsgDlgTexts& ChooseMsgDlgTexts();

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    // An empty dialog window in the message font.
    explicit TMessageForm(QWidget* AOwner = nullptr);

    QLabel* Message = nullptr;

    QList<QPushButton*> Buttons() const { return FButtons; }
    QPushButton* DefaultButton() const { return FDefault; }
    QPushButton* CancelButton() const { return FCancel; }
    // What Ctrl+C puts on the clipboard.
    QString CopyText() const;

    // Builds the icon, the message and the buttons of a message box.
    void Build(const QString& AMsg, TDialogKind ADlgType, TDialogButtons AButtons,
               TDialogButton ADefaultButton, const TMsgDlgTexts& ATexts);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window any other way than with a button gives mrCancel.
    void reject() override;

private:
    bool PreviewKey(QKeyEvent* e);

    QList<QPushButton*> FButtons;
    QPushButton* FDefault = nullptr;
    QPushButton* FCancel = nullptr;
};

// The dialog of RusMessageDlg, built but not shown, centred on the screen.
// defaultButton dbClose chooses OK, else Yes, else Retry.
TMessageForm* CreateMessageDialog(const QString& AMsg, TDialogKind ADlgType,
                                  TDialogButtons AButtons, TDialogButton ADefaultButton = dbClose);

// Shows the message box modally and returns the result of the button that
// closed it (mrYes 6, mrNo 7, mrOk 1, …; mrCancel when the window was closed
// otherwise). The help context is accepted and ignored: there is no help.
int RusMessageDlg(const QString& AMsg, TDialogKind ADlgType, TDialogButtons AButtons,
                  int AHelpCtx = 0, TDialogButton ADefaultButton = dbClose);

} // namespace kelvor
