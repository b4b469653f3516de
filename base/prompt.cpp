#include "prompt.h"

#include <QtDebug>

namespace kelvor {

namespace {

// Without a user interface: log the message and give the answer that changes
// nothing (OK for a notice, otherwise No or Cancel when offered).
class TLogPrompter final : public TPrompter {
public:
    int MessageDlg(const QString& msg, TDialogKind, TDialogButtons buttons, TDialogButton) override
    {
        qWarning().noquote() << msg;
        for (TDialogButton b : {dbOK, dbNo, dbCancel, dbClose, dbAbort, dbIgnore})
            if (HasButton(buttons, b))
                return ButtonResult(b);
        return mrCancel;
    }
};

TLogPrompter gLogPrompter;
TPrompter* gPrompter = nullptr;

} // namespace

TPrompter::~TPrompter() = default;

TDialogButton DefaultButtonOf(TDialogButtons buttons, TDialogButton defaultButton)
{
    if (defaultButton != dbClose)
        return defaultButton;
    if (HasButton(buttons, dbOK))
        return dbOK;
    if (HasButton(buttons, dbYes))
        return dbYes;
    return dbRetry;
}

bool TPrompter::FileDlg(const TFileDialogRequest& request, QString&)
{
    qWarning().noquote() << "File dialog not shown:" << request.Title;
    return false;
}

bool TPrompter::PrintDlg(const TPrintRequest& request)
{
    qWarning().noquote() << "Print dialog not shown:" << request.Title;
    return false;
}

bool TPrompter::InputQuery(const QString& caption, const QString&, QString&, bool)
{
    qWarning().noquote() << "Input box not shown:" << caption;
    return false;
}

int ButtonResult(TDialogButton b)
{
    switch (b) {
    case dbYes:
        return mrYes;
    case dbNo:
        return mrNo;
    case dbOK:
        return mrOk;
    case dbCancel:
        return mrCancel;
    case dbAbort:
        return mrAbort;
    case dbRetry:
        return mrRetry;
    case dbIgnore:
        return mrIgnore;
    case dbAll:
        return mrAll;
    case dbNoToAll:
        return mrNoToAll;
    case dbYesToAll:
        return mrYesToAll;
    case dbHelp:
        return mrNone;
    case dbClose:
        return mrClose;
    }
    return mrNone;
}

TPrompter* Prompter()
{
    return gPrompter ? gPrompter : &gLogPrompter;
}

TPrompter* SetPrompter(TPrompter* prompter)
{
    TPrompter* previous = gPrompter;
    gPrompter = prompter;
    return previous;
}

int PromptMessage(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                  TDialogButton defaultButton)
{
    return Prompter()->MessageDlg(msg, kind, buttons, defaultButton);
}

void ShowMessage(const QString& msg)
{
    PromptMessage(msg, dkCustom, DialogButtons({dbOK}));
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
                 bool secret)
{
    QString value = defaultValue;
    return Prompter()->InputQuery(caption, prompt, value, secret) ? value : defaultValue;
}

TPromptLog::TPromptLog() : FPrevious(SetPrompter(this)) {}

TPromptLog::~TPromptLog()
{
    SetPrompter(FPrevious);
}

int TPromptLog::MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                           TDialogButton defaultButton)
{
    Entries.append({msg, kind, buttons, DefaultButtonOf(buttons, defaultButton)});
    return Answers.isEmpty() ? DefaultAnswer : Answers.takeFirst();
}

bool TPromptLog::FileDlg(const TFileDialogRequest& request, QString& fileName)
{
    FileRequests.append(request);
    const QString answer = FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

bool TPromptLog::InputQuery(const QString& caption, const QString& prompt, QString& value,
                            bool secret)
{
    Inputs.append({caption, prompt, value, secret});
    const QString answer = InputAnswers.isEmpty() ? QString() : InputAnswers.takeFirst();
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}

bool TPromptLog::PrintDlg(const TPrintRequest& request)
{
    PrintTitles.append(request.Title);
    const QString answer = PrintAnswers.isEmpty() ? QString() : PrintAnswers.takeFirst();
    if (answer.isEmpty() || !request.ToPdfFile)
        return false;
    request.ToPdfFile(answer);
    return true;
}

} // namespace kelvor
