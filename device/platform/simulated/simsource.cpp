#include "simsource.h"

#include "core/devline.h"

#include <QFile>
#include <cmath>

namespace kelvor {

namespace {
QByteArray Hex(qint32 v)
{
    return QByteArray::number(static_cast<quint32>(v), 16).toUpper();
}

} // namespace

QByteArray ZazoReportText(qint32 W, qint32 X, qint32 Y)
{
    return "W:" + Hex(W) + " X:" + Hex(X) + " Y:" + Hex(Y) + ' ';
}

// ------------------------------------------------------------ TSyntheticSway

TSyntheticSway::TSyntheticSway(quint32 seed, double rate)
    : FRng(seed), FDt(1.0 / (rate > 0 ? rate : 100.0))
{
    std::uniform_int_distribution<qint32> weight(70000, 90000);
    std::uniform_real_distribution<double> cx(-10000, 10000);
    std::uniform_real_distribution<double> cy(-55000, -25000);
    FCentreW = weight(FRng);
    FCentreX = cx(FRng);
    FCentreY = cy(FRng);
    FX = FCentreX;
    FY = FCentreY;
}

std::optional<TSimReport> TSyntheticSway::Next()
{
    // Mean-reverting walk: about 3 mm (sideways) and 5 mm (forward and back)
    // of standard deviation, drawn back with a time constant of 2 s.
    constexpr double theta = 0.5;
    const double sq = std::sqrt(FDt);
    FX += theta * (FCentreX - FX) * FDt + 3000.0 * std::sqrt(2 * theta) * sq * FNormal(FRng);
    FY += theta * (FCentreY - FY) * FDt + 5000.0 * std::sqrt(2 * theta) * sq * FNormal(FRng);
    const qint32 w = FCentreW + static_cast<qint32>(std::lround(150.0 * FNormal(FRng)));
    TSimReport r;
    r.Data = ZazoReportText(w, static_cast<qint32>(std::lround(FX)),
                            static_cast<qint32>(std::lround(FY)));
    return r;
}

// ---------------------------------------------------------- TRecordingReplay

TRecordingReplay::TRecordingReplay(QList<TSimReport> reports, bool loop)
    : FReports(std::move(reports)), FLoop(loop)
{
}

std::optional<TSimReport> TRecordingReplay::Next()
{
    if (FPos >= FReports.size()) {
        if (!FLoop || FReports.isEmpty())
            return std::nullopt;
        FPos = 0;
    }
    return FReports.at(FPos++);
}

// ------------------------------------------------------------------ loading

std::optional<TSimReport> ReportFromDeviceLine(const QByteArray& line)
{
    const qsizetype start = line.indexOf("] R ");
    if (start < 0)
        return std::nullopt;
    TSimReport r;
    bool first = true;
    // Each blank-separated group is one byte: its first two characters in hex.
    const QList<QByteArray> groups = line.mid(start + 4).simplified().split(' ');
    for (const QByteArray& g : groups) {
        if (g.isEmpty())
            continue;
        int v = 0;
        for (qsizetype k = 0; k < g.size() && k < 2; ++k) {
            const int d = HexDigit(g.at(k));
            if (d < 0)
                break;
            v = v * 16 + d;
        }
        if (first)
            r.ReportId = static_cast<quint8>(v);
        else
            r.Data.append(static_cast<char>(v));
        first = false;
    }
    if (first)
        return std::nullopt;
    return r;
}

std::optional<QList<TSimReport>> LoadRecording(const QString& fileName, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(fileName, f.errorString());
        return std::nullopt;
    }
    QList<TSimReport> reports;
    while (!f.atEnd()) {
        if (auto r = ReportFromDeviceLine(f.readLine()))
            reports.append(*r);
    }
    if (reports.isEmpty()) {
        error =
            QStringLiteral("%1 holds no device line (\"... -> Size [N] R XX  ...\")").arg(fileName);
        return std::nullopt;
    }
    return reports;
}

} // namespace kelvor
