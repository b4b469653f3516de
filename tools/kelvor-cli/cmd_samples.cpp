// kelvor-cli samples: the samples of one seance as CSV.
#include "cliutil.h"
#include "commands.h"
#include "core/procedure.h"
#include "core/zazolist.h"

namespace kelvor::cli {

int RunSamples(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.std"), QStringLiteral("Procedure file."));
    p.addOption({QStringLiteral("seance"), QStringLiteral("Seance number, from 1 (default 1)."),
                 QStringLiteral("N")});
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("The samples of a seance as CSV: time in seconds "
                                           "since the first sample, W (g), X and Y (1/1000 mm)."),
                            out, err))
        return *rc;
    if (p.positionalArguments().size() != 1) {
        err << "kelvor-cli samples: give one procedure file (see --help)\n";
        return ExitUsage;
    }
    const auto seance = IntOption(p, QStringLiteral("seance"), 1, 1, 1 << 30, err);
    if (!seance)
        return ExitUsage;
    const QString file = p.positionalArguments().constFirst();
    TZazoProcedure proc;
    if (!LoadProcedure(proc, file, QStringLiteral("samples"), err))
        return ExitFailure;
    if (*seance > proc.Count()) {
        err << "kelvor-cli samples: " << file << " has " << proc.Count() << " seance(s), not "
            << *seance << "\n";
        return ExitFailure;
    }
    const TZazoList* z = proc.Items(*seance - 1);
    out << "time,W,X,Y\n";
    z->ForEachRun([&out](const TZazoData* d, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            out << QString::number(d[i].FS / 1000.0, 'f', 3) << ',' << d[i].FW << ','
                << d[i].FX << ',' << d[i].FY << '\n';
    });
    return ExitOk;
}

} // namespace kelvor::cli
