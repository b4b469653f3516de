// kelvor-cli params: a procedure's header, and for each seance its settings
// and the 26 parameters as stored names and 32-bit values.
#include "clisettings.h"
#include "cliutil.h"
#include "commands.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

namespace kelvor::cli {

namespace {

QString PlacementName(TStandFeetType sf) { return sf == sftEuro ? "euro" : "usa"; }

void PrintJson(const TZazoProcedure& proc, QTextStream& out)
{
    out << "{\"settings\": {\"file\": "
        << (SettingsFileUsed().isEmpty() ? QStringLiteral("null") : JsonString(SettingsFileUsed()))
        << ", \"lineA\": " << LineA << ", \"normalizeZero\": " << NormalizeZero
        << ", \"halfField\": " << HalfFieldX << "}"
        << ", \"doctor\": " << JsonString(proc.DoctorFIO())
        << ", \"patient\": " << JsonString(proc.PacientFIO())
        << ", \"procDate\": " << JsonString(IsoDateTime(proc.ProcDate()))
        << ", \"birthday\": " << IsoDateOrNull(proc.Birthday())
        << ", \"footLength\": " << proc.FootLength() << ", \"seances\": [";
    for (int i = 0; i < proc.Count(); ++i) {
        TZazoList* z = proc.Items(i);
        z->CalcValues();
        out << (i ? ", " : "") << "{\"startTime\": " << JsonString(IsoDateTime(z->StartTime()))
            << ", \"openEyes\": " << (z->OpenEyes() ? "true" : "false")
            << ", \"standFeet\": " << JsonString(PlacementName(z->StandFeet()))
            << ", \"timeInterval\": " << z->TimeInterval()
            << ", \"currInterval\": " << z->CurrInterval()
            << ", \"enabled\": " << (z->Enabled() ? "true" : "false")
            << ", \"samples\": " << z->Count() << ", \"parameters\": [";
        for (int k = 0; k < z->ValueCount(); ++k)
            out << (k ? ", " : "") << "{\"name\": " << JsonString(z->ValueNames()[k])
                << ", \"value\": " << FloatText(static_cast<float>(z->GetValue(k))) << "}";
        out << "]}";
    }
    out << "]}\n";
}

void PrintTable(const TZazoProcedure& proc, const QString& settings, QTextStream& out)
{
    const QString birthday = proc.Birthday() < 1000
                                 ? QStringLiteral("-")
                                 : DateToQt(proc.Birthday()).toString(Qt::ISODate);
    out << "Doctor:      " << proc.DoctorFIO() << "\n"
        << "Patient:     " << proc.PacientFIO() << "\n"
        << "Date:        " << IsoDateTime(proc.ProcDate()) << "\n"
        << "Birthday:    " << birthday << "\n"
        << "Foot length: " << proc.FootLength() << " mm\n"
        << "Seances:     " << proc.Count() << "\n"
        << "Settings:    " << settings << "\n";
    for (int i = 0; i < proc.Count(); ++i) {
        TZazoList* z = proc.Items(i);
        z->CalcValues();
        out << "\nSeance " << i + 1 << ": " << IsoDateTime(z->StartTime()) << ", eyes "
            << (z->OpenEyes() ? "open" : "closed") << ", "
            << (z->StandFeet() == sftEuro ? "European" : "American") << " placement, "
            << z->TimeInterval() << " s planned, " << z->CurrInterval() << " s reached, "
            << (z->Enabled() ? "shown" : "hidden") << ", " << z->Count() << " samples\n";
        for (int k = 0; k < z->ValueCount(); ++k)
            out << QStringLiteral("%1. ").arg(k + 1, 2)
                << z->ValueNames()[k].leftJustified(92, QLatin1Char(' '))
                << FloatText(static_cast<float>(z->GetValue(k))) << "\n";
    }
}

} // namespace

int RunParams(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("FILE.std"), QStringLiteral("Procedure file."));
    p.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    AddMeasurementOptions(p);
    if (auto rc = ParseArgs(p, args,
                            QStringLiteral("The procedure's header and, for each seance, its "
                                           "settings and 26 parameters, computed with line A "
                                           "and the zero mode of the program's settings file "
                                           "(kelvor.ini in its data folder) unless the options "
                                           "below say otherwise. The output names the settings "
                                           "used."),
                            out, err))
        return *rc;
    if (p.positionalArguments().size() != 1) {
        err << "kelvor-cli params: give one procedure file (see --help)\n";
        return ExitUsage;
    }
    if (!ApplyMeasurementOptions(p, err))
        return ExitUsage;

    const QString file = p.positionalArguments().constFirst();
    TZazoProcedure proc;
    if (!LoadProcedure(proc, file, QStringLiteral("params"), err))
        return ExitFailure;
    if (p.isSet(QStringLiteral("json")))
        PrintJson(proc, out);
    else
        PrintTable(proc, MeasurementSettingsUsed(p), out);
    return ExitOk;
}

} // namespace kelvor::cli
