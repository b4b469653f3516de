// kelvor-cli table: one row per seance of many procedure files, for analysis
// tools. A file that cannot be read is named on stderr and left out; the
// others still make the table.
#include "cliutil.h"
#include "commands.h"
#include "base/savefile.h"
#include "core/measures.h"
#include "core/procedure.h"
#include "core/zazolist.h"
#include "exchange/csvwriter.h"

#include <QFile>

namespace kelvor::cli {

namespace {

void WriteHeader(TCsvWriter& w)
{
    for (const char* name : {"file", "patient", "date", "seance", "eyes", "placement", "rate"})
        w.Text(QString::fromLatin1(name));
    for (const QString& name : ParameterNames())
        w.Text(name);
    for (const TMeasureInfo& info : MeasureInfos())
        w.Text(QString::fromLatin1(info.key));
    w.EndRow();
}

void WriteRows(TCsvWriter& w, const QString& file, TZazoProcedure& proc)
{
    for (int i = 0; i < proc.Count(); ++i) {
        TZazoList* z = proc.Items(i);
        z->CalcValues();
        const TMeasures& m = z->Measures();
        w.Text(file)
            .Text(proc.PacientFIO())
            .Text(IsoDateTime(proc.ProcDate()))
            .Integer(i + 1)
            .Text(z->OpenEyes() ? QStringLiteral("open") : QStringLiteral("closed"))
            .Text(z->StandFeet() == sftEuro ? QStringLiteral("euro") : QStringLiteral("usa"));
        if (m.rate)
            w.Number(*m.rate);
        else
            w.Text(QString());
        // The parameters are stored as 32-bit floats: their shortest text.
        for (int k = 0; k < ppCount; ++k)
            w.Text(k < z->ValueCount() ? FloatText(static_cast<float>(z->GetValue(k))) : QString());
        for (const TMeasureInfo& info : MeasureInfos()) {
            const TMeasure v = info.get(m);
            if (v)
                w.Number(*v); // NaN and infinities come out empty
            else
                w.Text(QString());
        }
        w.EndRow();
    }
}

} // namespace

int RunTable(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.std"), QStringLiteral("Procedure files."),
                            QStringLiteral("FILE.std..."));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("CSV file to write (replaced if it exists); standard output "
                                "without it."),
                 QStringLiteral("OUT.csv")});
    AddMeasurementOptions(p);
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("One row per seance of every file as CSV (RFC 4180, "
                                           "\".\" decimals): file, patient, procedure date, "
                                           "seance number, eyes, placement, sampling rate (Hz), "
                                           "the 26 parameters and the standard measures by "
                                           "their JSON keys; an undefined value is empty. A "
                                           "file that cannot be read is reported and left out, "
                                           "and the exit status is 1."),
                            out, err))
        return *rc;
    const QStringList files = p.positionalArguments();
    if (files.isEmpty()) {
        err << "kelvor-cli table: give one or more procedure files (see --help)\n";
        return ExitUsage;
    }
    if (!ApplyMeasurementOptions(p, err))
        return ExitUsage;
    const QString output = p.value(QStringLiteral("output"));

    QByteArray bytes;
    TCsvWriter w([&bytes](const QByteArray& b) { bytes += b; }, TCsvDialect::Rfc4180());
    WriteHeader(w);
    int failed = 0, seances = 0;
    for (const QString& file : files) {
        TZazoProcedure proc;
        if (!LoadProcedure(proc, file, QStringLiteral("table"), err)) {
            ++failed;
            continue;
        }
        WriteRows(w, file, proc);
        seances += proc.Count();
    }
    w.Flush();
    if (output.isEmpty()) {
        out.flush();
        // Written as bytes: the table is UTF-8 whatever the terminal's locale.
        QFile so;
        if (!so.open(stdout, QIODevice::WriteOnly) || !WriteAll(so, bytes)) {
            err << "kelvor-cli table: cannot write the standard output\n";
            return ExitFailure;
        }
        so.flush();
    } else {
        const QString error = WriteFileSafely(output, bytes);
        if (!error.isEmpty()) {
            err << "kelvor-cli table: " << output << ": " << error << "\n";
            return ExitFailure;
        }
        out << "wrote " << output << ": " << seances << " seance(s) of " << files.size() - failed
            << " file(s)\n";
    }
    if (failed) {
        err << "kelvor-cli table: " << failed << " of " << files.size()
            << " file(s) could not be read and are not in the table\n";
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace kelvor::cli
