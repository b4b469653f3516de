// kelvor-cli import: device text logs become the seances of a new procedure,
// through the same decoding and acceptance as a live recording.
#include "cliutil.h"
#include "commands.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/zazolist.h"

#include <QFile>
#include <cmath>
#include <memory>

namespace kelvor::cli {

namespace {

struct TImportOptions {
    double rate = 0;    // Hz; 0: stamps are the moments of loading
    TDateTime date = 0; // 0: now
};

// Feeds one log into a seance; the clock (when given) advances one report
// period per line, as the platform's reports arrive at the rate.
bool ImportLog(const QString& file, TZazoList* z, TManualClock* clock, double periodMs,
               QTextStream& err)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "kelvor-cli import: " << file << ": " << f.errorString() << "\n";
        return false;
    }
    qint64 lineNo = 0;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (clock)
            clock->Set(z->StartTime() + (lineNo * periodMs) / MSecsPerDay);
        ++lineNo;
        z->Add(line, false);
    }
    if (f.error() != QFileDevice::NoError) {
        err << "kelvor-cli import: " << file << ": " << f.errorString() << "\n";
        return false;
    }
    if (z->Count() == 0) {
        err << "kelvor-cli import: " << file << ": no reading in it\n";
        return false;
    }
    const int reached = static_cast<int>(std::nearbyint(z->Items(z->Count() - 1)->FS / 1000.0));
    z->SetCurrInterval(reached);
    z->SetTimeInterval(reached);
    return true;
}

} // namespace

int RunImport(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("LOG"),
                            QStringLiteral("Device text logs, one seance each."),
                            QStringLiteral("LOG..."));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Procedure file to write."),
                 QStringLiteral("OUT.std")});
    p.addOption({QStringLiteral("rate"),
                 QStringLiteral("Report rate in Hz: sample times follow it (default: the "
                                "moments of loading)."),
                 QStringLiteral("HZ")});
    AddProcedureOptions(p);
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("Makes a procedure file from device text logs, one "
                                           "seance per log."),
                            out, err))
        return *rc;

    const QStringList logs = p.positionalArguments();
    const QString output = p.value(QStringLiteral("output"));
    if (logs.isEmpty() || output.isEmpty()) {
        err << "kelvor-cli import: give at least one LOG and -o OUT.std (see --help)\n";
        return ExitUsage;
    }
    TImportOptions o;
    if (p.isSet(QStringLiteral("rate"))) {
        bool ok = false;
        o.rate = p.value(QStringLiteral("rate")).toDouble(&ok);
        if (!ok || !(o.rate > 0) || o.rate > 100000) {
            err << "kelvor-cli import: --rate takes a positive number of Hz\n";
            return ExitUsage;
        }
    }
    const auto po = ReadProcedureOptions(p, QStringLiteral("import"), err);
    if (!po)
        return ExitUsage;
    o.date = po->date;

    TZazoProcedure proc;
    SetUpProcedure(proc, *po);

    // Read the real clock before a rate clock takes over.
    TDateTime start = o.date > 0 ? o.date : Now();
    std::unique_ptr<TManualClock> clock;
    std::unique_ptr<TClockGuard> guard;
    if (o.rate > 0) {
        clock = std::make_unique<TManualClock>(start);
        guard = std::make_unique<TClockGuard>(clock.get());
    }
    for (const QString& log : logs) {
        if (!clock && o.date <= 0)
            start = Now();
        TZazoList* z = proc.Add(start, po->openEyes, po->placement, 60);
        if (!ImportLog(log, z, clock.get(), o.rate > 0 ? 1000.0 / o.rate : 0, err))
            return ExitFailure;
        // The next seance starts when this one ended.
        start += z->CurrInterval() / 86400.0;
    }
    QString reason;
    if (!proc.SaveToFile(output, &reason)) {
        err << "kelvor-cli import: cannot create " << output << ": " << reason << "\n";
        return ExitFailure;
    }
    out << "wrote " << output << ": " << proc.Count() << " seance(s)\n";
    return ExitOk;
}

} // namespace kelvor::cli
