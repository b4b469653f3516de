#include "cliutil.h"

#include "clisettings.h"
#include "commands.h"
#include "base/errors.h"
#include "core/procedure.h"
#include "core/settings.h"

#include <charconv>
#include <cmath>

namespace kelvor::cli {

bool LoadProcedure(TZazoProcedure& proc, const QString& file, const QString& cmd, QTextStream& err)
{
    try {
        if (proc.LoadFromFile(file))
            return true;
        err << "kelvor-cli " << cmd << ": " << file << ": no such file\n";
    } catch (const EKelvorError& e) {
        err << "kelvor-cli " << cmd << ": " << file << ": " << QString::fromUtf8(e.what()) << "\n";
    }
    return false;
}

QString JsonString(const QString& s)
{
    QString r;
    r.reserve(s.size() + 2);
    r += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"':
            r += QLatin1String("\\\"");
            break;
        case '\\':
            r += QLatin1String("\\\\");
            break;
        case '\n':
            r += QLatin1String("\\n");
            break;
        case '\r':
            r += QLatin1String("\\r");
            break;
        case '\t':
            r += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    r += QLatin1Char('"');
    return r;
}

QString FloatText(float v)
{
    if (!std::isfinite(v))
        return QStringLiteral("null");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, res.ptr - buf);
}

QString IsoDateTime(TDateTime v)
{
    const QDateTime dt = DateTimeToQt(v);
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString();
}

QString IsoDateOrNull(TDateTime v)
{
    if (v < 1000)
        return QStringLiteral("null");
    const QDate d = DateToQt(v);
    return d.isValid() ? JsonString(d.toString(Qt::ISODate)) : QStringLiteral("null");
}

std::optional<int> ParseArgs(QCommandLineParser& parser, const QStringList& args,
                             const QString& usage, QTextStream& out, QTextStream& err)
{
    parser.setApplicationDescription(usage);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    QStringList full = args;
    full.prepend(QStringLiteral("kelvor-cli"));
    if (!parser.parse(full)) {
        err << "kelvor-cli: " << parser.errorText() << "\n";
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return ExitOk;
    }
    return std::nullopt;
}

std::optional<int> IntOption(const QCommandLineParser& parser, const QString& name, int deflt,
                             int lo, int hi, QTextStream& err)
{
    if (!parser.isSet(name))
        return deflt;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < lo || v > hi) {
        err << "kelvor-cli: --" << name << " takes a whole number from " << lo << " to " << hi
            << ", not \"" << parser.value(name) << "\"\n";
        return std::nullopt;
    }
    return v;
}

void AddMeasurementOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("settings"),
                      QStringLiteral("The program's settings file to take line A and the zero "
                                     "mode from (default: kelvor.ini in the program's data "
                                     "folder, KELVOR_DATA_DIR when set)."),
                      QStringLiteral("FILE.ini")});
    parser.addOption({QStringLiteral("half-field"),
                      QStringLiteral("Half-width of the measuring field, mm (default 200)."),
                      QStringLiteral("MM")});
    parser.addOption({QStringLiteral("line-a"),
                      QStringLiteral("Height of line A above the field's edge, mm (default: the "
                                     "settings file's OffsetA, else 25)."),
                      QStringLiteral("MM")});
    parser.addOption({QStringLiteral("normalize-zero"),
                      QStringLiteral("Y relative to the nominal zero line: 1 or 0 (default: the "
                                     "settings file's ZeroMode, else 1)."),
                      QStringLiteral("0|1")});
}

bool ApplyMeasurementOptions(const QCommandLineParser& parser, QTextStream& err)
{
    // As the program computes: its settings file first, the options over it.
    const QString settings = parser.value(QStringLiteral("settings"));
    if (!LoadProgramSettings(settings) && !settings.isEmpty()) {
        err << "kelvor-cli: " << settings << ": no such settings file\n";
        return false;
    }
    const auto half = IntOption(parser, QStringLiteral("half-field"), HalfFieldX, 1, 100000, err);
    const auto lineA = IntOption(parser, QStringLiteral("line-a"), LineA, 0, 100000, err);
    const auto zero = IntOption(parser, QStringLiteral("normalize-zero"), NormalizeZero, 0, 1, err);
    if (!half || !lineA || !zero)
        return false;
    HalfFieldX = HalfFieldY = *half;
    LineA = *lineA;
    NormalizeZero = *zero;
    return true;
}

QString MeasurementSettingsUsed(const QCommandLineParser& parser)
{
    QStringList overridden;
    if (parser.isSet(QStringLiteral("line-a")))
        overridden << QStringLiteral("line A");
    if (parser.isSet(QStringLiteral("normalize-zero")))
        overridden << QStringLiteral("zero mode");
    if (parser.isSet(QStringLiteral("half-field")))
        overridden << QStringLiteral("half field");
    return SettingsUsed(overridden);
}

void AddProcedureOptions(QCommandLineParser& p)
{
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
}

std::optional<TProcedureOptions> ReadProcedureOptions(const QCommandLineParser& p,
                                                      const QString& cmd, QTextStream& err)
{
    TProcedureOptions o;
    const auto foot = IntOption(p, QStringLiteral("foot-length"), 270, 1, 10000, err);
    if (!foot)
        return std::nullopt;
    o.footLength = *foot;
    const QString placement = p.value(QStringLiteral("placement"));
    if (placement == QLatin1String("euro"))
        o.placement = sftEuro;
    else if (!placement.isEmpty() && placement != QLatin1String("usa")) {
        err << "kelvor-cli " << cmd << ": --placement is usa or euro\n";
        return std::nullopt;
    }
    const QString eyes = p.value(QStringLiteral("eyes"));
    if (eyes == QLatin1String("closed"))
        o.openEyes = false;
    else if (!eyes.isEmpty() && eyes != QLatin1String("open")) {
        err << "kelvor-cli " << cmd << ": --eyes is open or closed\n";
        return std::nullopt;
    }
    o.clip = p.isSet(QStringLiteral("clip"));
    o.doctor = p.value(QStringLiteral("doctor"));
    o.patient = p.value(QStringLiteral("patient"));
    if (p.isSet(QStringLiteral("birthday"))) {
        const QDate d = QDate::fromString(p.value(QStringLiteral("birthday")), Qt::ISODate);
        if (!d.isValid()) {
            err << "kelvor-cli " << cmd << ": --birthday takes YYYY-MM-DD\n";
            return std::nullopt;
        }
        o.birthday = DateFromQt(d);
    }
    if (p.isSet(QStringLiteral("date"))) {
        const QDateTime d = QDateTime::fromString(p.value(QStringLiteral("date")), Qt::ISODate);
        if (!d.isValid()) {
            err << "kelvor-cli " << cmd
                << ": --date takes an ISO date-time, e.g. 2017-03-15T14:30:05\n";
            return std::nullopt;
        }
        o.date = DateTimeFromQt(d.toLocalTime());
    }
    return o;
}

void SetUpProcedure(TZazoProcedure& proc, const TProcedureOptions& o)
{
    proc.SetDoctorFIO(o.doctor);
    proc.SetPacientFIO(o.patient);
    proc.SetBirthday(o.birthday);
    proc.SetFootLength(o.footLength);
    proc.SetCalcCoord(o.clip);
    if (o.date > 0)
        proc.SetProcDate(o.date);
}

} // namespace kelvor::cli
