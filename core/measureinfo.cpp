// Names and definitions of the measures, the cache on the seance, and the
// Romberg quotient.
#include "core/measures.h"

#include "core/procedure.h"
#include "core/zazolist.h"

#include <functional>
#include <memory>

namespace kelvor {

namespace {

// The descriptions hold no comma: the table splits a name at its first one.
std::vector<TMeasureInfo> BuildInfos()
{
    auto Q = [](const char16_t* s) { return QString::fromUtf16(s); };
    std::vector<TMeasureInfo> v;
    auto add = [&](const char* key, const char16_t* name, const QString& tip,
                   std::function<TMeasure(const TMeasures&)> get, bool romberg) {
        v.push_back({QByteArray(key), Q(name), tip, std::move(get), romberg});
    };
    add(
        "sdX", u"Стандартное отклонение ЦД во фронтальной плоскости, SDx(мм)",
        Q(u"√(Σ(xᵢ − x̄)² / n)"), [](const TMeasures& m) { return m.sdX; }, true);
    add(
        "sdY", u"Стандартное отклонение ЦД в сагиттальной плоскости, SDy(мм)",
        Q(u"√(Σ(yᵢ − ȳ)² / n)"), [](const TMeasures& m) { return m.sdY; }, true);
    add(
        "covXY", u"Ковариация координат ЦД, Kxy(мм2)", Q(u"Σ(xᵢ − x̄)(yᵢ − ȳ) / n"),
        [](const TMeasures& m) { return m.covXY; }, false);
    add(
        "rangeX", u"Размах колебаний ЦД во фронтальной плоскости, Rx(мм)", Q(u"max x − min x"),
        [](const TMeasures& m) { return m.rangeX; }, true);
    add(
        "rangeY", u"Размах колебаний ЦД в сагиттальной плоскости, Ry(мм)", Q(u"max y − min y"),
        [](const TMeasures& m) { return m.rangeY; }, true);
    add(
        "ellipseArea", u"Площадь статокинезиограммы, S(мм2)",
        Q(u"Площадь 95 % эллипса предсказания: 2π·F₀,₉₅(2, n−2)·(n+1)(n−1)/(n(n−2))·"
          u"√(sxx·syy − sxy²), n ≥ 3"),
        [](const TMeasures& m) { return m.ellipseArea; }, true);
    add(
        "lengthOverArea", u"Отношение длины статокинезиограммы к её площади, L/S (1/мм)",
        Q(u"Длина статокинезиограммы L, делённая на площадь эллипса S"),
        [](const TMeasures& m) { return m.lengthOverArea; }, false);
    add(
        "principalDirection", u"Угол главной оси эллипса с сагиттальной осью, α(град)",
        Q(u"Угол между большой осью ковариационной матрицы и осью Y, 0–90°"),
        [](const TMeasures& m) { return m.principalDirection; }, false);
    add(
        "swayAreaPerSecond", u"Площадь, описываемая ЦД за секунду, SA(мм2/с)",
        Q(u"Σ|x̃ᵢỹᵢ₊₁ − x̃ᵢ₊₁ỹᵢ| / (2T), координаты от среднего"),
        [](const TMeasures& m) { return m.swayAreaPerSecond; }, true);
    add(
        "meanFrequency", u"Средняя частота колебаний ЦД, MF(Гц)",
        Q(u"L / (2π·MD·T), MD — среднее расстояние ЦД от среднего положения"),
        [](const TMeasures& m) { return m.meanFrequency; }, false);

    const QString band = Q(u"; полоса 0,15–5 Гц, спектр Уэлча после фильтра 10 Гц");
    struct Axis {
        const char* prefix;
        const char16_t* plane;
        const char16_t* letter;
        TAxisSpectrum TMeasures::*axis;
    };
    for (const Axis& a : {Axis{"x.", u" во фронтальной плоскости, ", u"x", &TMeasures::x},
                          Axis{"y.", u" в сагиттальной плоскости, ", u"y", &TMeasures::y}}) {
        const QString plane = Q(a.plane), l = Q(a.letter);
        auto spectral = [&](const char* key, const char16_t* description,
                            const QString& designation, const char16_t* tip,
                            TMeasure TAxisSpectrum::*field, bool romberg) {
            const auto axis = a.axis;
            v.push_back({QByteArray(a.prefix) + key, Q(description) + plane + designation,
                         Q(tip) + band,
                         [axis, field](const TMeasures& m) { return (m.*axis).*field; }, romberg});
        };
        spectral("totalPower", u"Мощность колебаний ЦД", QStringLiteral("P") + l + Q(u"(мм2)"),
                 u"ΣP·Δf по полосе", &TAxisSpectrum::totalPower, true);
        spectral("f50", u"Медианная частота", QStringLiteral("F50") + l + Q(u"(Гц)"),
                 u"Частота, до которой набирается 50 % мощности полосы", &TAxisSpectrum::f50,
                 false);
        spectral("f95", u"Частота 95 % мощности", QStringLiteral("F95") + l + Q(u"(Гц)"),
                 u"Частота, до которой набирается 95 % мощности полосы", &TAxisSpectrum::f95,
                 false);
        spectral("peakFreq", u"Частота максимума спектра", QStringLiteral("Fp") + l + Q(u"(Гц)"),
                 u"Частота отсчёта спектра наибольшей мощности", &TAxisSpectrum::peakFreq, false);
        spectral("centroidFreq", u"Центроидная частота", QStringLiteral("Fc") + l + Q(u"(Гц)"),
                 u"√(Σf²P / ΣP)", &TAxisSpectrum::centroidFreq, false);
        spectral("dispersion", u"Частотная дисперсия", QStringLiteral("FD") + l + Q(u"(ед.)"),
                 u"√(1 − (ΣfP)² / (ΣP·Σf²P))", &TAxisSpectrum::dispersion, false);
    }
    return v;
}

} // namespace

const std::vector<TMeasureInfo>& MeasureInfos()
{
    static const std::vector<TMeasureInfo> infos = BuildInfos();
    return infos;
}

bool IsRombergParam(int APos)
{
    return (APos >= ppDeviationX && APos <= ppLengthY) || (APos >= ppSpeed && APos <= ppSpeedY);
}

const TMeasures& TZazoList::Measures() const
{
    if (!FMeasures)
        FMeasures = std::make_shared<const TMeasures>(ComputeMeasures(*this));
    return *FMeasures;
}

std::optional<TRomberg> RombergQuotient(const TZazoProcedure& AProc)
{
    // Seances without samples have neither parameters nor measures: they
    // take no part.
    QList<TZazoList*> open, closed;
    for (int i = 0; i < AProc.Count(); ++i) {
        TZazoList* s = AProc.Items(i);
        if (!s->Enabled() || s->Count() == 0)
            continue;
        (s->OpenEyes() ? open : closed).append(s);
    }
    if (open.isEmpty() || closed.isEmpty())
        return std::nullopt;

    // Mean of a quantity over seances; empty when any of them lacks it.
    auto mean = [](const QList<TZazoList*>& list, auto get) -> TMeasure {
        double sum = 0;
        for (TZazoList* s : list) {
            const TMeasure v = get(s);
            if (!v)
                return std::nullopt;
            sum += *v;
        }
        return sum / list.size();
    };
    auto quotient = [](TMeasure closedMean, TMeasure openMean) -> TMeasure {
        if (!closedMean || !openMean || *openMean == 0)
            return std::nullopt;
        const double q = 100 * *closedMean / *openMean;
        if (!std::isfinite(q))
            return std::nullopt;
        return q;
    };

    TRomberg r;
    for (int pos = 0; pos < ppCount; ++pos) {
        if (!IsRombergParam(pos))
            continue;
        auto get = [pos](TZazoList* s) -> TMeasure {
            s->CalcValues();
            return s->GetValue(pos);
        };
        r.parameters[pos] = quotient(mean(closed, get), mean(open, get));
    }
    for (const TMeasureInfo& info : MeasureInfos()) {
        if (!info.romberg) {
            r.measures.push_back(std::nullopt);
            continue;
        }
        auto get = [&info](TZazoList* s) { return info.get(s->Measures()); };
        r.measures.push_back(quotient(mean(closed, get), mean(open, get)));
    }
    return r;
}

} // namespace kelvor
