#pragma once
// Standard stabilometric measures of a seance, beside the 26 parameters: the
// spread and the 95 % prediction ellipse of the centre of pressure, sway area,
// mean frequency, and the spectral measures of each axis on a fixed pipeline
// (uniform resampling, 10 Hz Butterworth low-pass forward and backward, Welch
// density). A measure that cannot be computed (too few samples, a zero
// divisor) is empty: it is shown blank and written as null, never as 0.
#include "core/parampos.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kelvor {

class TZazoList;
class TZazoProcedure;

using TMeasure = std::optional<double>;

// Spectral measures of one axis, on the band 0.15 Hz to 5 Hz.
struct TAxisSpectrum {
    TMeasure totalPower;   // mm²
    TMeasure f50;          // Hz
    TMeasure f95;          // Hz
    TMeasure peakFreq;     // Hz
    TMeasure centroidFreq; // Hz
    TMeasure dispersion;   // 1
};

// The 95 % prediction ellipse as drawn: centre and semi-axes in mm, the major
// axis at angle radians from the X axis towards Y; π·a·b is the area S.
struct TEllipse {
    bool valid = false; // false without a positive area
    double centreX = 0, centreY = 0;
    double semiMajor = 0, semiMinor = 0;
    double angle = 0;
};

struct TMeasures {
    int n = 0;
    TMeasure rate; // Hz, (n - 1) / T
    TMeasure sdX, sdY, covXY, rangeX, rangeY;
    TMeasure ellipseArea, lengthOverArea, principalDirection;
    TMeasure swayAreaPerSecond, meanFrequency;
    TAxisSpectrum x, y;
    TEllipse ellipse;
};

// Computes every measure from the samples of a seance (no caching; a seance
// keeps the result through TZazoList::Measures()).
TMeasures ComputeMeasures(const TZazoList& ASeance);
// Only the ellipse, in one light pass (no spectra): for drawing while the
// samples still change.
TEllipse EllipseOf(const TZazoList& ASeance);

// One measure as the results table, the command line and the Romberg
// quotient name it.
struct TMeasureInfo {
    QByteArray key; // JSON name, e.g. "sdX" or "x.totalPower"
    QString name;   // "description, designation(unit)"
    QString tip;    // its definition in one line
    std::function<TMeasure(const TMeasures&)> get;
    bool romberg; // takes part in the Romberg quotient
};

// The measures in the order of the results table.
const std::vector<TMeasureInfo>& MeasureInfos();

// Whether a parameter position takes part in the Romberg quotient.
bool IsRombergParam(int APos);

// Romberg quotient of a procedure: 100 × (mean over the enabled eyes-closed
// seances) / (mean over the enabled eyes-open seances).
struct TRomberg {
    std::array<TMeasure, ppCount> parameters; // empty outside the Romberg set
    std::vector<TMeasure> measures;           // aligned with MeasureInfos()
};
// Empty when the enabled seances with samples lack one of the two kinds.
std::optional<TRomberg> RombergQuotient(const TZazoProcedure& AProc);

namespace dsp {

// Transfer-function coefficients, a[0] = 1.
struct TFilter {
    std::array<double, 5> b{}, a{};
};
// 4th-order Butterworth low-pass by the bilinear transform with pre-warping.
TFilter ButterLowpass4(double ACutoff, double ARate);
// Zero-phase filtering: odd extension of 15 samples at each end, steady-state
// initial conditions, forward then backward; both series (of one length) at
// once. Needs more than 15 samples; shorter series are left as they are.
void FiltFilt(const TFilter& AFilter, std::vector<double>& AX, std::vector<double>& AY);

// Welch's one-sided density with a periodic Hann window, 50 % overlap and a
// linear detrend per segment, on the bins of the band only.
struct TWelchPlan {
    std::size_t nperseg = 0, noverlap = 0, nfft = 0, segments = 0;
    std::size_t firstBin = 0, lastBin = 0; // in-band bins, inclusive; none when first > last
    double binWidth = 0;                   // Hz
    double BinFrequency(std::size_t k) const;
};
TWelchPlan PlanWelch(std::size_t ACount, double ARate);
// Densities (mm²/Hz) of both axes on the plan's band bins.
void WelchBand(const TWelchPlan& APlan, double ARate, const std::vector<double>& AX,
               const std::vector<double>& AY, std::vector<double>& APx, std::vector<double>& APy);

// Resamples both axes to the grid t0 + k / ARate, k = 0 … n−1, by linear
// interpolation on the time stamps (seconds since the first sample); false
// when the stamps go backwards.
bool Resample(const std::vector<double>& ATime, double ARate, std::vector<double>& AX,
              std::vector<double>& AY);

} // namespace dsp

} // namespace kelvor
