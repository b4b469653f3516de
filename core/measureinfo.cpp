// Names and definitions of the measures, the cache on the seance, and the
// Romberg quotient.
#include "core/measures.h"

#include "core/procedure.h"
#include "core/zazolist.h"

#include <memory>

namespace kelvor {

namespace {

// The descriptions hold no comma: the table splits a name at its first one.
std::vector<TMeasureInfo> BuildInfos()
{
    auto Q = [](const char16_t* s) { return QString::fromUtf16(s); };
    std::vector<TMeasureInfo> v;
    v.push_back({"sdX", Q(u"Стандартное отклонение ЦД во фронтальной плоскости, SDx(мм)"),
                 Q(u"√(Σ(xᵢ − x̄)² / n)"), [](const TMeasures& m) { return m.sdX; }, true});
    v.push_back({"sdY", Q(u"Стандартное отклонение ЦД в сагиттальной плоскости, SDy(мм)"),
                 Q(u"√(Σ(yᵢ − ȳ)² / n)"), [](const TMeasures& m) { return m.sdY; }, true});
    v.push_back({"covXY", Q(u"Ковариация координат ЦД, Kxy(мм2)"),
                 Q(u"Σ(xᵢ − x̄)(yᵢ − ȳ) / n"), [](const TMeasures& m) { return m.covXY; },
                 false});
    v.push_back({"rangeX", Q(u"Размах колебаний ЦД во фронтальной плоскости, Rx(мм)"),
                 Q(u"max x − min x"), [](const TMeasures& m) { return m.rangeX; }, true});
    v.push_back({"rangeY", Q(u"Размах колебаний ЦД в сагиттальной плоскости, Ry(мм)"),
                 Q(u"max y − min y"), [](const TMeasures& m) { return m.rangeY; }, true});
    v.push_back({"ellipseArea", Q(u"Площадь статокинезиограммы, S(мм2)"),
                 Q(u"Площадь 95 % эллипса предсказания: 2π·F₀,₉₅(2, n−2)·(n+1)(n−1)/(n(n−2))·"
                   u"√(sxx·syy − sxy²), n ≥ 3"),
                 [](const TMeasures& m) { return m.ellipseArea; }, true});
    v.push_back({"lengthOverArea", Q(u"Отношение длины статокинезиограммы к её площади, L/S (1/мм)"),
                 Q(u"Длина статокинезиограммы L, делённая на площадь эллипса S"),
                 [](const TMeasures& m) { return m.lengthOverArea; }, false});
    v.push_back({"principalDirection",
                 Q(u"Угол главной оси эллипса с сагиттальной осью, α(град)"),
                 Q(u"Угол между большой осью ковариационной матрицы и осью Y, 0–90°"),
                 [](const TMeasures& m) { return m.principalDirection; }, false});
    v.push_back({"swayAreaPerSecond", Q(u"Площадь, описываемая ЦД за секунду, SA(мм2/с)"),
                 Q(u"Σ|x̃ᵢỹᵢ₊₁ − x̃ᵢ₊₁ỹᵢ| / (2T), координаты от среднего"),
                 [](const TMeasures& m) { return m.swayAreaPerSecond; }, true});
    v.push_back({"meanFrequency", Q(u"Средняя частота колебаний ЦД, MF(Гц)"),
                 Q(u"L / (2π·MD·T), MD — среднее расстояние ЦД от среднего положения"),
                 [](const TMeasures& m) { return m.meanFrequency; }, false});
    struct Axis {
        const char* prefix;
        const char16_t* plane;
        const char16_t* letter;
        TAxisSpectrum TMeasures::*axis;
    };
    const Axis axes[2] = {{"x.", u"во фронтальной плоскости", u"x", &TMeasures::x},
                          {"y.", u"в сагиттальной плоскости", u"y", &TMeasures::y}};
    const QString band = Q(u"полоса 0,15–5 Гц, спектр Уэлча после фильтра 10 Гц");
    for (const Axis& a : axes) {
        const QString plane = Q(a.plane), l = Q(a.letter);
        auto add = [&](const char* key, const QString& name, const QString& tip, auto get,
                       bool romberg) {
            static std::vector<QByteArray> keys; // keeps the composed keys alive
            keys.push_back(QByteArray(a.prefix) + key);
            v.push_back({keys.back().constData(), name, tip + QStringLiteral("; ") + band, get,
                         romberg});
        };
        if (a.axis == &TMeasures::x) {
            add("totalPower", Q(u"Мощность колебаний ЦД ") + plane + Q(u", P") + l + Q(u"(мм2)"),
                Q(u"ΣP·Δf по полосе"), [](const TMeasures& m) { return m.x.totalPower; }, true);
            add("f50", Q(u"Медианная частота ") + plane + Q(u", F50") + l + Q(u"(Гц)"),
                Q(u"Частота, до которой набирается 50 % мощности полосы"),
                [](const TMeasures& m) { return m.x.f50; }, false);
            add("f95", Q(u"Частота 95 % мощности ") + plane + Q(u", F95") + l + Q(u"(Гц)"),
                Q(u"Частота, до которой набирается 95 % мощности полосы"),
                [](const TMeasures& m) { return m.x.f95; }, false);
            add("peakFreq", Q(u"Частота максимума спектра ") + plane + Q(u", Fp") + l + Q(u"(Гц)"),
                Q(u"Частота отсчёта спектра наибольшей мощности"),
                [](const TMeasures& m) { return m.x.peakFreq; }, false);
            add("centroidFreq", Q(u"Центроидная частота ") + plane + Q(u", Fc") + l + Q(u"(Гц)"),
                Q(u"√(Σf²P / ΣP)"), [](const TMeasures& m) { return m.x.centroidFreq; }, false);
            add("dispersion", Q(u"Частотная дисперсия ") + plane + Q(u", FD") + l + Q(u"(ед.)"),
                Q(u"√(1 − (ΣfP)² / (ΣP·Σf²P))"),
                [](const TMeasures& m) { return m.x.dispersion; }, false);
        } else {
            add("totalPower", Q(u"Мощность колебаний ЦД ") + plane + Q(u", P") + l + Q(u"(мм2)"),
                Q(u"ΣP·Δf по полосе"), [](const TMeasures& m) { return m.y.totalPower; }, true);
            add("f50", Q(u"Медианная частота ") + plane + Q(u", F50") + l + Q(u"(Гц)"),
                Q(u"Частота, до которой набирается 50 % мощности полосы"),
                [](const TMeasures& m) { return m.y.f50; }, false);
            add("f95", Q(u"Частота 95 % мощности ") + plane + Q(u", F95") + l + Q(u"(Гц)"),
                Q(u"Частота, до которой набирается 95 % мощности полосы"),
                [](const TMeasures& m) { return m.y.f95; }, false);
            add("peakFreq", Q(u"Частота максимума спектра ") + plane + Q(u", Fp") + l + Q(u"(Гц)"),
                Q(u"Частота отсчёта спектра наибольшей мощности"),
                [](const TMeasures& m) { return m.y.peakFreq; }, false);
            add("centroidFreq", Q(u"Центроидная частота ") + plane + Q(u", Fc") + l + Q(u"(Гц)"),
                Q(u"√(Σf²P / ΣP)"), [](const TMeasures& m) { return m.y.centroidFreq; }, false);
            add("dispersion", Q(u"Частотная дисперсия ") + plane + Q(u", FD") + l + Q(u"(ед.)"),
                Q(u"√(1 − (ΣfP)² / (ΣP·Σf²P))"),
                [](const TMeasures& m) { return m.y.dispersion; }, false);
        }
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
