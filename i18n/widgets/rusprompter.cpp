#include "rusprompter.h"

#include "messagedlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace kelvor {

int TRusPrompter::MessageDlg(const QString& msg, TDialogKind kind, TDialogButtons buttons,
                             TDialogButton defaultButton)
{
    return RusMessageDlg(msg, kind, buttons, 0, defaultButton);
}

bool TRusPrompter::FileDlg(const TFileDialogRequest& request, QString& fileName)
{
    QFileDialog dialog(QApplication::activeWindow());
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    if (!request.InitialDir.isEmpty())
        dialog.setDirectory(request.InitialDir);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.FilterIndex - 1, filters.first()));
    }
    QString suffix = request.DefaultExt;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    fileName = chosen.first();
    return true;
}

bool TRusPrompter::PrintDlg(const TPrintRequest& request)
{
    auto* printer = dynamic_cast<QPrinter*>(request.Printer);
    if (!printer)
        return false;
    QPrintDialog dialog(printer, QApplication::activeWindow());
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    return dialog.exec() == QDialog::Accepted;
}

bool TRusPrompter::InputQuery(const QString& caption, const QString& prompt, QString& value,
                              bool secret)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void TRusPrompter::Install()
{
    static TRusPrompter prompter;
    SetPrompter(&prompter);
}

QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    if (filter.trimmed().isEmpty())
        return result;
    const QStringList fields = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        QStringList patterns;
        if (i + 1 < fields.size())
            for (const QString& p : fields[i + 1].split(QLatin1Char(';')))
                if (!p.trimmed().isEmpty())
                    patterns.append(p.trimmed());
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        const QString joined = patterns.join(QLatin1Char(' '));
        QString description = fields[i].trimmed();
        // The toolkit reads the patterns from the last brackets of the text.
        const QString brackets = QStringLiteral("(") + joined + QStringLiteral(")");
        if (description.isEmpty())
            description = brackets;
        else if (!description.endsWith(brackets))
            description += QLatin1Char(' ') + brackets;
        result.append(description);
    }
    return result;
}

} // namespace kelvor
