// Standard stabilometric measures of a seance and the Romberg quotient of a
// procedure. All arithmetic in double; see measures.h for the pipeline.
#include "core/measures.h"

#include "core/procedure.h"
#include "core/zazolist.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kelvor {

namespace dsp {

TFilter ButterLowpass4(double ACutoff, double ARate)
{
    // Analogue prototype poles on the unit circle, scaled to the pre-warped
    // cutoff (the digital design runs at a normalised rate of 2), then mapped
    // by the bilinear transform; the four zeros land at z = -1.
    constexpr int N = 4;
    const double wn = 2 * ACutoff / ARate;
    const double fs2 = 4.0; // 2 × the normalised rate
    const double warped = fs2 * std::tan(std::numbers::pi * wn / 2);
    std::complex<double> pz[N];
    std::complex<double> denom = 1.0;
    for (int k = 0; k < N; ++k) {
        const int m = -N + 1 + 2 * k;
        const std::complex<double> p =
            -std::exp(std::complex<double>(0, std::numbers::pi * m / (2.0 * N))) * warped;
        pz[k] = (fs2 + p) / (fs2 - p);
        denom *= (fs2 - p);
    }
    const double gain = std::pow(warped, N) / denom.real();
    // a = poly(pz): expand the product of (z - pk).
    std::complex<double> poly[N + 1] = {1.0, 0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < N; ++k)
        for (int j = k + 1; j >= 1; --j)
            poly[j] -= pz[k] * poly[j - 1];
    TFilter f;
    const double binom[N + 1] = {1, 4, 6, 4, 1};
    for (int j = 0; j <= N; ++j) {
        f.a[j] = poly[j].real();
        f.b[j] = gain * binom[j];
    }
    return f;
}

namespace {

// Steady-state state of the transposed direct form for a unit step: solves
// (I - companion(a)ᵀ) zi = b[1:] - a[1:]·b[0].
std::array<double, 4> StepState(const TFilter& f)
{
    double m[4][5];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // companion(a)ᵀ: column 0 holds -a[1..4], the superdiagonal ones.
            double c = 0;
            if (j == 0)
                c = -f.a[i + 1];
            else if (j == i + 1)
                c = 1;
            m[i][j] = (i == j ? 1.0 : 0.0) - c;
        }
        m[i][4] = f.b[i + 1] - f.a[i + 1] * f.b[0];
    }
    for (int c = 0; c < 4; ++c) {
        int piv = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[piv][c]))
                piv = r;
        std::swap(m[c], m[piv]);
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            const double k = m[r][c] / m[c][c];
            for (int j = c; j < 5; ++j)
                m[r][j] -= k * m[c][j];
        }
    }
    return {m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2], m[3][4] / m[3][3]};
}

// The transposed direct form II's state for two series filtered at once
// (two independent recursions keep the processor busy).
struct TState2 {
    double u0, u1, u2, u3, v0, v1, v2, v3;
    TState2(const std::array<double, 4>& zi, double x0, double y0)
        : u0(zi[0] * x0), u1(zi[1] * x0), u2(zi[2] * x0), u3(zi[3] * x0), v0(zi[0] * y0),
          v1(zi[1] * y0), v2(zi[2] * y0), v3(zi[3] * y0)
    {
    }
};

// One pass over count values of both series, stepping dir, in place; the
// state carries on to the next call.
void Run2(const TFilter& f, TState2& z, double* xs, double* ys, std::ptrdiff_t count,
          std::ptrdiff_t dir)
{
    double u0 = z.u0, u1 = z.u1, u2 = z.u2, u3 = z.u3;
    double v0 = z.v0, v1 = z.v1, v2 = z.v2, v3 = z.v3;
    const double b0 = f.b[0];
    const double a1 = f.a[1], a2 = f.a[2], a3 = f.a[3], a4 = f.a[4];
    // The output p = b0·x + u0 substituted into the state updates
    // (u_k' = b_k+1·x - a_k+1·p + u_k+1), so that each step waits for one
    // multiplication and one addition rather than for p first.
    const double c1 = f.b[1] - a1 * b0, c2 = f.b[2] - a2 * b0, c3 = f.b[3] - a3 * b0,
                 c4 = f.b[4] - a4 * b0;
    for (std::ptrdiff_t i = 0; i < count; ++i, xs += dir, ys += dir) {
        const double x = *xs, y = *ys;
        *xs = b0 * x + u0;
        *ys = b0 * y + v0;
        const double nu0 = (c1 * x + u1) - a1 * u0, nv0 = (c1 * y + v1) - a1 * v0;
        const double nu1 = (c2 * x + u2) - a2 * u0, nv1 = (c2 * y + v2) - a2 * v0;
        const double nu2 = (c3 * x + u3) - a3 * u0, nv2 = (c3 * y + v3) - a3 * v0;
        u3 = c4 * x - a4 * u0;
        v3 = c4 * y - a4 * v0;
        u0 = nu0, v0 = nv0, u1 = nu1, v1 = nv1, u2 = nu2, v2 = nv2;
    }
    z.u0 = u0, z.u1 = u1, z.u2 = u2, z.u3 = u3;
    z.v0 = v0, z.v1 = v1, z.v2 = v2, z.v3 = v3;
}

} // namespace

void FiltFilt(const TFilter& AFilter, std::vector<double>& AX, std::vector<double>& AY)
{
    constexpr std::size_t pad = 15; // 3 × the number of coefficients
    const std::size_t n = AX.size();
    if (n <= pad || AY.size() != n)
        return;
    // The odd extensions at both ends, filtered in small buffers before and
    // after the samples, which are filtered in place: the same recursion
    // over the same values as one extended copy, without the copy.
    double lx[pad], ly[pad], rx[pad], ry[pad];
    for (std::size_t i = 0; i < pad; ++i) {
        lx[i] = 2 * AX.front() - AX[pad - i];
        ly[i] = 2 * AY.front() - AY[pad - i];
        rx[i] = 2 * AX.back() - AX[n - 2 - i];
        ry[i] = 2 * AY.back() - AY[n - 2 - i];
    }
    const std::array<double, 4> zi = StepState(AFilter);
    const auto sn = static_cast<std::ptrdiff_t>(n), sp = static_cast<std::ptrdiff_t>(pad);
    TState2 fwd(zi, lx[0], ly[0]);
    Run2(AFilter, fwd, lx, ly, sp, 1);
    Run2(AFilter, fwd, AX.data(), AY.data(), sn, 1);
    Run2(AFilter, fwd, rx, ry, sp, 1);
    // Backward from the end of the extension; what it makes of the leading
    // extension is cut off, so it stops at the first sample.
    TState2 back(zi, rx[pad - 1], ry[pad - 1]);
    Run2(AFilter, back, rx + pad - 1, ry + pad - 1, sp, -1);
    Run2(AFilter, back, AX.data() + n - 1, AY.data() + n - 1, sn, -1);
}

double TWelchPlan::BinFrequency(std::size_t k) const
{
    return k * binWidth;
}

TWelchPlan PlanWelch(std::size_t ACount, double ARate)
{
    TWelchPlan p;
    if (ACount == 0 || !(ARate > 0))
        return p;
    p.nperseg = std::min<std::size_t>(ACount, static_cast<std::size_t>(std::nearbyint(10 * ARate)));
    if (p.nperseg < 2)
        return p;
    p.noverlap = p.nperseg / 2;
    const std::size_t step = p.nperseg - p.noverlap;
    p.segments = (ACount - p.noverlap) / step;
    p.nfft = 1;
    while (p.nfft < 4 * p.nperseg)
        p.nfft *= 2;
    p.binWidth = 1.0 / (p.nfft * (1.0 / ARate));
    p.firstBin = 1;
    p.lastBin = 0;
    bool any = false;
    for (std::size_t k = 0; k <= p.nfft / 2; ++k) {
        const double f = p.BinFrequency(k);
        if (f >= 0.15 && f <= 5) {
            if (!any)
                p.firstBin = k;
            p.lastBin = k;
            any = true;
        }
    }
    return p;
}

void WelchBand(const TWelchPlan& APlan, double ARate, const std::vector<double>& AX,
               const std::vector<double>& AY, std::vector<double>& APx, std::vector<double>& APy)
{
    APx.clear();
    APy.clear();
    if (APlan.segments == 0 || APlan.firstBin > APlan.lastBin)
        return;
    const std::size_t N = APlan.nperseg, M = APlan.nfft;
    const std::size_t step = N - APlan.noverlap;
    const std::size_t bins = APlan.lastBin - APlan.firstBin + 1;
    APx.assign(bins, 0.0);
    APy.assign(bins, 0.0);

    std::vector<double> w(N);
    double wsum2 = 0;
    for (std::size_t j = 0; j < N; ++j) {
        w[j] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / N);
        wsum2 += w[j] * w[j];
    }
    // Centred index for the least-squares line of each segment.
    const double jc = (N - 1) / 2.0;
    const double sjj = static_cast<double>(N) * (static_cast<double>(N) * N - 1) / 12.0;

    // The mean of the segments' periodograms is the transform of the sum of
    // their windowed autocorrelations (lags below N). A transform of 2N - 1
    // points or more holds those lags without aliasing, so each segment
    // needs a transform of about half the zero-padded length; one transform
    // of nfft points at the end samples the spectrum on the requested bins.
    // Both axes share every transform: x real, y imaginary. The segment's
    // transform of M2 = 2K points (K ≥ N, with no prime factor above 5, the
    // sizes the library does fastest) is taken as two of K points: the even
    // bins from the segment, the odd ones from the segment times
    // exp(-2πij/M2).
    std::size_t K = N;
    auto smooth = [](std::size_t v) {
        for (std::size_t p : {2, 3, 5})
            while (v % p == 0)
                v /= p;
        return v == 1;
    };
    while (!smooth(K))
        ++K;
    const std::size_t M2 = 2 * K;
    const kissfft<double> fftK(K, false), ifft(M2, true), fftM(M, false);
    std::vector<std::complex<double>> tw(N);
    for (std::size_t j = 0; j < N; ++j)
        tw[j] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(j) / M2);
    std::vector<std::complex<double>> inE(K, 0.0), inO(K, 0.0), outE(K), outO(K);
    std::vector<double> accX(K + 1, 0.0), accY(K + 1, 0.0);
    // With Z = X + iY, X(k) = (Z(k) + conj Z(-k)) / 2 and iY(k) =
    // (Z(k) - conj Z(-k)) / 2: a real sequence's power is even in frequency,
    // so half the bins suffice. The squares are written out, as std::norm may
    // go through a square root.
    auto add = [&](std::size_t k, std::complex<double> a, std::complex<double> b) {
        const double sr = a.real() + b.real(), si = a.imag() - b.imag();
        const double dr = a.real() - b.real(), di = a.imag() + b.imag();
        accX[k] += sr * sr + si * si;
        accY[k] += dr * dr + di * di;
    };
    for (std::size_t s = 0; s < APlan.segments; ++s) {
        const double* x = AX.data() + s * step;
        const double* y = AY.data() + s * step;
        double mx = 0, my = 0, tx = 0, ty = 0;
        for (std::size_t j = 0; j < N; ++j) {
            mx += x[j];
            my += y[j];
            const double d = j - jc;
            tx += d * x[j];
            ty += d * y[j];
        }
        mx /= N;
        my /= N;
        const double kx = sjj > 0 ? tx / sjj : 0, ky = sjj > 0 ? ty / sjj : 0;
        for (std::size_t j = 0; j < N; ++j) {
            const double d = j - jc;
            inE[j] = std::complex<double>(w[j] * (x[j] - mx - kx * d), w[j] * (y[j] - my - ky * d));
            inO[j] = inE[j] * tw[j];
        }
        fftK.transform(inE.data(), outE.data());
        fftK.transform(inO.data(), outO.data());
        // Bin k of M2 and its mirror M2 - k: even k = 2q from outE[q] and
        // outE[K - q], odd k = 2q + 1 from outO[q] and outO[K - 1 - q].
        add(0, outE[0], outE[0]);
        for (std::size_t q = 1; 2 * q <= K; ++q)
            add(2 * q, outE[q], outE[K - q]);
        for (std::size_t q = 0; 2 * q + 1 <= K; ++q)
            add(2 * q + 1, outO[q], outO[K - 1 - q]);
    }
    std::vector<std::complex<double>> in(M2, 0.0), out(M2);
    // Summed autocorrelations of each axis (real and even), then the spectrum
    // on the nfft grid. Each axis on its own here: a quiet axis must not pick
    // up the other's rounding.
    std::vector<std::complex<double>> lags(M), spectrum(M);
    auto finish = [&](const std::vector<double>& acc, std::vector<double>& P) {
        for (std::size_t k = 0; k < M2; ++k)
            in[k] = acc[k <= M2 / 2 ? k : M2 - k] * 0.25;
        ifft.transform(in.data(), out.data());
        std::fill(lags.begin(), lags.end(), 0.0);
        for (std::size_t tau = 0; tau < N; ++tau) {
            lags[tau] = out[tau].real() / static_cast<double>(M2);
            if (tau > 0)
                lags[M - tau] = lags[tau];
        }
        fftM.transform(lags.data(), spectrum.data());
        for (std::size_t b = 0; b < bins; ++b)
            P[b] = spectrum[APlan.firstBin + b].real();
    };
    finish(accX, APx);
    finish(accY, APy);
    const double scale = 1.0 / (ARate * wsum2) / APlan.segments;
    for (std::size_t b = 0; b < bins; ++b) {
        const std::size_t k = APlan.firstBin + b;
        // One-sided: every bin but DC and Nyquist carries its mirror image.
        const double twice = (k == 0 || 2 * k == M) ? 1.0 : 2.0;
        APx[b] *= scale * twice;
        APy[b] *= scale * twice;
    }
}

bool Resample(const std::vector<double>& ATime, double ARate, std::vector<double>& AX,
              std::vector<double>& AY)
{
    const std::size_t n = ATime.size();
    for (std::size_t i = 1; i < n; ++i)
        if (!(ATime[i] >= ATime[i - 1]))
            return false;
    // Stamps within 10 µs of the grid are the grid: the samples are used as
    // they are (the clock resolves milliseconds).
    bool uniform = true;
    for (std::size_t i = 0; i < n && uniform; ++i)
        uniform = std::fabs(ATime[i] - i / ARate) <= 1e-5;
    if (uniform)
        return true;
    std::vector<double> ox(n), oy(n);
    std::size_t j = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double u = k / ARate;
        while (j + 1 < n && ATime[j + 1] <= u)
            ++j;
        if (j + 1 >= n) {
            ox[k] = AX[n - 1];
            oy[k] = AY[n - 1];
            continue;
        }
        const double dt = ATime[j + 1] - ATime[j];
        const double sx = (AX[j + 1] - AX[j]) / dt;
        const double sy = (AY[j + 1] - AY[j]) / dt;
        ox[k] = sx * (u - ATime[j]) + AX[j];
        oy[k] = sy * (u - ATime[j]) + AY[j];
    }
    AX.swap(ox);
    AY.swap(oy);
    return true;
}

} // namespace dsp

namespace {

void Spectrum(const dsp::TWelchPlan& plan, const std::vector<double>& P, TAxisSpectrum& out)
{
    double sum = 0, sumF = 0, sumF2 = 0, peak = -1;
    std::size_t peakBin = 0;
    for (std::size_t b = 0; b < P.size(); ++b) {
        const double f = plan.BinFrequency(plan.firstBin + b);
        sum += P[b];
        sumF += f * P[b];
        sumF2 += f * f * P[b];
        if (P[b] > peak) {
            peak = P[b];
            peakBin = b;
        }
    }
    // Coordinates resolve 1 µm; power below (1 nm)² is rounding (both axes
    // share one transform), not sway.
    if (!(sum * plan.binWidth > 1e-18) || !std::isfinite(sum))
        return;
    out.totalPower = sum * plan.binWidth;
    double cum = 0;
    for (std::size_t b = 0; b < P.size(); ++b) {
        cum += P[b];
        const double f = plan.BinFrequency(plan.firstBin + b);
        if (!out.f50 && cum >= 0.5 * sum)
            out.f50 = f;
        if (!out.f95 && cum >= 0.95 * sum)
            out.f95 = f;
    }
    // Rounding can leave the last partial sum a hair below the total.
    if (!out.f50)
        out.f50 = plan.BinFrequency(plan.lastBin);
    if (!out.f95)
        out.f95 = plan.BinFrequency(plan.lastBin);
    out.peakFreq = plan.BinFrequency(plan.firstBin + peakBin);
    out.centroidFreq = std::sqrt(sumF2 / sum);
    // 1 - (ΣfP)²/(ΣP·Σf²P) is never negative but for rounding.
    out.dispersion = std::sqrt(std::max(0.0, 1 - sumF * sumF / (sum * sumF2)));
}

} // namespace

namespace {

// Direction, ellipse area and the ellipse itself from the population moments.
// Differences within rounding of the sums are taken as zero: a straight trace
// has no area, a round one no direction.
void Shape(std::size_t n, double mx, double my, double sxx, double syy, double sxy, TMeasures& m)
{
    const double dn = static_cast<double>(n);
    const double half = (sxx + syy) / 2;
    const double root = std::hypot((sxx - syy) / 2, sxy);
    const double l1 = half + root;
    double det = sxx * syy - sxy * sxy;
    if (det <= 1e-12 * sxx * syy)
        det = 0;
    double theta = 0;
    if (root > 1e-9 * half) {
        theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
        m.principalDirection = 90.0 - std::fabs(theta) * 180.0 / std::numbers::pi;
    }
    if (n < 3)
        return;
    const double dm = dn - 2;
    const double F = dm / 2 * (std::pow(0.05, -2 / dm) - 1);
    const double k = F * (dn + 1) * (dn - 1) / (dn * (dn - 2));
    m.ellipseArea = 2 * std::numbers::pi * k * std::sqrt(det);
    if (*m.ellipseArea > 0) {
        TEllipse& e = m.ellipse;
        e.valid = true;
        e.centreX = mx;
        e.centreY = my;
        e.angle = theta;
        e.semiMajor = std::sqrt(2 * k * l1);
        // π·a·b is S exactly, whatever rounding did to the minor eigenvalue.
        e.semiMinor = *m.ellipseArea / (std::numbers::pi * e.semiMajor);
    }
}

} // namespace

TEllipse EllipseOf(const TZazoList& ASeance)
{
    const std::size_t n = static_cast<std::size_t>(ASeance.Count());
    if (n < 3)
        return {};
    // The same sums in the same order as the measures, so the same result.
    double sx = 0, sy = 0;
    ASeance.ForEachRun([&](const TZazoData* p, std::size_t cnt) {
        for (std::size_t i = 0; i < cnt; ++i) {
            sx += p[i].FX / 1000.0;
            sy += p[i].FY / 1000.0;
        }
    });
    const double dn = static_cast<double>(n);
    const double mx = sx / dn, my = sy / dn;
    double sxx = 0, syy = 0, sxy = 0;
    ASeance.ForEachRun([&](const TZazoData* p, std::size_t cnt) {
        for (std::size_t i = 0; i < cnt; ++i) {
            const double cx = p[i].FX / 1000.0 - mx, cy = p[i].FY / 1000.0 - my;
            sxx += cx * cx;
            syy += cy * cy;
            sxy += cx * cy;
        }
    });
    TMeasures m;
    Shape(n, mx, my, sxx / dn, syy / dn, sxy / dn, m);
    return m.ellipse;
}

TMeasures ComputeMeasures(const TZazoList& ASeance)
{
    TMeasures m;
    const std::size_t n = static_cast<std::size_t>(ASeance.Count());
    m.n = static_cast<int>(n);
    if (n == 0)
        return m;

    // One pass over the store: coordinates, sums, extremes, the path length
    // (each sum in sample order, as the definitions read), and whether the
    // stamps are the uniform grid the spectra need, so that the time stamps
    // are only kept when they must be resampled.
    const double t0 = ASeance.Items(0)->FT;
    const double T = (ASeance.Items(static_cast<int>(n) - 1)->FT - t0) * 86400.0;
    const bool timed = n >= 2 && T > 0;
    const double fs = timed ? (static_cast<double>(n) - 1) / T : 0;
    std::vector<double> x(n), y(n);
    const double dn = static_cast<double>(n);
    double sx = 0, sy = 0, L = 0;
    double minX = ASeance.Items(0)->FX / 1000.0, maxX = minX;
    double minY = ASeance.Items(0)->FY / 1000.0, maxY = minY;
    bool ordered = true, uniform = timed;
    {
        std::size_t i = 0;
        double prevT = 0, prevX = 0, prevY = 0;
        ASeance.ForEachRun([&](const TZazoData* p, std::size_t cnt) {
            for (std::size_t j = 0; j < cnt; ++j, ++i) {
                const double xi = p[j].FX / 1000.0, yi = p[j].FY / 1000.0;
                const double ti = (p[j].FT - t0) * 86400.0;
                x[i] = xi;
                y[i] = yi;
                sx += xi;
                sy += yi;
                minX = std::min(minX, xi);
                maxX = std::max(maxX, xi);
                minY = std::min(minY, yi);
                maxY = std::max(maxY, yi);
                if (i > 0) {
                    L += std::sqrt((xi - prevX) * (xi - prevX) + (yi - prevY) * (yi - prevY));
                    ordered = ordered && ti >= prevT;
                }
                // Stamps within 10 µs of the grid are the grid (as Resample).
                uniform = uniform && std::fabs(ti - i / fs) <= 1e-5;
                prevT = ti;
                prevX = xi;
                prevY = yi;
            }
        });
    }
    const double mx = sx / dn, my = sy / dn;
    double sxx = 0, syy = 0, sxy = 0, md = 0, sway = 0;
    double px = x[0] - mx, py = y[0] - my;
    for (std::size_t i = 0; i < n; ++i) {
        const double cx = x[i] - mx, cy = y[i] - my;
        sxx += cx * cx;
        syy += cy * cy;
        sxy += cx * cy;
        md += std::sqrt(cx * cx + cy * cy);
        if (i > 0)
            sway += std::fabs(px * cy - cx * py);
        px = cx;
        py = cy;
    }
    sxx /= dn;
    syy /= dn;
    sxy /= dn;
    md /= dn;
    m.sdX = std::sqrt(sxx);
    m.sdY = std::sqrt(syy);
    m.covXY = sxy;
    m.rangeX = maxX - minX;
    m.rangeY = maxY - minY;
    if (timed) {
        m.rate = fs;
        m.swayAreaPerSecond = sway / (2 * T);
        if (md > 0)
            m.meanFrequency = L / (2 * std::numbers::pi * md * T);
    }

    Shape(n, mx, my, sxx, syy, sxy, m);
    if (m.ellipseArea && *m.ellipseArea > 0)
        m.lengthOverArea = L / *m.ellipseArea;

    // Spectral measures.
    if (n < 16 || !timed)
        return m;
    if (!ordered)
        return m;
    // On the uniform grid the samples stay as they are, and so does their
    // mean.
    double cx = mx, cy = my;
    if (!uniform) {
        std::vector<double> t(n);
        std::size_t i = 0;
        ASeance.ForEachRun([&](const TZazoData* p, std::size_t cnt) {
            for (std::size_t j = 0; j < cnt; ++j, ++i)
                t[i] = (p[j].FT - t0) * 86400.0;
        });
        if (!dsp::Resample(t, fs, x, y))
            return m;
        cx = 0;
        cy = 0;
        for (std::size_t k = 0; k < n; ++k) {
            cx += x[k];
            cy += y[k];
        }
        cx /= dn;
        cy /= dn;
    }
    for (std::size_t i = 0; i < n; ++i) {
        x[i] -= cx;
        y[i] -= cy;
    }
    if (fs > 20) {
        const dsp::TFilter f = dsp::ButterLowpass4(10, fs);
        dsp::FiltFilt(f, x, y);
    }
    const dsp::TWelchPlan plan = dsp::PlanWelch(n, fs);
    std::vector<double> pX, pY;
    dsp::WelchBand(plan, fs, x, y, pX, pY);
    Spectrum(plan, pX, m.x);
    Spectrum(plan, pY, m.y);
    return m;
}

} // namespace kelvor
