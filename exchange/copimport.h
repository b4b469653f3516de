#pragma once
// Centre-of-pressure recordings of other systems, read so that they become
// seances through the same acceptance and correction as platform readings.
//
// Two formats: the trial files of the public Human Balance Evaluation
// Database (tab-separated, header "Time[s] Fx[N] Fy[N] Fz[N] Mx[N.m] My[N.m]
// Mz[N.m] COPx[cm] COPy[cm]"; COPx is the medio-lateral coordinate, COPy the
// antero-posterior one) and a plain CSV/TSV whose header names time, x and y
// (optionally weight or Fz).
#include "base/datetime.h"
#include "base/errors.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelvor {

class TZazoList;

enum class TCopFormat { Auto, Hbedb, Csv };
enum class TCopUnit { Unset, Mm, Cm, M };

struct TCopOptions {
    TCopFormat Format = TCopFormat::Auto;
    TCopUnit Unit = TCopUnit::Unset; // Unset: the header's, else mm
    double Rate = 0;                 // Hz, for files without a time column
};

struct TCopSample {
    double T = 0; // s since the first sample
    double X = 0; // mm, towards the patient's right
    double Y = 0; // mm, towards the toes
    double W = 0; // g (0 when the file has no weight)
};

struct TCopRecording {
    TCopFormat Format = TCopFormat::Csv;
    TCopUnit Unit = TCopUnit::Mm;
    bool HasWeight = false;
    std::vector<TCopSample> Samples;
    // Data rows left out for a missing or non-numeric value (or time going
    // back), and the first of their lines (from 1).
    qint64 Skipped = 0;
    qint64 FirstSkippedLine = 0;
};

// A file that cannot be imported; the text names the file and the line.
class ECopImportError : public EKelvorError {
public:
    using EKelvorError::EKelvorError;
};

// Standard gravity, for weights from vertical forces.
inline constexpr double StandardGravity = 9.80665;

// A centre of pressure lies within this distance of the platform's origin.
inline constexpr double CopMaxOffsetMm = 1000;
// Over a recording it moves less than this in either direction...
inline constexpr double CopMaxSpanMm = 500;
// ...and, unless it stands still, more than this.
inline constexpr double CopMinSpanMm = 0.05;
// No one standing on a platform weighs more (g).
inline constexpr double CopMaxWeightG = 500000;

QString CopUnitName(TCopUnit AUnit);

// Reads a recording from its bytes; AName names it in errors. Throws
// ECopImportError.
TCopRecording ReadCopRecording(const QByteArray& AData, const QString& AName,
                               const TCopOptions& AOptions);
// Reads a file (at most 1 GiB). Throws ECopImportError.
TCopRecording ReadCopFile(const QString& AFileName, const TCopOptions& AOptions);

// Offers every sample to the seance as a platform reading stamped
// AStart + its time, so the seance corrects and keeps it as it would a
// recording; sets the seance's length. Returns the number kept.
int AddCopSeance(const TCopRecording& ARecording, TZazoList& ASeance, TDateTime AStart);

} // namespace kelvor
