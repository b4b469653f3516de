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
    p.addOption({QStringLiteral("foot-length"), QStringLiteral("Foot length, mm (default 270)."),
                 QStringLiteral("MM")});
    p.addOption({QStringLiteral("placement"), QStringLiteral("Foot placement (default usa)."),
                 QStringLiteral("usa|euro")});
    p.addOption({QStringLiteral("eyes"), QStringLiteral("Eyes (default open)."),
                 QStringLiteral("open|closed")});
    p.addOption(
        {QStringLiteral("clip"), QStringLiteral("Hold the coordinates within the feet outline.")});
    p.addOption(
        {QStringLiteral("doctor"), QStringLiteral("Doctor's name."), QStringLiteral("TEXT")});
    p.addOption(
        {QStringLiteral("patient"), QStringLiteral("Patient's name."), QStringLiteral("TEXT")});
    p.addOption({QStringLiteral("birthday"), QStringLiteral("Patient's birthday."),
                 QStringLiteral("YYYY-MM-DD")});
    p.addOption({QStringLiteral("date"),
                 QStringLiteral("Procedure date and first seance's start; later seances "
                                "follow it (default: now)."),
                 QStringLiteral("ISO-DATE-TIME")});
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
    const auto foot = IntOption(p, QStringLiteral("foot-length"), 270, 1, 10000, err);
    if (!foot)
        return ExitUsage;
    TStandFeetType placement = sftUSA;
    const QString place = p.value(QStringLiteral("placement"));
    if (place == QLatin1String("euro"))
        placement = sftEuro;
    else if (!place.isEmpty() && place != QLatin1String("usa")) {
        err << "kelvor-cli import-cop: --placement is usa or euro\n";
        return ExitUsage;
    }
    bool openEyes = true;
    const QString eyes = p.value(QStringLiteral("eyes"));
    if (eyes == QLatin1String("closed"))
        openEyes = false;
    else if (!eyes.isEmpty() && eyes != QLatin1String("open")) {
        err << "kelvor-cli import-cop: --eyes is open or closed\n";
        return ExitUsage;
    }
    TDateTime birthday = 0;
    if (p.isSet(QStringLiteral("birthday"))) {
        const QDate d = QDate::fromString(p.value(QStringLiteral("birthday")), Qt::ISODate);
        if (!d.isValid()) {
            err << "kelvor-cli import-cop: --birthday takes YYYY-MM-DD\n";
            return ExitUsage;
        }
        birthday = DateFromQt(d);
    }
    TDateTime date = 0;
    if (p.isSet(QStringLiteral("date"))) {
        const QDateTime d = QDateTime::fromString(p.value(QStringLiteral("date")), Qt::ISODate);
        if (!d.isValid()) {
            err << "kelvor-cli import-cop: --date takes an ISO date-time, e.g. "
                   "2017-03-15T14:30:05\n";
            return ExitUsage;
        }
        date = DateTimeFromQt(d.toLocalTime());
    }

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
    proc.SetDoctorFIO(p.value(QStringLiteral("doctor")));
    proc.SetPacientFIO(p.value(QStringLiteral("patient")));
    proc.SetBirthday(birthday);
    proc.SetFootLength(*foot);
    proc.SetCalcCoord(p.isSet(QStringLiteral("clip")));
    if (date > 0)
        proc.SetProcDate(date);
    TDateTime start = date > 0 ? date : Now();
    for (qsizetype i = 0; i < files.size(); ++i) {
        TZazoList* z = proc.Add(start, openEyes, placement, 60);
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
        if (!proc.SaveToFile(output)) {
            err << "kelvor-cli import-cop: cannot create " << output << "\n";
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
