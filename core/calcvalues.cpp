// The 26 posturographic parameters of a seance.
#include "zazolist.h"

#include "parampos.h"

#include <algorithm>
#include <cmath>

namespace kelvor {

namespace {

// A quotient whose divisor is zero is stored as 0: the parameters must never
// hold NaN or infinity (a single sample, a motionless trace, a degenerate outline).
inline double Quot(double a, double b)
{
    return b == 0 ? 0.0 : a / b;
}

const char16_t* const kNames[ppCount] = {
    u"Среднее положение ЦД в фронтальной плоскости, X(мм)",
    u"Среднее положение ЦД в сагиттальной плоскости, Y(мм)",
    u"Вес, W(кг)",
    u"Вес на правую конечность, Прав (кг)",
    u"Вес на левую конечность, Лев (кг)",
    u"Разница весов, Dwx(кг)",
    u"Нагрузка на правую конечность, Прав% (%)",
    u"Нагрузка на левую конечность, Лев% (%)",
    u"Вес на носки, Нск (кг)",
    u"Вес на пятки, Пят (кг)",
    u"Разница весов, Dwy(кг)",
    u"Нагрузка на носки, Нск% (%)",
    u"Нагрузка на пятки, Пят% (%)",
    u"Среднеквадратическое отклонение ЦД в фронтальной плоскости, x(мм)",
    u"Среднеквадратическое отклонение ЦД в сагиттальной плоскости, y(мм)",
    u"Среднеквадратическое отклонение ЦД в обеих плоскостях, (мм)",
    u"Отношение среднеквадратических отклонений сагиттальной плоскости к фронтальной, s/f "
    u"(ед.)",
    u"Максимальная амплитуда колебаний ЦД в фронтальной плоскости, Ax(мм)",
    u"Максимальная амплитуда колебаний в ЦД сагиттальной плоскости, Ay(мм)",
    u"Длина статокинезиограммы, L(мм)",
    u"Длина статокинезиограммы в фронтальной плоскости, Lx(мм)",
    u"Длина статокинезиограммы в сагиттальной плоскости, Ly(мм)",
    u"Время сеанса, T(с)",
    u"Скорость ЦД, V(мм/с)",
    u"Скорость ЦД во фронтальной плоскости, Vf(мм/с)",
    u"Скорость ЦД в сагиттальной плоскости, Vs(мм/с)",
};

QString Name(int pos)
{
    return QString::fromUtf16(kNames[pos]);
}

} // namespace

QStringList ParameterNames()
{
    QStringList names;
    for (int i = 0; i < ppCount; ++i)
        names << Name(i);
    return names;
}

void TZazoList::CalcValues()
{
    if (FValuesIsCalced && ValueCount() > 0)
        return;
    FValueNames.clear();
    FValueData.clear();
    const std::size_t n = FList.size();
    if (n == 0)
        return;
    RefreshGeometry();

    const TStandFeetType sf = FStandFeet;
    const bool normalize = NormalizeZero != 0;
    const double z0 = normalize ? FFootZero[sf].y() : 0;
    const double zb = normalize ? -FFootZero[sf].y() : (sf == sftUSA ? -125 : -38);
    const double yBeg = FFootBeg.y();
    const double xBeg = FFootBeg.x();
    const double yEnd = FFootEnd[sf].y();
    const double xEnd = FFootEnd[sf].x();

    // The per-sample terms are computed a block at a time into small arrays, so
    // the divisions and square roots run as vector instructions (each element
    // rounded exactly as alone); the sums then run in sample order, so every
    // result is the same as a plain loop's.
    constexpr std::size_t B = 256;
    // xs[0], ys[0]: the sample before the block (none before the first).
    alignas(32) double xs[B + 1] = {}, ys[B + 1] = {};
    alignas(32) qint32 fx[B], fy[B];
    auto loadBlock = [&](const TZazoData* p, std::size_t cnt) {
        for (std::size_t i = 0; i < cnt; ++i) {
            fx[i] = p[i].FX;
            fy[i] = p[i].FY;
        }
        for (std::size_t i = 0; i < cnt; ++i) {
            xs[i + 1] = fx[i] / 1000.0;
            ys[i + 1] = fy[i] / 1000.0;
        }
    };
    auto forEachBlock = [&](auto&& f) {
        ForEachRun([&](const TZazoData* p, std::size_t cnt) {
            for (std::size_t off = 0; off < cnt; off += B)
                f(p + off, std::min(B, cnt - off));
        });
    };

    // Pass 1: means.
    double sumX = 0, sumY = 0;
    forEachBlock([&](const TZazoData* p, std::size_t cnt) {
        loadBlock(p, cnt);
        for (std::size_t i = 1; i <= cnt; ++i) {
            sumX += xs[i];
            sumY += ys[i];
        }
    });
    const double dn = static_cast<double>(n);
    AddNamedValue(Name(ppMeanX), sumX / dn);
    AddNamedValue(Name(ppMeanY), sumY / dn + z0);
    // The reference means carry the stored (32-bit) precision.
    const double mX = GetValue(ppMeanX);
    const double mY = GetValue(ppMeanY) - z0;

    // Pass 2: everything else.
    const bool flatOutline = yEnd == yBeg;
    const double slope = flatOutline ? 0 : (xEnd - xBeg) / (yEnd - yBeg);
    const double heelSpan = yBeg - zb; // divisor behind the dividing line
    const double toeSpan = zb - yEnd;  // divisor in front of it
    double weightSum = 0;
    std::size_t m = 0;
    double sx = 0, sy = 0, sr = 0, ax = 0, ay = 0;
    double len = 0, lenX = 0, lenY = 0;
    double lateral = 0, toe = 0;
    bool first = true;
    alignas(32) double dx[B], dy[B], dr[B], seg[B], segX[B], segY[B], lat[B], toeA[B];
    forEachBlock([&](const TZazoData* p, std::size_t cnt) {
        // xs[0], ys[0] hold the previous block's last sample.
        loadBlock(p, cnt);
        for (std::size_t i = 0; i < cnt; ++i) {
            const double x = xs[i + 1], y = ys[i + 1];
            const double ex = x - mX, ey = y - mY;
            dx[i] = std::fabs(ex);
            dy[i] = std::fabs(ey);
            dr[i] = std::sqrt(ex * ex + ey * ey);
            const double ddx = x - xs[i], ddy = y - ys[i];
            seg[i] = std::sqrt(ddx * ddx + ddy * ddy);
            segX[i] = std::fabs(ddx);
            segY[i] = std::fabs(ddy);
            // Quotients with a zero divisor are computed and then replaced by 0
            // (selects, not branches, so the loop stays vectorised).
            const double h2 = 2 * (xBeg + (y - yBeg) * slope);
            const double q = x / h2;
            lat[i] = (flatOutline || h2 == 0) ? 0.0 : q;
            const double span = zb > y ? heelSpan : toeSpan;
            const double a = (zb - y) / span;
            toeA[i] = span == 0 ? 0.0 : a;
        }
        for (std::size_t i = 0; i < cnt; ++i) {
            const qint32 w = p[i].FW;
            if (w > 0) {
                weightSum += w;
                ++m;
            }
            sx += dx[i];
            sy += dy[i];
            sr += dr[i];
            if (dx[i] > ax)
                ax = dx[i];
            if (dy[i] > ay)
                ay = dy[i];
            if (!first) {
                len += seg[i];
                lenX += segX[i];
                lenY += segY[i];
            }
            first = false;
            lateral += lat[i];
            toe += toeA[i] / 2;
        }
        xs[0] = xs[cnt];
        ys[0] = ys[cnt];
    });

    const double T = (FList.back().FT - FList.front().FT) * 86400.0;
    const double rp = 100 * lateral / dn + 50;
    const double tp = 100 * toe / dn + 50;
    const double W = m > 0 ? weightSum / (static_cast<double>(m) * 1000.0) : 0;

    // The differences are of the stored (32-bit) weights.
    int k = ppWeight;
    auto put = [&](double v) { AddNamedValue(Name(k++), v); };
    put(W);
    put(rp / 100 * W);
    put((100 - rp) / 100 * W);
    put(GetValue(ppWeightRight) - GetValue(ppWeightLeft));
    put(rp);
    put(100 - rp);
    put(tp / 100 * W);
    put((100 - tp) / 100 * W);
    put(GetValue(ppWeightToes) - GetValue(ppWeightHeels));
    put(tp);
    put(100 - tp);
    put(sx / dn);
    put(sy / dn);
    put(sr / dn);
    put(Quot(sy, sx));
    put(ax);
    put(ay);
    put(len);
    put(lenX);
    put(lenY);
    put(T);
    put(Quot(len, T));
    put(Quot(lenX, T));
    put(Quot(lenY, T));
    Q_ASSERT(k == ppCount);
    FValuesIsCalced = true;
}

} // namespace kelvor
