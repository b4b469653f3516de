// kelvor-cli people: the people directory, so that a clinic can inspect it or
// move it to another system.
#include "base/prompt.h"
#include "cliutil.h"
#include "commands.h"
#include "directory/manlist.h"

#include <QFileInfo>

namespace kelvor::cli {

namespace {

// Numbers in the file that are no numbers are reported as warnings.
class TWarningPrompter final : public TPrompter {
public:
    TWarningPrompter(QTextStream& err, const QString& file)
        : FErr(err), FFile(file), FPrevious(SetPrompter(this))
    {
    }
    ~TWarningPrompter() override { SetPrompter(FPrevious); }

    int MessageDlg(const QString& msg, TDialogKind, TDialogButtons, TDialogButton) override
    {
        FErr << "kelvor-cli people: " << FFile << ": warning: \"" << msg
             << "\" is not a number, read as 0\n";
        return mrOk;
    }

private:
    QTextStream& FErr;
    QString FFile;
    TPrompter* FPrevious;
};

QString BirthdayText(TDateTime birthday)
{
    return birthday < 1000 ? QStringLiteral("-") : ManDateToQt(birthday).toString(Qt::ISODate);
}

void PrintJson(const TManList& list, QTextStream& out)
{
    out << "[";
    bool first = true;
    for (int i = 0; i < list.Count(); ++i) {
        const TManItem* man = list.Items(i);
        if (!man)
            continue;
        out << (first ? "" : ", ") << "{\"doctor\": " << (man->IsDoctor() ? "true" : "false")
            << ", \"text\": " << JsonString(man->Text())
            << ", \"birthday\": " << IsoDateOrNull(man->Birthday())
            << ", \"footLength\": " << man->FootLength()
            << ", \"note\": " << JsonString(man->Note()) << "}";
        first = false;
    }
    out << "]\n";
}

void PrintTable(const TManList& list, QTextStream& out)
{
    int doctors = 0, patients = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TManItem* man = list.Items(i);
        if (!man)
            continue;
        (man->IsDoctor() ? doctors : patients)++;
        QString note = man->Note();
        note.replace(QLatin1String("\r\n"), QLatin1String(" / "));
        out << (man->IsDoctor() ? "doctor " : "patient") << "  "
            << BirthdayText(man->Birthday()).leftJustified(10) << "  "
            << QString::number(man->FootLength()).rightJustified(4) << "  " << man->Text();
        if (!note.isEmpty())
            out << "  (" << note << ")";
        out << "\n";
    }
    out << doctors << " doctors, " << patients << " patients\n";
}

} // namespace

int RunPeople(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.xml"),
                            QStringLiteral("People directory (its backup .~xml is read when "
                                           "the file is missing or damaged)."));
    p.addOption(
        {QStringLiteral("json"), QStringLiteral("Print JSON: [{\"doctor\", \"text\", \"birthday\", "
                                                "\"footLength\", \"note\"}, ...] in list order.")});
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("The doctors and patients of a people directory: "
                                           "kind, birthday, foot length in mm, name and note."),
                            out, err))
        return *rc;
    if (p.positionalArguments().size() != 1) {
        err << "kelvor-cli people: give one directory file (see --help)\n";
        return ExitUsage;
    }
    const QString file = p.positionalArguments().constFirst();
    auto list = TBaseItem::Make<TManList>();
    bool loaded = false;
    {
        TWarningPrompter warnings(err, file);
        loaded = list->LoadFromFile(file);
    }
    if (!loaded) {
        const QString backup = TBaseList::BackupFileName(file);
        const bool any =
            QFileInfo::exists(file) || (!backup.isEmpty() && QFileInfo::exists(backup));
        err << "kelvor-cli people: " << file << ": "
            << (any ? QStringLiteral("cannot be read, nor its backup")
                    : QStringLiteral("no such file"))
            << "\n";
        return ExitFailure;
    }
    if (!list->LoadedFileName().isEmpty() && list->LoadedFileName() != file)
        err << "kelvor-cli people: " << file << " is missing or damaged; listing its backup "
            << list->LoadedFileName() << "\n";
    if (p.isSet(QStringLiteral("json")))
        PrintJson(*list, out);
    else
        PrintTable(*list, out);
    return ExitOk;
}

} // namespace kelvor::cli
