#pragma once
// What a simulated device sends: a synthetic quiet-standing sway, or the
// reports of a text recording of device lines played back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <random>

namespace kelvor {

struct TSimReport {
    quint8 ReportId = 0;
    QByteArray Data; // the report data bytes (after the report ID)
};

// Produces the reports of one simulated device, one at a time; called by the
// device's reading thread (under the device's lock).
class TReportSource {
public:
    virtual ~TReportSource() = default;
    // The next report, or nothing when the source has run out.
    virtual std::optional<TSimReport> Next() = 0;
};

// The platform's text for one reading: "W:<hex> X:<hex> Y:<hex> " in upper
// case; negative values as 8-digit two's complement.
QByteArray ZazoReportText(qint32 W, qint32 X, qint32 Y);

// A person standing quietly: weight about 70-90 kg with a little noise, the
// centre of pressure a random walk drawn back towards its centre (a few
// millimetres of sway around the middle of the feet).
class TSyntheticSway : public TReportSource {
public:
    // rate: reports per second, for the time step of the walk (0: 100).
    TSyntheticSway(quint32 seed, double rate);
    std::optional<TSimReport> Next() override;

    qint32 CentreW() const { return FCentreW; }

private:
    std::mt19937 FRng;
    std::normal_distribution<double> FNormal{0.0, 1.0};
    double FDt;
    qint32 FCentreW;
    double FCentreX;
    double FCentreY;
    double FX;
    double FY;
};

// Plays back the reports of a recording, over and over when loop is set.
class TRecordingReplay : public TReportSource {
public:
    TRecordingReplay(QList<TSimReport> reports, bool loop);
    std::optional<TSimReport> Next() override;

private:
    QList<TSimReport> FReports;
    bool FLoop;
    qsizetype FPos = 0;
};

// The report a device text line was made from: the hex groups after the
// first "] R " (report ID, then data). Nothing for a line without a dump.
std::optional<TSimReport> ReportFromDeviceLine(const QByteArray& line);
// Every report of a text file of device lines (other lines are skipped).
// Nothing, with a message in error, when the file cannot be read or holds no
// device line.
std::optional<QList<TSimReport>> LoadRecording(const QString& fileName, QString& error);

} // namespace kelvor
