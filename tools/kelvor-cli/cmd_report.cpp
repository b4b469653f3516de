// kelvor-cli report: the report of a procedure, the same document the window
// exports (Word, or PDF when the output's name ends in .pdf), drawn off screen.
#include "cliutil.h"
#include "commands.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "report/widgets/reportpages.h"
#include "report/widgets/wordreport.h"

#include <exception>

namespace kelvor::cli {

int RunReport(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.std"), QStringLiteral("Procedure file."));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Document to write (replaced if it exists): PDF when the name ends "
                                "in .pdf, else Word."),
                 QStringLiteral("OUT.docx|OUT.pdf")});
    AddMeasurementOptions(p);
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("Writes the report of a procedure, Word (.docx) or "
                                           "PDF on A4 (.pdf): "
                                           "patient, seances with their statokinesiograms, "
                                           "stabilograms and the results table, computed with "
                                           "line A and the zero mode of the program's settings "
                                           "file (kelvor.ini in its data folder) unless the "
                                           "options below say otherwise."),
                            out, err))
        return *rc;
    const QString output = p.value(QStringLiteral("output"));
    if (p.positionalArguments().size() != 1 || output.isEmpty()) {
        err << "kelvor-cli report: give one procedure file and -o OUT.docx or OUT.pdf (see "
               "--help)\n";
        return ExitUsage;
    }
    if (!ApplyMeasurementOptions(p, err))
        return ExitUsage;

    const QString file = p.positionalArguments().constFirst();
    TZazoProcedure proc;
    if (!LoadProcedure(proc, file, QStringLiteral("report"), err))
        return ExitFailure;
    if (proc.Count() == 0) {
        err << "kelvor-cli report: " << file << ": the procedure has no seance\n";
        return ExitFailure;
    }
    try {
        if (output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            WritePdfReport(&proc, output);
        else
            WriteWordReport(&proc, output);
    } catch (const std::exception& e) {
        err << "kelvor-cli report: " << output << ": " << QString::fromUtf8(e.what()) << "\n";
        return ExitFailure;
    }
    out << "wrote " << output << ": " << proc.Count() << " seance(s)\n"
        << "settings: " << MeasurementSettingsUsed(p) << "\n";
    return ExitOk;
}

} // namespace kelvor::cli
