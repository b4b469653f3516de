#include "report/widgets/reportcontent.h"

#include "base/datetime.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "core/widgets/stabilogram.h"
#include "core/zazolist.h"
#include "widgets/stringgrid.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>

namespace kelvor {

namespace {

QString ShortDate(TDateTime AValue)
{
    // A procedure made without a birthday keeps the day count 0: an empty
    // field rather than 30 December 1899.
    if (AValue == 0)
        return QString();
    return DateText(DateToQt(AValue));
}

} // namespace

QString ReportTitle()
{
    return QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ");
}

QList<TReportField> ReportPatientFields(const TZazoProcedure& AProc)
{
    return {{QStringLiteral("Ф.И.О.Пациента: "), AProc.PacientFIO()},
            {QStringLiteral("Дата рождения: "), ShortDate(AProc.Birthday())},
            {QStringLiteral("Длина стопы (мм): "), QString::number(AProc.FootLength())},
            {QStringLiteral("Дата процедуры: "), ShortDate(AProc.ProcDate())},
            {QStringLiteral("Ф.И.О.Врача: "), AProc.DoctorFIO()}};
}

void PaintChart(QChart* AChart, QPainter* APainter, QSize ASize, double ADensity)
{
    struct TRestore {
        QChart* Chart;
        QRectF Geometry;
        std::unique_ptr<QGraphicsScene> OwnScene;
        double Density;
        ~TRestore()
        {
            TStabilogram::SetPixelDensity(Chart, Density);
            // A chart in no scene is painted nowhere: its curves stay built
            // for the pictures, the next page's most likely need.
            TStabilogram::HoldEnvelopes(Chart, OwnScene != nullptr);
            Chart->setGeometry(Geometry);
            if (Chart->layout())
                Chart->layout()->activate();
            TStabilogram::HoldEnvelopes(Chart, false);
            if (!OwnScene)
                TStabilogram::Refresh(Chart); // a shown chart at once
            if (OwnScene)
                OwnScene->removeItem(Chart); // the scene must not free the chart
        }
    } restore{AChart, AChart->geometry(), nullptr, TStabilogram::PixelDensity(AChart)};
    TStabilogram::SetPixelDensity(AChart, ADensity > 0 ? ADensity
                                                       : APainter->device()->devicePixelRatioF());

    QGraphicsScene* scene = AChart->scene();
    if (!scene) {
        restore.OwnScene = std::make_unique<QGraphicsScene>();
        restore.OwnScene->addItem(AChart);
        scene = restore.OwnScene.get();
    }
    AChart->setGeometry(QRectF(restore.Geometry.topLeft(), QSizeF(ASize)));
    if (AChart->layout())
        AChart->layout()->activate();
    TStabilogram::Refresh(AChart);
    scene->render(APainter, QRectF(QPointF(0, 0), QSizeF(ASize)),
                  AChart->mapRectToScene(AChart->rect()), Qt::IgnoreAspectRatio);
}

TSeriesRestore::~TSeriesRestore()
{
    for (int i = 0; i < FProc->Count(); ++i)
        TStabilogram::SetSeanceActive(FProc->Items(i), FProc->Items(i)->Enabled());
}

void ShowSeanceAlone(TZazoProcedure& AProc, int AIndex)
{
    for (int i = 0; i < AProc.Count(); ++i)
        TStabilogram::SetSeanceActive(AProc.Items(i), i == AIndex);
}

TOwnViews::TOwnViews(TZazoProcedure* AProc) : FProc(AProc)
{
    for (int i = 0; i < AProc->Count(); ++i)
        FSlots.push_back({AProc->Items(i)->XSer(), AProc->Items(i)->YSer()});
}

TOwnViews::~TOwnViews()
{
    if (FStabilogram)
        FStabilogram->Clear(FProc);
    for (int i = 0; i < FProc->Count() && i < static_cast<int>(FSlots.size()); ++i) {
        FProc->Items(i)->SetXSer(FSlots[i].first);
        FProc->Items(i)->SetYSer(FSlots[i].second);
    }
}

QChart* TOwnViews::Chart()
{
    if (!FStabilogram) {
        FStabilogram = std::make_unique<TStabilogram>();
        FStabilogram->Rebuild(FProc);
    }
    return FStabilogram->Chart();
}

const TStringGrid* TOwnViews::Grid()
{
    if (!FResults) {
        FResults = std::make_unique<TfclsCalcRes>();
        FResults->UpdateData(FProc);
    }
    return FResults->sg;
}

} // namespace kelvor
