// kelvor-cli params: a procedure's header, and for each seance its settings,
// the 26 parameters as stored names and 32-bit values, and the standard
// measures; then the procedure's Romberg quotient.
#include "clisettings.h"
#include "cliutil.h"
#include "commands.h"
#include "core/measures.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <charconv>
#include <cmath>

namespace kelvor::cli {

namespace {

// Shortest text that reads back as the same double; null when undefined.
QString MeasureText(const TMeasure& v)
{
    if (!v || !std::isfinite(*v))
        return QStringLiteral("null");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, *v);
    return QString::fromLatin1(buf, res.ptr - buf);
}

void PrintAxisJson(const TAxisSpectrum& a, QTextStream& out)
{
    out << "{\"totalPower\": " << MeasureText(a.totalPower) << ", \"f50\": " << MeasureText(a.f50)
        << ", \"f95\": " << MeasureText(a.f95) << ", \"peakFreq\": " << MeasureText(a.peakFreq)
        << ", \"centroidFreq\": " << MeasureText(a.centroidFreq)
        << ", \"dispersion\": " << MeasureText(a.dispersion) << "}";
}

void PrintMeasuresJson(const TMeasures& m, QTextStream& out)
{
    out << "{\"n\": " << m.n << ", \"rate\": " << MeasureText(m.rate)
        << ", \"sdX\": " << MeasureText(m.sdX) << ", \"sdY\": " << MeasureText(m.sdY)
        << ", \"covXY\": " << MeasureText(m.covXY) << ", \"rangeX\": " << MeasureText(m.rangeX)
        << ", \"rangeY\": " << MeasureText(m.rangeY)
        << ", \"ellipseArea\": " << MeasureText(m.ellipseArea)
        << ", \"lengthOverArea\": " << MeasureText(m.lengthOverArea)
        << ", \"principalDirection\": " << MeasureText(m.principalDirection)
        << ", \"swayAreaPerSecond\": " << MeasureText(m.swayAreaPerSecond)
        << ", \"meanFrequency\": " << MeasureText(m.meanFrequency) << ", \"x\": ";
    PrintAxisJson(m.x, out);
    out << ", \"y\": ";
    PrintAxisJson(m.y, out);
    out << "}";
}

void PrintRombergJson(const std::optional<TRomberg>& r, QTextStream& out)
{
    if (!r) {
        out << "null";
        return;
    }
    out << "{\"parameters\": [";
    for (int k = 0; k < ppCount; ++k)
        out << (k ? ", " : "") << MeasureText(r->parameters[k]);
    out << "], \"measures\": {";
    bool first = true;
    const auto& infos = MeasureInfos();
    for (std::size_t k = 0; k < infos.size(); ++k) {
        if (!infos[k].romberg)
            continue;
        out << (first ? "" : ", ") << JsonString(QString::fromLatin1(infos[k].key)) << ": "
            << MeasureText(r->measures[k]);
        first = false;
    }
    out << "}}";
}

QString PlacementName(TStandFeetType sf)
{
    return sf == sftEuro ? "euro" : "usa";
}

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
        out << "], \"measures\": ";
        PrintMeasuresJson(z->Measures(), out);
        out << "}";
    }
    out << "], \"romberg\": ";
    PrintRombergJson(RombergQuotient(proc), out);
    out << "}\n";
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
        // The measures continue the numbering; "-" where one is undefined.
        const TMeasures& m = z->Measures();
        const auto& infos = MeasureInfos();
        for (std::size_t k = 0; k < infos.size(); ++k) {
            const TMeasure v = infos[k].get(m);
            out << QStringLiteral("%1. ").arg(ppCount + 1 + static_cast<int>(k), 2)
                << infos[k].name.leftJustified(92, QLatin1Char(' '))
                << (v ? MeasureText(v) : QStringLiteral("-")) << "\n";
        }
    }
    const std::optional<TRomberg> r = RombergQuotient(proc);
    if (!r) {
        out << "\nRomberg quotient: none (needs enabled seances with eyes open and closed)\n";
        return;
    }
    out << "\nRomberg quotient, % (eyes closed / eyes open):\n";
    const QStringList names = ParameterNames();
    for (int k = 0; k < ppCount; ++k)
        if (IsRombergParam(k))
            out << QStringLiteral("%1. ").arg(k + 1, 2)
                << names[k].leftJustified(92, QLatin1Char(' '))
                << (r->parameters[k] ? MeasureText(r->parameters[k]) : QStringLiteral("-")) << "\n";
    const auto& infos = MeasureInfos();
    for (std::size_t k = 0; k < infos.size(); ++k)
        if (infos[k].romberg)
            out << QStringLiteral("%1. ").arg(ppCount + 1 + static_cast<int>(k), 2)
                << infos[k].name.leftJustified(92, QLatin1Char(' '))
                << (r->measures[k] ? MeasureText(r->measures[k]) : QStringLiteral("-")) << "\n";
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
                                           "settings, 26 parameters and standard measures, "
                                           "then the Romberg quotient, computed with line A "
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
