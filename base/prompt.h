#pragma once
// The prompt seam: every message box of the program goes through one
// prompter. The program installs one that shows the real dialogs; tests
// install a TPromptLog that records the messages and answers them; without
// either, messages go to the log and get a cautious answer.
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace kelvor {

enum TDialogKind { dkWarning, dkError, dkInformation, dkConfirmation, dkCustom };

enum TDialogButton {
    dbYes,
    dbNo,
    dbOK,
    dbCancel,
    dbAbort,
    dbRetry,
    dbIgnore,
    dbAll,
    dbNoToAll,
    dbYesToAll,
    dbHelp,
    dbClose
};

// A set of buttons, one bit per button in the order above.
using TDialogButtons = std::uint32_t;

constexpr TDialogButtons DialogButtons(std::initializer_list<TDialogButton> buttons)
{
    TDialogButtons set = 0;
    for (TDialogButton b : buttons)
        set |= TDialogButtons(1) << b;
    return set;
}

constexpr bool HasButton(TDialogButtons set, TDialogButton b)
{
    return (set >> b) & 1u;
}

// Results of a message box: the button that closed it.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// The button that Enter presses: defaultButton, or for dbClose the dialog's
// own choice (OK, else Yes, else Retry).
TDialogButton DefaultButtonOf(TDialogButtons buttons, TDialogButton defaultButton);

// The result a button gives when it closes a message box.
int ButtonResult(TDialogButton b);

// What an open or save file dialog is asked to show.
struct TFileDialogRequest {
    bool Save = false;
    QString Title;      // empty: the dialog's own
    QString InitialDir; // empty: the dialog's own
    // Pairs of "|"-separated fields, a description and its patterns
    // ("Файл процедуры (*.std)|*.std"); patterns are separated by ";".
    QString Filter;
    int FilterIndex = 1; // the selected pair, from 1
    QString DefaultExt;  // with its leading ".", or empty
    QString FileName;    // the proposed name
};

// What a print dialog is asked to set up. The printer is a QPrinter (Qt
// Print Support, which this floor does not link): the dialog sets its printer,
// pages and copies. ToPdfFile sends the print to a PDF file instead, as a
// test answers the dialog.
struct TPrintRequest {
    QString Title; // empty: the dialog's own
    QPagedPaintDevice* Printer = nullptr;
    std::function<void(const QString& AFileName)> ToPdfFile;
};

class TPrompter {
public:
    virtual ~TPrompter();
    // A modal message box; returns the result of the button that closed it.
    // defaultButton dbClose lets the dialog choose (OK, else Yes, else Retry).
    virtual int MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                           TDialogButton defaultButton) = 0;
    // A modal open or save file dialog; true and the chosen file in fileName
    // when confirmed. Without a user interface nothing is chosen.
    virtual bool FileDlg(const TFileDialogRequest& request, QString& fileName);
    // A modal one-line input box starting with value; true and the typed text
    // in value when confirmed. secret hides the typed characters.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                            bool secret);
    // A modal print dialog; true when the operator chose to print. Without a
    // user interface nothing is printed.
    virtual bool PrintDlg(const TPrintRequest& request);
};

// The prompter in use (never null).
TPrompter* Prompter();
// Installs a prompter (null restores the default) and returns the previous
// one, or null when the default was in use.
TPrompter* SetPrompter(TPrompter* prompter);

int PromptMessage(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                  TDialogButton defaultButton = dbClose);
// A plain message box with the application's title and an OK button.
void ShowMessage(const QString& msg);
// The typed text, or defaultValue when the box is cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
                 bool secret = false);

// Records every message and answers from a queue (then with defaultAnswer).
// Installs itself while it lives.
class TPromptLog : public TPrompter {
public:
    struct TEntry {
        QString Msg;
        TDialogKind Kind;
        TDialogButtons Buttons;
        TDialogButton Default; // the button Enter presses (DefaultButtonOf)
    };

    TPromptLog();
    ~TPromptLog() override;
    TPromptLog(const TPromptLog&) = delete;
    TPromptLog& operator=(const TPromptLog&) = delete;

    struct TInputEntry {
        QString Caption;
        QString Prompt;
        QString Value;
        bool Secret;
    };

    int MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                   TDialogButton defaultButton) override;
    bool FileDlg(const TFileDialogRequest& request, QString& fileName) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                    bool secret) override;
    bool PrintDlg(const TPrintRequest& request) override;

    QList<TEntry> Entries;
    QList<int> Answers;
    int DefaultAnswer = mrOk;
    // File dialogs: each answer is the chosen file; an empty one, or none
    // left, cancels.
    QList<TFileDialogRequest> FileRequests;
    QStringList FileAnswers;
    // Input boxes: each answer is the typed text; a null QString, or none
    // left, cancels.
    QList<TInputEntry> Inputs;
    QStringList InputAnswers;
    // Print dialogs: each answer is the PDF file the print goes to; an empty
    // one, or none left, cancels.
    QStringList PrintTitles;
    QStringList PrintAnswers;

private:
    TPrompter* FPrevious;
};

} // namespace kelvor
