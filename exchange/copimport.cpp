#include "exchange/copimport.h"

#include "core/zazolist.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace kelvor {

namespace {

const char* const kHbedbHeader[9] = {"Time[s]", "Fx[N]",   "Fy[N]",    "Fz[N]",   "Mx[N.m]",
                                     "My[N.m]", "Mz[N.m]", "COPx[cm]", "COPy[cm]"};

double UnitMm(TCopUnit u)
{
    switch (u) {
    case TCopUnit::Cm:
        return 10;
    case TCopUnit::M:
        return 1000;
    default:
        return 1;
    }
}

[[noreturn]] void Fail(const QString& AName, qint64 ALine, const QString& AWhy)
{
    const QString where = ALine > 0 ? QStringLiteral("%1: line %2: ").arg(AName).arg(ALine)
                                    : AName + QStringLiteral(": ");
    throw ECopImportError((where + AWhy).toStdString());
}

// The lines of the text without their line ends, numbered from 1.
struct TLine {
    qint64 No;
    QByteArrayView Text;
};

std::vector<TLine> SplitLines(QByteArrayView AData)
{
    std::vector<TLine> lines;
    qint64 no = 0;
    qsizetype at = 0;
    while (at < AData.size()) {
        qsizetype end = AData.indexOf('\n', at);
        if (end < 0)
            end = AData.size();
        QByteArrayView line = AData.sliced(at, end - at);
        while (line.endsWith('\r'))
            line.chop(1);
        lines.push_back({++no, line});
        at = end + 1;
    }
    return lines;
}

bool Blank(QByteArrayView s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

QByteArrayView Trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

// Fields separated by ASep (a blank: runs of blanks and tabs); a field in
// double quotes may hold the separator, "" stands for a quote.
QList<QByteArray> SplitFields(QByteArrayView ALine, char ASep)
{
    QList<QByteArray> fields;
    if (ASep == ' ') {
        qsizetype i = 0;
        while (i < ALine.size()) {
            while (i < ALine.size() && (ALine[i] == ' ' || ALine[i] == '\t'))
                ++i;
            const qsizetype from = i;
            while (i < ALine.size() && ALine[i] != ' ' && ALine[i] != '\t')
                ++i;
            if (i > from)
                fields.append(ALine.sliced(from, i - from).toByteArray());
        }
        return fields;
    }
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const char c = ALine[i];
        if (quoted) {
            if (c == '"' && i + 1 < ALine.size() && ALine[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ASep) {
            fields.append(Trimmed(field).toByteArray());
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(Trimmed(field).toByteArray());
    return fields;
}

// A finite decimal number; a decimal comma is taken as a point.
bool ParseNumber(QByteArrayView AText, double& AValue)
{
    AText = Trimmed(AText);
    if (AText.isEmpty() || AText.size() > 64)
        return false;
    char buf[65];
    qsizetype n = 0;
    for (char c : AText)
        buf[n++] = c == ',' ? '.' : c;
    const char* begin = buf;
    if (*begin == '+')
        ++begin;
    const auto res = std::from_chars(begin, buf + n, AValue, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == buf + n && std::isfinite(AValue);
}

// A header name in lower case without its unit, and the unit ("[cm]",
// "(cm)" or "_cm" at its end; empty when none).
void SplitName(const QByteArray& AField, QString& AName, QString& AUnit)
{
    QString s = QString::fromUtf8(AField).trimmed().toLower();
    AUnit.clear();
    for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'(', ')'}}) {
        const qsizetype a = s.lastIndexOf(QLatin1Char(open));
        if (a > 0 && s.endsWith(QLatin1Char(close))) {
            AUnit = s.mid(a + 1, s.size() - a - 2).trimmed();
            s = s.left(a).trimmed();
            break;
        }
    }
    if (AUnit.isEmpty()) {
        for (const char* u : {"_mm", "_cm", "_m", "_s", "_ms", "_kg", "_g", "_n"}) {
            if (s.endsWith(QLatin1String(u)) && s.size() > qsizetype(std::strlen(u))) {
                AUnit = QLatin1String(u + 1);
                s.chop(qsizetype(std::strlen(u)));
                break;
            }
        }
    }
    AName = s;
}

bool LengthUnit(const QString& AUnit, TCopUnit& AOut)
{
    if (AUnit == QLatin1String("mm"))
        AOut = TCopUnit::Mm;
    else if (AUnit == QLatin1String("cm"))
        AOut = TCopUnit::Cm;
    else if (AUnit == QLatin1String("m"))
        AOut = TCopUnit::M;
    else
        return false;
    return true;
}

struct TColumns {
    int T = -1, X = -1, Y = -1, W = -1;
    double TScale = 1; // to seconds
    double WScale = 0; // to grams
    TCopUnit Unit = TCopUnit::Unset;
};

bool IsHbedbHeader(QByteArrayView ALine)
{
    const QList<QByteArray> f = SplitFields(ALine, ' ');
    if (f.size() != 9)
        return false;
    for (int i = 0; i < 9; ++i)
        if (f[i].compare(kHbedbHeader[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

TColumns CsvColumns(const QList<QByteArray>& AHeader, const QString& AName, qint64 ALine)
{
    TColumns c;
    TCopUnit xUnit = TCopUnit::Unset, yUnit = TCopUnit::Unset;
    for (int i = 0; i < AHeader.size(); ++i) {
        QString name, unit;
        SplitName(AHeader[i], name, unit);
        auto badUnit = [&](const char* what) {
            Fail(AName, ALine,
                 QStringLiteral("column \"%1\": unit \"%2\" is not %3")
                     .arg(QString::fromUtf8(AHeader[i]), unit, QLatin1String(what)));
        };
        if (name == QLatin1String("time") || name == QLatin1String("t") ||
            name == QStringLiteral("время")) {
            if (c.T >= 0)
                continue;
            c.T = i;
            if (unit == QLatin1String("ms"))
                c.TScale = 0.001;
            else if (!unit.isEmpty() && unit != QLatin1String("s"))
                badUnit("s or ms");
        } else if (name == QLatin1String("x") || name == QLatin1String("copx") ||
                   name == QLatin1String("cop_x") || name == QLatin1String("cop x")) {
            if (c.X >= 0)
                continue;
            c.X = i;
            if (!unit.isEmpty() && !LengthUnit(unit, xUnit))
                badUnit("mm, cm or m");
        } else if (name == QLatin1String("y") || name == QLatin1String("copy") ||
                   name == QLatin1String("cop_y") || name == QLatin1String("cop y")) {
            if (c.Y >= 0)
                continue;
            c.Y = i;
            if (!unit.isEmpty() && !LengthUnit(unit, yUnit))
                badUnit("mm, cm or m");
        } else if (name == QLatin1String("fz")) {
            if (c.W >= 0)
                continue;
            c.W = i;
            if (!unit.isEmpty() && unit != QLatin1String("n"))
                badUnit("N");
            c.WScale = 1000 / StandardGravity;
        } else if (name == QLatin1String("w") || name == QLatin1String("weight") ||
                   name == QStringLiteral("вес")) {
            if (c.W >= 0)
                continue;
            c.W = i;
            if (unit.isEmpty() || unit == QLatin1String("kg"))
                c.WScale = 1000;
            else if (unit == QLatin1String("g"))
                c.WScale = 1;
            else
                badUnit("kg or g");
        }
    }
    if (c.X < 0 || c.Y < 0)
        Fail(AName, ALine,
             QStringLiteral("the header names no %1 column (it needs time, x and y)")
                 .arg(c.X < 0 ? QLatin1String("x") : QLatin1String("y")));
    if (xUnit != yUnit && xUnit != TCopUnit::Unset && yUnit != TCopUnit::Unset)
        Fail(AName, ALine, QStringLiteral("x and y are in different units"));
    c.Unit = xUnit != TCopUnit::Unset ? xUnit : yUnit;
    return c;
}

// The unit that makes the values plausible, as advice; empty when none.
// Among several, the one whose sway is most like a person's (about 10 mm).
QString UnitAdvice(double AMaxOffsetMm, double ASpanMm, TCopUnit AStated)
{
    QString advice;
    double best = std::numeric_limits<double>::infinity();
    for (TCopUnit u : {TCopUnit::Mm, TCopUnit::Cm, TCopUnit::M}) {
        if (u == AStated)
            continue;
        const double k = UnitMm(u) / UnitMm(AStated);
        if (AMaxOffsetMm * k > CopMaxOffsetMm || ASpanMm * k > CopMaxSpanMm ||
            (ASpanMm > 0 && ASpanMm * k < CopMinSpanMm))
            continue;
        const double distance = ASpanMm > 0 ? std::fabs(std::log10(ASpanMm * k / 10)) : 0;
        if (distance < best) {
            best = distance;
            advice = QStringLiteral("; in %1 they would be (--units %1)").arg(CopUnitName(u));
        }
    }
    return advice;
}

void CheckPlausible(const TCopRecording& ARec, const QString& AName)
{
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    double offset = 0;
    for (const TCopSample& s : ARec.Samples) {
        minX = std::min(minX, s.X);
        maxX = std::max(maxX, s.X);
        minY = std::min(minY, s.Y);
        maxY = std::max(maxY, s.Y);
        offset = std::max({offset, std::fabs(s.X), std::fabs(s.Y)});
    }
    const double span = std::max(maxX - minX, maxY - minY);
    double heaviest = 0;
    for (const TCopSample& s : ARec.Samples)
        heaviest = std::max(heaviest, s.W);
    if (heaviest > CopMaxWeightG)
        Fail(AName, 0,
             QStringLiteral("a weight of %1 kg is not a person's: is the weight column in g "
                            "(name it weight[g])?")
                 .arg(heaviest / 1000, 0, 'g', 6));
    const QString unit = CopUnitName(ARec.Unit);
    const double k = UnitMm(ARec.Unit);
    QString why;
    if (offset > CopMaxOffsetMm)
        why = QStringLiteral("a coordinate of %1 %2 lies %3 m from the origin, beyond any "
                             "platform")
                  .arg(offset / k, 0, 'g', 6)
                  .arg(unit)
                  .arg(offset / 1000, 0, 'g', 3);
    else if (span > CopMaxSpanMm)
        why = QStringLiteral("the centre of pressure moves %1 %2 (%3 m), more than a "
                             "standing person can")
                  .arg(span / k, 0, 'g', 6)
                  .arg(unit)
                  .arg(span / 1000, 0, 'g', 3);
    else if (span > 0 && span < CopMinSpanMm)
        why = QStringLiteral("the centre of pressure moves only %1 %2 (%3 mm), less than a "
                             "standing person does")
                  .arg(span / k, 0, 'g', 6)
                  .arg(unit)
                  .arg(span, 0, 'g', 3);
    if (!why.isEmpty())
        Fail(AName, 0,
             QStringLiteral("the values do not look like %1: %2%3")
                 .arg(unit, why, UnitAdvice(offset, span, ARec.Unit)));
}

} // namespace

QString CopUnitName(TCopUnit AUnit)
{
    switch (AUnit) {
    case TCopUnit::Cm:
        return QStringLiteral("cm");
    case TCopUnit::M:
        return QStringLiteral("m");
    default:
        return QStringLiteral("mm");
    }
}

TCopRecording ReadCopRecording(const QByteArray& AData, const QString& AName,
                               const TCopOptions& AOptions)
{
    QByteArrayView data(AData);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    const std::vector<TLine> lines = SplitLines(data);

    // The header: the first line that is neither blank nor a "#" comment.
    std::size_t h = 0;
    while (h < lines.size() && (Blank(lines[h].Text) || Trimmed(lines[h].Text).startsWith('#')))
        ++h;
    if (h == lines.size())
        Fail(AName, 0, QStringLiteral("the file is empty"));
    const TLine& header = lines[h];

    TCopRecording rec;
    TColumns c;
    char sep = ' ';
    const bool hbedb = IsHbedbHeader(header.Text);
    if (AOptions.Format == TCopFormat::Hbedb && !hbedb)
        Fail(AName, header.No,
             QStringLiteral("not a Human Balance Evaluation Database trial: the header is not "
                            "\"Time[s] Fx[N] Fy[N] Fz[N] Mx[N.m] My[N.m] Mz[N.m] COPx[cm] "
                            "COPy[cm]\""));
    if (hbedb && AOptions.Format != TCopFormat::Csv) {
        rec.Format = TCopFormat::Hbedb;
        // COPx runs medio-laterally, COPy antero-posteriorly; the weight
        // comes from the vertical force.
        c.T = 0;
        c.W = 3;
        c.X = 7;
        c.Y = 8;
        c.WScale = 1000 / StandardGravity;
        c.Unit = TCopUnit::Cm;
    } else {
        rec.Format = TCopFormat::Csv;
        sep = header.Text.contains('\t') ? '\t' : header.Text.contains(';') ? ';' : ',';
        c = CsvColumns(SplitFields(header.Text, sep), AName, header.No);
    }
    if (AOptions.Unit != TCopUnit::Unset && c.Unit != TCopUnit::Unset && AOptions.Unit != c.Unit)
        Fail(AName, header.No,
             QStringLiteral("the header gives the coordinates in %1, --units says %2")
                 .arg(CopUnitName(c.Unit), CopUnitName(AOptions.Unit)));
    rec.Unit = c.Unit != TCopUnit::Unset          ? c.Unit
               : AOptions.Unit != TCopUnit::Unset ? AOptions.Unit
                                                  : TCopUnit::Mm;
    if (c.T < 0 && !(AOptions.Rate > 0))
        Fail(AName, header.No, QStringLiteral("no time column: give the rate (--rate HZ)"));
    rec.HasWeight = c.W >= 0;
    const double k = UnitMm(rec.Unit);
    const int need = std::max({c.T, c.X, c.Y, c.W}) + 1;

    double t0 = 0, last = -std::numeric_limits<double>::infinity();
    // With a rate every data row is one period, a skipped one too.
    qint64 row = -1;
    for (std::size_t i = h + 1; i < lines.size(); ++i) {
        const TLine& line = lines[i];
        if (Blank(line.Text))
            continue;
        ++row;
        const QList<QByteArray> f = SplitFields(line.Text, sep);
        double t = 0, x = 0, y = 0, w = 0;
        bool ok = f.size() >= need && (hbedb ? f.size() == 9 : true) && ParseNumber(f[c.X], x) &&
                  ParseNumber(f[c.Y], y) && (c.T < 0 || ParseNumber(f[c.T], t)) &&
                  (c.W < 0 || ParseNumber(f[c.W], w));
        if (ok) {
            t = c.T >= 0 ? t * c.TScale : static_cast<double>(row) / AOptions.Rate;
            x *= k;
            y *= k;
            w = std::fabs(w) * c.WScale;
            // Beyond these no unit makes sense, and the stored integers would overflow.
            ok = t >= last && std::fabs(x) < 1e9 && std::fabs(y) < 1e9 && w < 1e9 &&
                 std::fabs(t) < 1e9;
        }
        if (!ok) {
            if (rec.Skipped++ == 0)
                rec.FirstSkippedLine = line.No;
            continue;
        }
        if (rec.Samples.empty())
            t0 = t;
        last = t;
        rec.Samples.push_back({t - t0, x, y, w});
    }
    if (rec.Samples.empty())
        Fail(AName, rec.Skipped > 0 ? rec.FirstSkippedLine : header.No,
             rec.Skipped > 0
                 ? QStringLiteral("no usable row: %1 row(s) with a missing or non-numeric "
                                  "value, the first here")
                       .arg(rec.Skipped)
                 : QStringLiteral("a header but no data rows"));
    CheckPlausible(rec, AName);
    return rec;
}

TCopRecording ReadCopFile(const QString& AFileName, const TCopOptions& AOptions)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        Fail(AFileName, 0, f.errorString());
    if (f.size() > (qint64(1) << 30))
        Fail(AFileName, 0, QStringLiteral("larger than 1 GiB"));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        Fail(AFileName, 0, f.errorString());
    return ReadCopRecording(data, AFileName, AOptions);
}

int AddCopSeance(const TCopRecording& ARecording, TZazoList& ASeance, TDateTime AStart)
{
    // Without a weight every reading carries 0 g, which the seance must keep.
    if (!ARecording.HasWeight)
        ASeance.SetZeroPossible(true);
    int kept = 0;
    for (const TCopSample& s : ARecording.Samples) {
        const auto w = static_cast<qint32>(std::nearbyint(s.W));
        const auto x = static_cast<qint32>(std::nearbyint(s.X * 1000));
        const auto y = static_cast<qint32>(std::nearbyint(s.Y * 1000));
        if (ASeance.AddStamped(w, x, y, AStart + s.T / 86400.0) >= 0)
            ++kept;
    }
    if (ASeance.Count() > 0) {
        const int reached =
            static_cast<int>(std::nearbyint(ASeance.Items(ASeance.Count() - 1)->FS / 1000.0));
        ASeance.SetCurrInterval(reached);
        ASeance.SetTimeInterval(reached);
    }
    return kept;
}

} // namespace kelvor
