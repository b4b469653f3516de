// The 26 posturographic parameters of a seance.
#include "zazolist.h"

#include <cmath>

namespace kelvor {

namespace {

// A quotient whose divisor is zero is stored as 0: the parameters must never
// hold NaN or infinity (a single sample, a motionless trace, a degenerate outline).
inline double Quot(double a, double b) { return b == 0 ? 0.0 : a / b; }

const char16_t* const kNames[26] = {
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

QString Name(int pos) { return QString::fromUtf16(kNames[pos]); }

} // namespace

QStringList ParameterNames()
{
    QStringList names;
    for (int i = 0; i < 26; ++i)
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

    // Pass 1: means.
    double sumX = 0, sumY = 0;
    ForEachRun([&](const TZazoData* p, std::size_t cnt) {
        for (std::size_t i = 0; i < cnt; ++i) {
            sumX += p[i].FX / 1000.0;
            sumY += p[i].FY / 1000.0;
        }
    });
    const double dn = static_cast<double>(n);
    AddNamedValue(Name(0), sumX / dn);
    AddNamedValue(Name(1), sumY / dn + z0);
    // The reference means carry the stored (32-bit) precision.
    const double mX = GetValue(0);
    const double mY = GetValue(1) - z0;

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
    double px = 0, py = 0;
    ForEachRun([&](const TZazoData* p, std::size_t cnt) {
        for (std::size_t i = 0; i < cnt; ++i) {
            const TZazoData& s = p[i];
            const double x = s.FX / 1000.0;
            const double y = s.FY / 1000.0;
            if (s.FW > 0) {
                weightSum += s.FW;
                ++m;
            }
            const double ex = x - mX, ey = y - mY;
            const double dx = std::fabs(ex), dy = std::fabs(ey);
            sx += dx;
            sy += dy;
            sr += std::sqrt(ex * ex + ey * ey);
            if (dx > ax)
                ax = dx;
            if (dy > ay)
                ay = dy;
            if (!first) {
                const double ddx = x - px, ddy = y - py;
                len += std::sqrt(ddx * ddx + ddy * ddy);
                lenX += std::fabs(ddx);
                lenY += std::fabs(ddy);
            }
            first = false;
            px = x;
            py = y;
            if (!flatOutline) {
                const double h = xBeg + (y - yBeg) * slope;
                lateral += Quot(x, 2 * h);
            }
            const double a = zb > y ? Quot(zb - y, heelSpan) : Quot(zb - y, toeSpan);
            toe += a / 2;
        }
    });

    const double T = (FList.back().FT - FList.front().FT) * 86400.0;
    const double rp = 100 * lateral / dn + 50;
    const double tp = 100 * toe / dn + 50;
    const double W = m > 0 ? weightSum / (static_cast<double>(m) * 1000.0) : 0;

    // Positions 5 and 10 are differences of the stored positions 3-4 and 8-9.
    int k = 2;
    auto put = [&](double v) { AddNamedValue(Name(k++), v); };
    put(W);
    put(rp / 100 * W);
    put((100 - rp) / 100 * W);
    put(GetValue(3) - GetValue(4));
    put(rp);
    put(100 - rp);
    put(tp / 100 * W);
    put((100 - tp) / 100 * W);
    put(GetValue(8) - GetValue(9));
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
    FValuesIsCalced = true;
}

} // namespace kelvor
