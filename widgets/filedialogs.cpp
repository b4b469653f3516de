// The shared open and save file dialogs (declared in windowservices.h).
#include "windowservices.h"

#include "base/prompt.h"

#include <QFileInfo>
#include <QStringList>

namespace kelvor {

namespace {

const QString kAllFiles = QStringLiteral("Все файлы (*.*)| *.*");

// The extension of a file name with its "."; empty when it has none. An
// extension with wildcards ("*.*") is none.
QString ExtractFileExt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (dot < 0 || dot < slash)
        return QString();
    const QString ext = name.mid(dot);
    if (ext.size() < 2 || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return QString();
    return ext;
}

// The pattern fields of a filter (every second field).
QStringList Patterns(const QString& filter)
{
    QStringList result;
    const QStringList fields = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < fields.size(); i += 2)
        result.append(fields[i]);
    return result;
}

TFileDialogRequest MakeRequest(bool save, const QString& title, const QString& initialDir,
                               const QString& filter, const QString& fileName)
{
    TFileDialogRequest r;
    r.Save = save;
    r.Title = title;
    r.InitialDir = initialDir;
    r.Filter = filter;
    if (!filter.contains(QLatin1String("*.*"))) {
        if (!filter.isEmpty())
            r.Filter += QLatin1Char('|');
        r.Filter += kAllFiles;
    }
    r.FileName = fileName;

    const QString nameExt = ExtractFileExt(fileName);
    r.DefaultExt = nameExt;
    if (r.DefaultExt.isEmpty()) {
        const QStringList own = Patterns(filter);
        if (!own.isEmpty())
            r.DefaultExt = ExtractFileExt(own.first().split(QLatin1Char(';')).first().trimmed());
    }

    const QString wanted = QLatin1Char('*') + nameExt.toUpper();
    const QStringList patterns = Patterns(r.Filter);
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        if (patterns[i].trimmed().toUpper().startsWith(wanted)) {
            if (i >= 1)
                r.FilterIndex = int(i) + 1;
            break;
        }
    }
    return r;
}

// A native dialog may return a typed name without the default extension.
QString WithDefaultExt(const QString& chosen, const TFileDialogRequest& r)
{
    if (r.DefaultExt.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    const QString extended = chosen + r.DefaultExt;
    if (r.Save || (!QFileInfo::exists(chosen) && QFileInfo::exists(extended)))
        return extended;
    return chosen;
}

bool Run(bool save, const QString& title, const QString& initialDir, const QString& filter,
         QString& fileName)
{
    const TFileDialogRequest request = MakeRequest(save, title, initialDir, filter, fileName);
    QString chosen;
    if (!Prompter()->FileDlg(request, chosen) || chosen.isEmpty())
        return false;
    fileName = WithDefaultExt(chosen, request);
    return true;
}

} // namespace

bool OpenFileDialog(const QString& ATitle, const QString& AInitialDir, const QString& AFilter,
                    QString& AFileName)
{
    return Run(false, ATitle, AInitialDir, AFilter, AFileName);
}

bool SaveFileDialog(const QString& ATitle, const QString& AInitialDir, const QString& AFilter,
                    QString& AFileName)
{
    return Run(true, ATitle, AInitialDir, AFilter, AFileName);
}

} // namespace kelvor
