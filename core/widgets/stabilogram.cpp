#include "stabilogram.h"

#include "base/draw.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

namespace kelvor {

namespace {
// The chart's link back to its stabilogram, for the report's pictures.
constexpr char OwnerProperty[] = "kelvorStabilogram";
constexpr double UnlaidColumns = 1024;

TStabilogram* OwnerOf(QChart* AChart)
{
    return AChart ? static_cast<TStabilogram*>(AChart->property(OwnerProperty).value<void*>())
                  : nullptr;
}
} // namespace

TStabilogram::TStabilogram()
{
    FChart = new QChart;
    FChart->setBackgroundBrush(Qt::white);
    FChart->setDropShadowEnabled(false);
    // Axis numbers with the locale's decimal separator, as every other
    // number the program shows ("120,0" in Russian, not "120.0").
    FChart->setLocalizeNumbers(true);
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
    // The envelopes follow the plot: a new width or time range rebuilds them
    // (both signals arrive during the layout, before anything is painted).
    FChart->setProperty(OwnerProperty, QVariant::fromValue<void*>(this));
    FConnections[0] = QObject::connect(FChart, &QChart::plotAreaChanged, FChart,
                                       [this] { RefreshEnvelopes(false); });
    FConnections[1] = QObject::connect(FAxisBottom, &QValueAxis::rangeChanged, FChart,
                                       [this] { RefreshEnvelopes(false); });
    // The legend is arranged for a new size before the chart lays itself
    // out for it, so a resize lays out (and builds the envelopes) once.
    FResizeFilter = new TResizeFilter([this](double AWidth) { ArrangeLegend(AWidth, false); });
    FChart->installEventFilter(FResizeFilter);
    // The chart has been laid out: the titles changed for the new size get
    // their places now, not at the next turn of the event loop (a picture of
    // the chart may be taken before).
    FConnections[2] = QObject::connect(FChart, &QGraphicsWidget::geometryChanged, FChart, [this] {
        if (!FLegendPending)
            return;
        FLegendPending = false;
        if (QGraphicsLayout* l = FChart->legend()->layout())
            l->activate();
    });
}

TStabilogram::~TStabilogram()
{
    // A chart handed to a view outlives the stabilogram: it must not call back.
    for (const QMetaObject::Connection& c : FConnections)
        QObject::disconnect(c);
    FChart->removeEventFilter(FResizeFilter);
    delete FResizeFilter;
    FChart->setProperty(OwnerProperty, QVariant());
    if (FOwnsChart)
        delete FChart;
}

QChart* TStabilogram::TakeChart()
{
    FOwnsChart = false;
    return FChart;
}

namespace {

QString StartText(const TZazoList* ASeance)
{
    return DateTimeToQt(ASeance->StartTime()).toString(QStringLiteral("HH:mm:ss"));
}

QString ConditionsText(const TZazoList* ASeance)
{
    static const QString eyes[2] = {QStringLiteral("Закрыты"), QStringLiteral("Открыты")};
    static const QString feet[2] = {QStringLiteral("Американская"), QStringLiteral("Европейская")};
    return eyes[ASeance->OpenEyes() ? 1 : 0] + QLatin1Char(' ') +
           feet[ASeance->StandFeet() == sftEuro ? 1 : 0];
}

} // namespace

QString TStabilogram::SeanceCaption(const TZazoList* ASeance)
{
    return StartText(ASeance) + QLatin1Char(' ') + ConditionsText(ASeance);
}

bool TStabilogram::TResizeFilter::eventFilter(QObject*, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::GraphicsSceneResize)
        FOnResize(static_cast<QGraphicsSceneResizeEvent*>(AEvent)->newSize().width());
    return false;
}

void TStabilogram::ArrangeLegend()
{
    ArrangeLegend(FChart->size().width(), true);
}

void TStabilogram::ArrangeLegend(double AWidth, bool ALayOut)
{
    QLegend* legend = FChart->legend();
    const QFontMetrics fm(legend->font());
    // Beside its title a marker has its box and the gaps around it.
    const int extra = fm.height() + 24;
    const QString names[2] = {QStringLiteral("X(t): "), QStringLiteral("Y(t): ")};
    // A title on one, two or three lines: "X(t): hh:nn:ss", the eyes, the
    // placement.
    auto lines = [&](const TCurves& k, const QString& name, int n) {
        const int sep = k.Conditions.indexOf(QLatin1Char(' '));
        const QString eyes = k.Conditions.left(sep), feet = k.Conditions.mid(sep + 1);
        return n == 1   ? QStringList{name + k.Time + QLatin1Char(' ') + k.Conditions}
               : n == 2 ? QStringList{name + k.Time, k.Conditions}
                        : QStringList{name + k.Time, eyes, feet};
    };
    auto widthOf = [&](const QStringList& ALines) {
        int w = 0;
        for (const QString& l : ALines)
            w = std::max(w, fm.horizontalAdvance(l));
        return w + extra;
    };
    int row[4] = {0, 0, 0, 0}, widest[4] = {0, 0, 0, 0}; // per number of lines
    for (const TCurves& k : FCurves) {
        if (!k.X->isVisible())
            continue;
        for (const QString& name : names) {
            for (int n = 1; n <= 3; ++n) {
                const int w = widthOf(lines(k, name, n));
                row[n] += w;
                widest[n] = std::max(widest[n], w);
            }
        }
    }
    // Below the plot while the titles fit side by side there, on one line or
    // else two; otherwise right of it, in as few lines as fit the most the
    // chart gives a legend there (0.4 of its plot and legend's width). One
    // line is plain text; more are rich text, which Qt lays out far slower.
    const double width = AWidth;
    const double room = 0.4 * (width - 40);
    const bool below = row[2] <= width - 40;
    const int n = row[1] <= width - 40 ? 1
                  : below              ? 2
                  : widest[1] <= room  ? 1
                  : widest[2] <= room  ? 2
                                       : 3;
    bool changed = false;
    for (const TCurves& k : FCurves) {
        int i = 0;
        for (QLineSeries* s : {k.X, k.Y}) {
            const QString label = lines(k, names[i++], n).join(QStringLiteral("<br>"));
            for (QLegendMarker* m : legend->markers(s)) {
                if (m->label() != label) {
                    m->setLabel(label);
                    changed = true;
                }
            }
        }
    }
    const Qt::Alignment side = below ? Qt::AlignBottom : Qt::AlignRight;
    if (legend->alignment() != side) {
        legend->setAlignment(side);
        changed = true;
    }
    // Lay the legend out at once: a picture of the chart may be taken
    // before the event loop runs again.
    if (changed && !ALayOut) {
        // The chart's layout about to run must see the titles' new sizes.
        if (QGraphicsLayout* l = legend->layout())
            l->invalidate();
        FLegendPending = true;
    }
    if (changed && ALayOut && width > 0) {
        if (QGraphicsLayout* l = legend->layout())
            l->invalidate();
        if (QGraphicsLayout* l = FChart->layout()) {
            l->invalidate();
            l->activate();
        }
        if (QGraphicsLayout* l = legend->layout())
            l->activate();
    }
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
    FCurves.clear();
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

    FCurves.push_back({ASeance, xs, ys, StartText(ASeance), ConditionsText(ASeance)});
    for (QLineSeries* s : {xs, ys}) {
        FChart->addSeries(s);
        s->attachAxis(FAxisBottom);
        s->attachAxis(FAxisLeft);
        s->setVisible(ASeance->Enabled());
    }
    if (FBatch)
        return;
    const TEnvelopeGrid before = FGrid;
    UpdateAxisRange(); // a longer seance widens the time axis: every envelope anew
    if (FGrid == before)
        RefreshEnvelopes(false);
    if (FGrid == before) // nothing rebuilt: the new curves for the grid there is
        Fill(FCurves.back());
    ArrangeLegend(); // last: a new legend rebuilds the envelopes for the plot left
}

void TStabilogram::Rebuild(TZazoProcedure* AProc)
{
    Clear(AProc);
    if (!AProc)
        return;
    FBatch = true;
    for (int i = 0; i < AProc->Count(); ++i)
        AddSeance(AProc->Items(i));
    FBatch = false;
    UpdateAxisRange();
    RefreshEnvelopes(true);
    ArrangeLegend();
}

void TStabilogram::SetSeanceActive(TZazoList* ASeance, bool AActive)
{
    if (auto* xs = static_cast<QLineSeries*>(ASeance->XSer()))
        xs->setVisible(AActive);
    if (auto* ys = static_cast<QLineSeries*>(ASeance->YSer()))
        ys->setVisible(AActive);
    // The time axis follows the seances shown.
    if (auto* xs = static_cast<QLineSeries*>(ASeance->XSer()))
        if (TStabilogram* owner = OwnerOf(xs->chart()))
            if (!owner->FBatch) {
                owner->UpdateAxisRange();
                owner->ArrangeLegend();
            }
}

void TStabilogram::UpdateAxisRange()
{
    // Automatic range of the time axis: from 0 to the longest seance shown
    // (to the longest of all when none is: the axis does not collapse).
    double maxT = 0, maxAll = 0;
    for (const TCurves& k : FCurves) {
        if (k.Seance->Count() == 0)
            continue;
        const double t = k.Seance->Items(k.Seance->Count() - 1)->FS / 1000.0;
        maxAll = std::max(maxAll, t);
        if (k.X->isVisible())
            maxT = std::max(maxT, t);
    }
    if (maxT == 0)
        maxT = maxAll;
    FAxisBottom->setRange(0, maxT > 0 ? maxT : 1);
}

TEnvelopeGrid TStabilogram::CurrentGrid() const
{
    double density = FDensity;
    if (!(density > 0)) {
        density = 1;
        if (FChart->scene() && !FChart->scene()->views().isEmpty())
            density = FChart->scene()->views().constFirst()->devicePixelRatioF();
    }
    // Columns of device pixels: at four device pixels a logical one, a
    // column a logical pixel wide would blur the peaks a real one shows.
    const QRectF plot = FChart->plotArea();
    if (!(plot.width() > 0)) {
        // Not laid out yet (a page never shown): a coarse envelope, so the
        // series hold their seance's ends and peaks until the first layout.
        return TEnvelopeGrid::ForAxis(FAxisBottom->min(), FAxisBottom->max(), 0, UnlaidColumns);
    }
    return TEnvelopeGrid::ForAxis(FAxisBottom->min(), FAxisBottom->max(), plot.left() * density,
                                  plot.width() * density);
}

void TStabilogram::SetPixelDensity(QChart* AChart, double ADensity)
{
    if (TStabilogram* s = OwnerOf(AChart))
        s->FDensity = ADensity;
}

double TStabilogram::PixelDensity(QChart* AChart)
{
    const TStabilogram* s = OwnerOf(AChart);
    return s ? s->FDensity : 0;
}

void TStabilogram::HoldEnvelopes(QChart* AChart, bool AHold)
{
    if (TStabilogram* s = OwnerOf(AChart))
        s->FHold = AHold;
}

void TStabilogram::Refresh(QChart* AChart)
{
    if (TStabilogram* s = OwnerOf(AChart))
        s->RefreshEnvelopes(false);
}

void TStabilogram::Fill(const TCurves& ACurves)
{
    const TSeanceEnvelope e =
        BuildSeanceEnvelope(*ACurves.Seance, FGrid, ZeroOffset(ACurves.Seance));
    ACurves.X->replace(e.X);
    ACurves.Y->replace(e.Y);
}

void TStabilogram::RefreshEnvelopes(bool AForce)
{
    if (FBatch)
        return;
    if (FHold && !AForce)
        return;
    const TEnvelopeGrid g = CurrentGrid();
    if (!AForce && g == FGrid)
        return;
    // A chart drawn into a picture at another size is given back its old
    // geometry, which may be none (a chart shown nowhere): the curves built
    // for the picture stay for the next one rather than being built anew for
    // no plot at all.
    if (!AForce && !(FChart->plotArea().width() > 0) && FGrid.Columns > 0 &&
        FAxisBottom->min() == FGridAxis.first && FAxisBottom->max() == FGridAxis.second)
        return;
    FGrid = g;
    FGridAxis = {FAxisBottom->min(), FAxisBottom->max()};
    for (const TCurves& k : FCurves)
        Fill(k);
}

} // namespace kelvor
