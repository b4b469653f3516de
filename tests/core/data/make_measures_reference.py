#!/usr/bin/python3
"""Reference values for the spectral pipeline of the seance measures.

Computes, with SciPy, for three small deterministic seances:
  the resampled, centred series; butter(4, 10, fs=rate) and filtfilt (its
  defaults: odd extension of 15 samples, steady-state initial conditions);
  welch(window='hann', nperseg, noverlap, nfft, detrend='linear',
  scaling='density'); and the in-band (0.15-5 Hz) measures of both axes.
Writes measures_reference.json beside this script. The Qt test reads the
inputs (time stamps in days, FX and FY in thousandths of a millimetre) from
the same file, so the fixture and the test cannot drift apart.

Regenerate (Debian 12: apt install python3-scipy):
    /usr/bin/python3 tests/core/data/make_measures_reference.py
"""
import json
import math
import os

import numpy as np
from scipy import signal

T0 = 46000.25  # days since 30 December 1899: the first sample's stamp


def series(n, seed, scale):
    """Integer thousandths of a millimetre: two tones, a drift and a
    deterministic jitter from a linear congruential generator."""
    out, state = [], seed
    for i in range(n):
        state = (state * 1103515245 + 12345) % 2147483648
        noise = (state % 2001) - 1000
        v = (scale * math.sin(2 * math.pi * 0.37 * i / 40.0)
             + 0.4 * scale * math.sin(2 * math.pi * 2.1 * i / 40.0 + 0.5)
             + 3.0 * i + noise)
        out.append(int(round(v)))
    return out


def jitter(n, seed):
    """Whole microseconds of clock jitter, -3000 .. 3000."""
    out, state = [], seed
    for _ in range(n):
        state = (state * 1103515245 + 12345) % 2147483648
        out.append((state % 6001) - 3000)
    return out


def case(name, n, nominal_rate, jitter_seed=None):
    if jitter_seed is None:
        secs = [i / nominal_rate for i in range(n)]
    else:
        secs = [i / nominal_rate + j * 1e-6 for i, j in zip(range(n), jitter(n, jitter_seed))]
    stamps = [T0 + s / 86400.0 for s in secs]
    fx = series(n, 7 + n, 8000.0)
    fy = series(n, 91 + n, 5000.0)
    # The same operations the seance applies, in double.
    t = np.array([(s - stamps[0]) * 86400.0 for s in stamps])
    x = np.array(fx, dtype=float) / 1000.0
    y = np.array(fy, dtype=float) / 1000.0
    T = t[-1] - t[0]
    rate = (n - 1) / T
    grid = np.arange(n) / rate
    if np.all(np.abs(t - grid) <= 1e-5):
        xr, yr = x.copy(), y.copy()
    else:
        xr, yr = np.interp(grid, t, x), np.interp(grid, t, y)
    xr = xr - xr.mean()
    yr = yr - yr.mean()
    b, a = [], []  # below 20 Hz the pipeline does not filter
    if rate > 20:
        b, a = signal.butter(4, 10, fs=rate)
        xf, yf = signal.filtfilt(b, a, xr), signal.filtfilt(b, a, yr)
    else:
        xf, yf = xr, yr
    nperseg = min(n, int(round(10 * rate)))
    noverlap = nperseg // 2
    nfft = 1
    while nfft < 4 * nperseg:
        nfft *= 2
    kw = dict(fs=rate, window='hann', nperseg=nperseg, noverlap=noverlap, nfft=nfft,
              detrend='linear', scaling='density', return_onesided=True)
    f, px = signal.welch(xf, **kw)
    _, py = signal.welch(yf, **kw)
    band = (f >= 0.15) & (f <= 5)
    idx = np.nonzero(band)[0]

    def measures(p):
        fb, pb = f[band], p[band]
        total = pb.sum()
        cum = np.cumsum(pb)
        return {
            "totalPower": float(total * (f[1] - f[0])),
            "f50": float(fb[np.argmax(cum >= 0.5 * total)]),
            "f95": float(fb[np.argmax(cum >= 0.95 * total)]),
            "peakFreq": float(fb[np.argmax(pb)]),
            "centroidFreq": float(math.sqrt((fb ** 2 * pb).sum() / total)),
            "dispersion": float(math.sqrt(max(0.0, 1 - (fb * pb).sum() ** 2
                                              / (total * (fb ** 2 * pb).sum())))),
        }

    # Filtered series: both ends in full (extension and initial conditions
    # show there), every 7th sample in between.
    keep = sorted(set(range(30)) | set(range(n - 30, n)) | set(range(0, n, 7)))
    return {
        "name": name, "rate": rate, "filtered": bool(rate > 20),
        "stamps": stamps, "fx": fx, "fy": fy,
        "b": list(map(float, b)), "a": list(map(float, a)),
        "filteredIndex": keep,
        "filteredX": [float(xf[i]) for i in keep], "filteredY": [float(yf[i]) for i in keep],
        "nperseg": nperseg, "noverlap": noverlap, "nfft": nfft,
        "firstBin": int(idx[0]), "lastBin": int(idx[-1]),
        "psdX": list(map(float, px[band])), "psdY": list(map(float, py[band])),
        "x": measures(px), "y": measures(py),
    }


def main():
    cases = [
        case("uniform 30 Hz", 600, 30.0),
        case("uniform 20 Hz, no filter", 300, 20.0),
        case("jittered 50 Hz", 400, 50.0, jitter_seed=5),
    ]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "measures_reference.json")
    with open(out, "w") as fh:
        json.dump({"cases": cases}, fh, separators=(",", ":"))
        fh.write("\n")


if __name__ == "__main__":
    main()
