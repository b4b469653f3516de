// kelvor-cli: batch work on procedure files, device logs and the directory,
// on the same core as the program.
#include "commands.h"

#include "app/verinfo.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include "app/qttranslations.h"

#include <QApplication>

using namespace kelvor::cli;

namespace {

struct TCommand {
    const char* name;
    int (*run)(const QStringList&, QTextStream&, QTextStream&);
    const char* summary;
};

const TCommand kCommands[] = {
    {"params", RunParams, "header, seance settings and the 26 parameters of a procedure"},
    {"import", RunImport, "make a procedure from device text logs, one seance per log"},
    {"import-cop", RunImportCop,
     "make a procedure from centre-of-pressure recordings, one seance per file"},
    {"samples", RunSamples, "the samples of a seance, or of all, as CSV"},
    {"decode", RunDecode, "decode device text lines from standard input"},
    {"people", RunPeople, "list the people directory"},
    {"report", RunReport, "write the report of a procedure (.docx, or .pdf)"},
    {"table", RunTable, "one CSV row per seance of many procedures, with the measures"},
};

void Usage(QTextStream& s)
{
    s << "Usage: kelvor-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const TCommand& c : kCommands)
        s << "  " << QString::fromLatin1(c.name).leftJustified(11) << c.summary << "\n";
    s << "\nkelvor-cli COMMAND --help describes a command; kelvor-cli --version shows the\n"
         "version.\n";
}

} // namespace

int main(int argc, char* argv[])
{
    std::unique_ptr<QCoreApplication> app;
    // The report draws the chart and the results table, which need a GUI
    // application; without a display they are drawn off screen.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        // The report is drawn as the program draws it, Qt's texts included.
        kelvor::InstallQtTranslations();
    }
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvor-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        Usage(err);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        Usage(out);
        return ExitOk;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
        // Read from the version block built into this file, as the About
        // page does, so both show what the package was built as.
        const QString version = kelvor::GetVersionText(false);
        if (version.isEmpty()) {
            err << "kelvor-cli: this file carries no version block\n";
            return ExitFailure;
        }
        out << "kelvor-cli " << version << "\n";
        return ExitOk;
    }
    for (const TCommand& c : kCommands) {
        if (name == QLatin1String(c.name)) {
            try {
                const int rc = c.run(args, out, err);
                out.flush();
                err.flush();
                return rc;
            } catch (const std::exception& e) {
                out.flush();
                err << "kelvor-cli " << name << ": " << QString::fromUtf8(e.what()) << "\n";
                return ExitFailure;
            }
        }
    }
    err << "kelvor-cli: unknown command \"" << name << "\"\n";
    Usage(err);
    return ExitUsage;
}
