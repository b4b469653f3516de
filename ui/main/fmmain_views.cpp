// The seance views: the statokinesiogram with the mouse demonstration, the
// seance list and the stabilogram.
#include "fmmain.h"

#include "base/draw.h"
#include "core/ellipsedraw.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "core/widgets/stabilogram.h"
#include "core/zazolist.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cmath>

namespace kelvor {

namespace {

TZazoList* SeanceOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TZazoList*>(item->data(Qt::UserRole).value<quintptr>())
                : nullptr;
}

// Draws a seance list item: background, the seance's colour, its caption;
// the tick box stands before them.
class TSeanceItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int TickWidth(const QStyleOptionViewItem& opt)
    {
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget) + 4;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        const int tick = TickWidth(opt);
        QRect r = opt.rect;
        // Tick box.
        QStyleOptionViewItem box(opt);
        box.rect = QRect(r.left() + 2, r.top(), tick - 4, r.height());
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) |
                    (opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, opt.widget);
        r.setLeft(r.left() + tick);

        const QPalette& pal = opt.palette;
        QColor back = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
        if (opt.state & QStyle::State_Selected) {
            back = pal.color(QPalette::Highlight);
            text = pal.color(QPalette::HighlightedText);
        } else if (opt.state & QStyle::State_HasFocus) {
            back = pal.color(QPalette::Dark);
            text = pal.color(QPalette::HighlightedText);
        }
        p->save();
        p->fillRect(r, back);
        if (const auto* seance =
                reinterpret_cast<const TZazoList*>(index.data(Qt::UserRole).value<quintptr>())) {
            p->setPen(pal.color(QPalette::Dark));
            p->setBrush(seance->Color());
            p->drawRect(
                QRect(QPoint(r.left() + 5, r.top() + 1), QPoint(r.left() + 19, r.bottom() - 1)));
        }
        p->setPen(text);
        p->setFont(opt.font);
        p->drawText(r.adjusted(25, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
        p->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->position().x() < option.rect.left() + TickWidth(option)) {
                const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

} // namespace

QRect TFmMain::StatoRect(const QSize& ASize)
{
    const int dx = static_cast<int>(std::nearbyint(ASize.width() * 0.15));
    const int dy = static_cast<int>(std::nearbyint(ASize.height() * 0.1));
    return QRect(QPoint(dx, dy), QPoint(ASize.width() - dx - 1, ASize.height() - dy - 1));
}

QString TFmMain::SeanceCaption(const TZazoList* ASeance)
{
    return TStabilogram::SeanceCaption(ASeance);
}

void TFmMain::pbwRepaint()
{
    pbw->update();
}

void TFmMain::pbwPaint(QPainter* ACanvas)
{
    const QSize size = pbw->size();
    const QColor background =
        IsMeasuring() ? QColor(Qt::white) : pbw->palette().color(QPalette::Window);
    const QRect r = StatoRect(size);
    int index = -1;
    if (FPlayback > 0)
        index = ++FPlayback;
    QList<TZazoList*> list;
    const bool withList = pnSeance->isVisible() || !pnSeance->isHidden();
    if (withList) {
        for (int i = 0; i < clbSeances->count(); ++i)
            list.append(SeanceOf(clbSeances->item(i)));
    }
    ACanvas->setFont(pbw->font());
    // Computed once per paint: it takes two passes over the seance's samples.
    const TEllipse ellipse = ShownEllipse();
    const TStatoView view = StatoView(ellipse);
    FTraceCache.Paint(ACanvas, size, background, *FData, r, index, true, true, true,
                      withList ? &list : nullptr, view);
    DrawEllipse(ACanvas, r, ellipse, view);
    const QString zoom = ZoomText(view);
    if (lbZoom->text() != zoom)
        lbZoom->setText(zoom);
}

TEllipse TFmMain::ShownEllipse() const
{
    const TZazoList* seance = pmiEllipse->isChecked() ? EllipseSeance() : nullptr;
    return seance ? EllipseOf(*seance) : TEllipse();
}

TStatoView TFmMain::StatoView() const
{
    // The ellipse is only needed for the fit.
    return StatoView(FStatoFit && !IsMeasuring() ? ShownEllipse() : TEllipse());
}

TStatoView TFmMain::StatoView(const TEllipse& AShownEllipse) const
{
    if (!FStatoFit)
        return ClampView(FStatoView);
    if (IsMeasuring())
        return TStatoView();
    // The current seance and the ticked ones drawn over it: none is cut.
    QList<const TZazoList*> shown{EllipseSeance()};
    if (!pnSeance->isHidden())
        for (int i = 0; i < clbSeances->count(); ++i)
            if (const TZazoList* s = SeanceOf(clbSeances->item(i)); s && s->Enabled())
                shown.append(s);
    return FitView(shown, &AShownEllipse);
}

void TFmMain::ZoomStato(QPoint APoint, double AFactor)
{
    const TStatoView view = ZoomViewAt(StatoView(), StatoRect(pbw->size()), APoint, AFactor);
    SetStatoFit(false);
    FStatoView = view;
    pbwRepaint();
}

void TFmMain::SetStatoFit(bool AFit)
{
    if (FStatoFit && !AFit)
        FStatoView = StatoView(); // leaving the fit keeps the picture as it is
    FStatoFit = AFit;
    const QSignalBlocker block(btnZoomFit);
    btnZoomFit->setChecked(AFit);
    pbwRepaint();
}

TZazoList* TFmMain::EllipseSeance() const
{
    if (FData && FData->Count() > 0)
        return FData.get();
    QListWidgetItem* item = clbSeances->currentItem();
    TZazoList* s = item ? SeanceOf(item) : nullptr;
    return s && s->Enabled() ? s : nullptr;
}

void TFmMain::pbwMouseDown(Qt::MouseButton Button, int X, int Y)
{
    FMouseDowning = true;
    FMousePoint = QPoint(X, Y);
    if (DemoDataChecked() && IsMeasuring() && Button == Qt::LeftButton)
        FMeasureDowning = true;
}

void TFmMain::pbwMouseMove(int X, int Y)
{
    if (!FMouseDowning || !DemoDataChecked())
        return;
    const TZazoData d = FData->MouseToMeasure(X, Y, StatoRect(pbw->size()), StatoView());
    FData->Add(88000 + static_cast<qint32>(QRandomGenerator::global()->bounded(1000)), d.FX, d.FY,
               !FMeasureDowning);
    pbwRepaint();
}

void TFmMain::pbwMouseUp(Qt::MouseButton, int X, int Y)
{
    FMeasureDowning = false;
    FMouseDowning = false;
    FMousePoint = QPoint(X, Y);
}

void TFmMain::UpdateSeances(int AIndex)
{
    if (!clbSeances->itemDelegate() ||
        !dynamic_cast<TSeanceItemDelegate*>(clbSeances->itemDelegate()))
        clbSeances->setItemDelegate(new TSeanceItemDelegate(clbSeances));
    const bool visible = FProc && FProc->Count() > 0;
    pnSeances->setVisible(visible);
    const QSignalBlocker block(clbSeances);
    clbSeances->setUpdatesEnabled(false);
    clbSeances->clear();
    if (visible) {
        for (int i = 0; i < FProc->Count(); ++i) {
            TZazoList* z = FProc->Items(i);
            auto* item = new QListWidgetItem(SeanceCaption(z), clbSeances);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(z)));
            item->setCheckState(z->Enabled() ? Qt::Checked : Qt::Unchecked);
        }
        const int idx = AIndex < 0 ? clbSeances->count() - 1 : AIndex;
        if (idx >= 0 && idx < clbSeances->count())
            clbSeances->setCurrentRow(idx);
    }
    clbSeances->setUpdatesEnabled(true);
    // Saving and the report need seances, and none may be growing.
    btnSaveProc->setEnabled(visible && !IsMeasuring());
    btnSaveWord->setEnabled(btnSaveProc->isEnabled());
    if (fclsCalcRes)
        fclsCalcRes->UpdateData(FProc);
}

void TFmMain::clbSeancesClickCheck(QListWidgetItem* AItem)
{
    if (!AItem)
        return;
    clbSeances->setCurrentItem(AItem);
    TZazoList* z = SeanceOf(AItem);
    if (!z)
        return;
    const bool on = AItem->checkState() == Qt::Checked;
    z->SetEnabled(on);
    TStabilogram::SetSeanceActive(z, on);
    pbwRepaint();
}

void TFmMain::RemoveAllSeries()
{
    FStabilogram->Clear(FProc);
    Series1 = nullptr;
}

void TFmMain::UpdateChart(TZazoList* ASeance)
{
    if (!FProc)
        return;
    if (!ASeance) {
        FStabilogram->Rebuild(FProc);
        Series1 = nullptr;
        return;
    }
    FStabilogram->AddSeance(ASeance);
}

} // namespace kelvor
