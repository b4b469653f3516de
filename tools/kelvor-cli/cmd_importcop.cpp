// kelvor-cli import-cop: centre-of-pressure recordings of other systems become
// the seances of a new procedure, each offered sample by sample to a seance as
// a platform reading, so they are corrected, stored and computed alike.
#include "cliutil.h"
#include "commands.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/zazolist.h"
#include "exchange/copimport.h"

namespace kelvor::cli {

int RunImportCop(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE"),
                            QStringLiteral("Centre-of-pressure recordings, one seance each."),
                            QStringLiteral("FILE..."));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Procedure file to write."),
                 QStringLiteral("OUT.std")});
    p.addOption({QStringLiteral("format"),
                 QStringLiteral("hbedb: a Human Balance Evaluation Database trial file; csv: "
                                "a header naming time, x and y (optionally weight [kg] or "
                                "Fz [N]), separated by \";\", \",\" or tabs; auto (default): "
                                "by the header."),
                 QStringLiteral("auto|hbedb|csv")});
    p.addOption({QStringLiteral("units"),
                 QStringLiteral("Unit of the coordinates (default: the header's, else mm; "
                                "hbedb files are in cm)."),
                 QStringLiteral("mm|cm|m")});
    p.addOption({QStringLiteral("rate"),
                 QStringLiteral("Sample rate in Hz, for files without a time column."),
                 QStringLiteral("HZ")});
    AddProcedureOptions(p);
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("Makes a procedure file from centre-of-pressure "
                                           "recordings of other systems, one seance per file. "
                                           "Rows with a missing or non-numeric value are "
                                           "skipped with a warning; coordinates implausible "
                                           "for their unit are refused."),
                            out, err))
        return *rc;

    const QStringList files = p.positionalArguments();
    const QString output = p.value(QStringLiteral("output"));
    if (files.isEmpty() || output.isEmpty()) {
        err << "kelvor-cli import-cop: give at least one FILE and -o OUT.std (see --help)\n";
        return ExitUsage;
    }
    TCopOptions o;
    const QString format = p.value(QStringLiteral("format"));
    if (format == QLatin1String("hbedb"))
        o.Format = TCopFormat::Hbedb;
    else if (format == QLatin1String("csv"))
        o.Format = TCopFormat::Csv;
    else if (!format.isEmpty() && format != QLatin1String("auto")) {
        err << "kelvor-cli import-cop: --format is auto, hbedb or csv\n";
        return ExitUsage;
    }
    const QString units = p.value(QStringLiteral("units"));
    if (units == QLatin1String("mm"))
        o.Unit = TCopUnit::Mm;
    else if (units == QLatin1String("cm"))
        o.Unit = TCopUnit::Cm;
    else if (units == QLatin1String("m"))
        o.Unit = TCopUnit::M;
    else if (!units.isEmpty()) {
        err << "kelvor-cli import-cop: --units is mm, cm or m\n";
        return ExitUsage;
    }
    if (p.isSet(QStringLiteral("rate"))) {
        bool ok = false;
        o.Rate = p.value(QStringLiteral("rate")).toDouble(&ok);
        if (!ok || !(o.Rate > 0) || o.Rate > 100000) {
            err << "kelvor-cli import-cop: --rate takes a positive number of Hz\n";
            return ExitUsage;
        }
    }
    const auto po = ReadProcedureOptions(p, QStringLiteral("import-cop"), err);
    if (!po)
        return ExitUsage;

    // Every file is read before anything is written: one bad file leaves no
    // half-made procedure behind.
    std::vector<TCopRecording> recordings;
    recordings.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) {
        try {
            recordings.push_back(ReadCopFile(file, o));
        } catch (const ECopImportError& e) {
            err << "kelvor-cli import-cop: " << QString::fromUtf8(e.what()) << "\n";
            return ExitFailure;
        }
        const TCopRecording& r = recordings.back();
        if (r.Skipped > 0)
            err << "kelvor-cli import-cop: warning: " << file << ": " << r.Skipped
                << " row(s) skipped (a missing or non-numeric value, or the time going "
                   "back), the first on line "
                << r.FirstSkippedLine << "\n";
    }

    TZazoProcedure proc;
    SetUpProcedure(proc, *po);
    TDateTime start = po->date > 0 ? po->date : Now();
    for (qsizetype i = 0; i < files.size(); ++i) {
        TZazoList* z = proc.Add(start, po->openEyes, po->placement, 60);
        const TCopRecording& r = recordings[static_cast<std::size_t>(i)];
        const int kept = AddCopSeance(r, *z, start);
        if (kept == 0) {
            err << "kelvor-cli import-cop: " << files[i]
                << ": no reading was accepted (a weight of 0 on every row?)\n";
            return ExitFailure;
        }
        if (kept < static_cast<int>(r.Samples.size()))
            err << "kelvor-cli import-cop: warning: " << files[i] << ": "
                << static_cast<qint64>(r.Samples.size()) - kept
                << " reading(s) without load left out, as the platform would\n";
        // The next seance starts when this one ended.
        start += z->CurrInterval() / 86400.0;
    }
    try {
        QString reason;
        if (!proc.SaveToFile(output, &reason)) {
            err << "kelvor-cli import-cop: cannot create " << output << ": " << reason << "\n";
            return ExitFailure;
        }
    } catch (const EKelvorError& e) {
        err << "kelvor-cli import-cop: " << output << ": " << QString::fromUtf8(e.what()) << "\n";
        return ExitFailure;
    }
    out << "wrote " << output << ": " << proc.Count() << " seance(s)\n";
    return ExitOk;
}

} // namespace kelvor::cli
