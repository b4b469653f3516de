#include "stabilogram.h"

#include "base/draw.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

namespace kelvor {

TStabilogram::TStabilogram()
{
    FChart = new QChart;
    FChart->setBackgroundBrush(Qt::white);
    FChart->setDropShadowEnabled(false);
    FChart->legend()->setAlignment(Qt::AlignBottom);
    FChart->legend()->setPen(QPen(Qt::gray));
    FAxisBottom = new QValueAxis;
    FAxisBottom->setTitleText(QStringLiteral("t,sec"));
    FAxisLeft = new QValueAxis;
    FAxisLeft->setTitleText(QStringLiteral("mm"));
    FAxisLeft->setRange(-120, 120);
    for (QValueAxis* a : {FAxisBottom, FAxisLeft})
        a->setLinePen(QPen(Qt::gray, 1));
    FChart->addAxis(FAxisBottom, Qt::AlignBottom);
    FChart->addAxis(FAxisLeft, Qt::AlignLeft);
    FSeries1 = new QLineSeries;
    FSeries1->setColor(Qt::red);
    FChart->addSeries(FSeries1);
    FSeries1->attachAxis(FAxisBottom);
    FSeries1->attachAxis(FAxisLeft);
}

TStabilogram::~TStabilogram()
{
    if (FOwnsChart)
        delete FChart;
}

QChart* TStabilogram::TakeChart()
{
    FOwnsChart = false;
    return FChart;
}

QString TStabilogram::SeanceCaption(const TZazoList* ASeance)
{
    static const QString eyes[2] = {QStringLiteral("Закрыты"), QStringLiteral("Открыты")};
    static const QString feet[2] = {QStringLiteral("Американская"),
                                    QStringLiteral("Европейская")};
    return DateTimeToQt(ASeance->StartTime()).toString(QStringLiteral("HH:mm:ss")) +
           QLatin1Char(' ') + eyes[ASeance->OpenEyes() ? 1 : 0] + QLatin1Char(' ') +
           feet[ASeance->StandFeet() == sftEuro ? 1 : 0];
}

double TStabilogram::ZeroOffset(const TZazoList* ASeance)
{
    if (NormalizeZero == 0)
        return 0;
    const double L = ASeance->FootLength();
    return ASeance->StandFeet() == sftEuro ? std::nearbyint(HalfFieldY - LineA - L * 0.59 + 18)
                                           : std::nearbyint(HalfFieldY - LineA - L * 0.5);
}

void TStabilogram::Clear(TZazoProcedure* AProc)
{
    FChart->removeAllSeries();
    FSeries1 = nullptr;
    if (AProc) {
        for (int i = 0; i < AProc->Count(); ++i) {
            AProc->Items(i)->SetXSer(nullptr);
            AProc->Items(i)->SetYSer(nullptr);
        }
    }
    UpdateAxisRange();
}

void TStabilogram::AddSeance(TZazoList* ASeance)
{
    ASeance->CalcValues();
    const QString caption = SeanceCaption(ASeance);
    auto* xs = new QLineSeries;
    xs->setColor(ASeance->Color());
    xs->setName(QStringLiteral("X(t): ") + caption);
    auto* ys = new QLineSeries;
    ys->setColor(LightenColor(ASeance->Color(), 50));
    ys->setName(QStringLiteral("Y(t): ") + caption);
    ASeance->SetXSer(xs);
    ASeance->SetYSer(ys);

    const double z = ZeroOffset(ASeance);
    QList<QPointF> xp, yp;
    xp.reserve(ASeance->Count());
    yp.reserve(ASeance->Count());
    ASeance->ForEachRun([&](const TZazoData* d, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const double t = d[i].FS / 1000.0;
            xp.append(QPointF(t, d[i].FX / 1000.0));
            yp.append(QPointF(t, d[i].FY / 1000.0 + z));
        }
    });
    xs->replace(xp);
    ys->replace(yp);
    for (QLineSeries* s : {xs, ys}) {
        FChart->addSeries(s);
        s->attachAxis(FAxisBottom);
        s->attachAxis(FAxisLeft);
        s->setVisible(ASeance->Enabled());
    }
    UpdateAxisRange();
}

void TStabilogram::Rebuild(TZazoProcedure* AProc)
{
    Clear(AProc);
    if (!AProc)
        return;
    for (int i = 0; i < AProc->Count(); ++i)
        AddSeance(AProc->Items(i));
}

void TStabilogram::SetSeanceActive(TZazoList* ASeance, bool AActive)
{
    if (auto* xs = static_cast<QLineSeries*>(ASeance->XSer()))
        xs->setVisible(AActive);
    if (auto* ys = static_cast<QLineSeries*>(ASeance->YSer()))
        ys->setVisible(AActive);
}

void TStabilogram::UpdateAxisRange()
{
    // Automatic range of the time axis: from 0 to the longest seance.
    double maxT = 0;
    for (QAbstractSeries* s : FChart->series()) {
        auto* ls = static_cast<QLineSeries*>(s);
        if (ls->count() > 0)
            maxT = std::max(maxT, ls->at(ls->count() - 1).x());
    }
    FAxisBottom->setRange(0, maxT > 0 ? maxT : 1);
}

} // namespace kelvor
