// kelvor-cli samples: the samples of one seance, or of all, as CSV.
#include "cliutil.h"
#include "commands.h"
#include "core/procedure.h"
#include "exchange/csvwriter.h"
#include "exchange/tables.h"

namespace kelvor::cli {

int RunSamples(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.std"), QStringLiteral("Procedure file."));
    p.addOption({QStringLiteral("seance"), QStringLiteral("Seance number, from 1 (default 1)."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("all"),
                 QStringLiteral("Every seance, its number (from 1) in a first column "
                                "\"seance\".")});
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("The samples of a seance as CSV (RFC 4180, \".\" "
                                           "decimals): time in seconds since the seance's "
                                           "first sample, W (g), X and Y (1/1000 mm)."),
                            out, err))
        return *rc;
    if (p.positionalArguments().size() != 1) {
        err << "kelvor-cli samples: give one procedure file (see --help)\n";
        return ExitUsage;
    }
    const bool all = p.isSet(QStringLiteral("all"));
    if (all && p.isSet(QStringLiteral("seance"))) {
        err << "kelvor-cli samples: give --seance N or --all, not both\n";
        return ExitUsage;
    }
    const auto seance = IntOption(p, QStringLiteral("seance"), 1, 1, 1 << 30, err);
    if (!seance)
        return ExitUsage;
    const QString file = p.positionalArguments().constFirst();
    TZazoProcedure proc;
    if (!LoadProcedure(proc, file, QStringLiteral("samples"), err))
        return ExitFailure;
    if (!all && *seance > proc.Count()) {
        err << "kelvor-cli samples: " << file << " has " << proc.Count() << " seance(s), not "
            << *seance << "\n";
        return ExitFailure;
    }
    // Lines end in "\n", as the command has always printed them.
    TCsvDialect dialect = TCsvDialect::Rfc4180();
    dialect.LineEnd = QStringLiteral("\n");
    TCsvWriter w([&out](const QByteArray& bytes) { out << QString::fromUtf8(bytes); }, dialect);
    WriteSamplesCsv(w, proc, all ? -1 : *seance - 1);
    w.Flush();
    return ExitOk;
}

} // namespace kelvor::cli
