#pragma once
// The prompter of the running program: message boxes through RusMessageDlg,
// the toolkit's own file dialogs, input box and print dialog.
#include "base/prompt.h"

#include <QStringList>

namespace kelvor {

class TRusPrompter : public TPrompter {
public:
    int MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                   TDialogButton defaultButton) override;
    bool FileDlg(const TFileDialogRequest& request, QString& fileName) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value,
                    bool secret) override;
    // Qt's print dialog over the request's printer.
    bool PrintDlg(const TPrintRequest& request) override;

    // Installs one process-wide instance as the prompter in use.
    static void Install();
};

// A filter of "|"-separated description and pattern fields as the toolkit's
// name filters: "Description (*.a *.b)", the patterns shown once.
QStringList QtNameFilters(const QString& filter);

} // namespace kelvor
