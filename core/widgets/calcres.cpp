#include "core/widgets/calcres.h"

#include "base/draw.h"
#include "core/measures.h"
#include "core/procedure.h"
#include "core/zazolist.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace kelvor {

namespace {

// The rows shown while no seance has parameters.
const char16_t* const kEmptyLayout[15] = {
    u"Среднее положение ЦД в фронтальной плоскости, X(мм)",
    u"Среднее положение ЦД в сагиттальной плоскости, Y(мм)",
    u"Среднеквадратическое отклонение ЦД в фронтальной плоскости, x(мм)",
    u"Среднеквадратическое отклонение ЦД в сагиттальной плоскости, y(мм)",
    u"Отношение среднеквадратических отклонений сагиттальной плоскости к фронтальной, s/f "
    u"(ед.)",
    u"Максимальная амплитуда колебаний ЦД в фронтальной плоскости, Ax(мм)",
    u"Максимальная амплитуда колебаний в ЦД сагиттальной плоскости, Ay(мм)",
    u"Длина статокинезиограммы, L (мм)",
    u"Скорость ЦД, V (мм/с)",
    u"Скорость ЦД во фронтальной плоскости, Vf (мм/с)",
    u"Скорость ЦД в сагиттальной плоскости, Vs (мм/с)",
    u"Площадь статокинезиограммы, S(мм2)",
    u"Отношение длины статокинезиограммы к её площади, L/S (1/мм)",
    u"Нагрузка на правую конечность, Прав% (%)",
    u"Нагрузка на левую конечность, Лев% (%)",
};

const QColor kPaleBlue(240, 251, 255);

inline int Round(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QString FormatResultValue(double AValue)
{
    return FormatDecimal(AValue, 1, 3, true);
}

QString FormatMeasure(const std::optional<double>& AValue)
{
    return AValue ? FormatResultValue(*AValue) : QString();
}

TfclsCalcRes::TfclsCalcRes(QWidget* AParent) : QWidget(AParent)
{
    // Where Tahoma is missing, a face of similar width keeps the longest
    // descriptions on two lines of their 276-pixel column.
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(49);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Panel1->hide();
    layout->addWidget(Panel1);

    // A one-pixel frame in the button-shadow colour around the grid.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette shadow = Panel2->palette();
    shadow.setColor(QPalette::Window, SystemColor(scBtnShadow));
    Panel2->setPalette(shadow);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);
    layout->addWidget(Panel2, 1);

    sg = new TStringGrid(Panel2);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setFrameShape(QFrame::NoFrame);
    sg->SetFixedCols(1);
    sg->SetFixedRows(1);
    sg->SetOnDrawCell(
        [this](QPainter* ACanvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
            sgDrawCell(ACanvas, ACol, ARow, Rect, State);
        });
    inner->addWidget(sg);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pmiSaveAs = PopupMenu1->addAction(QStringLiteral("Сохранить процедуру"));
    pmiSaveAs->setObjectName(QStringLiteral("pmiSaveAs"));
    pmiSaveWorrd = PopupMenu1->addAction(QStringLiteral("Выгрузить в MS WORD"));
    pmiSaveWorrd->setObjectName(QStringLiteral("pmiSaveWorrd"));
    pmiSavePdf = PopupMenu1->addAction(QStringLiteral("Сохранить отчёт в PDF…"));
    pmiSavePdf->setObjectName(QStringLiteral("pmiSavePdf"));
    pmiPrint = PopupMenu1->addAction(QStringLiteral("Печать…"));
    pmiPrint->setObjectName(QStringLiteral("pmiPrint"));
    pmiSaveCsv = PopupMenu1->addAction(QStringLiteral("Сохранить таблицу в CSV…"));
    pmiSaveCsv->setObjectName(QStringLiteral("pmiSaveCsv"));
    sg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sg, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { PopupMenu1->popup(sg->viewport()->mapToGlobal(APos)); });
    // Each measure's row explains its definition when the mouse rests on it.
    sg->viewport()->installEventFilter(this);

    FormCreate();
}

TfclsCalcRes::~TfclsCalcRes() = default;

void TfclsCalcRes::FormCreate()
{
    FProc = nullptr;
}

QString TfclsCalcRes::RowTip(int ARow) const
{
    return ARow >= 0 && ARow < static_cast<int>(FRowTips.size()) ? FRowTips[ARow] : QString();
}

bool TfclsCalcRes::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == sg->viewport() && AEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(AEvent);
        int col = 0, row = 0;
        const QString tip = sg->MouseToCell(help->pos(), col, row) ? RowTip(row) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, sg->viewport());
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfclsCalcRes::SetProc(TZazoProcedure* AProc)
{
    UpdateData(AProc);
}

void TfclsCalcRes::UpdateData(TZazoProcedure* AProc)
{
    FProc = AProc;
    sg->SetColCount(2);
    // Rebuilt from scratch: nothing of an earlier procedure may stay behind.
    sg->ClearCells();
    sg->SetCells(1, 0, QStringLiteral("Обозн.(ед.)"));

    // Parameters first, so that the row names always come with the values
    // below them, whether or not a view has computed them already.
    const int seances = AProc ? AProc->Count() : 0;
    for (int i = 0; i < seances; ++i)
        AProc->Items(i)->CalcValues();

    QStringList names;
    for (int i = 0; i < seances; ++i) {
        if (AProc->Items(i)->ValueCount() > 0) {
            names = AProc->Items(i)->ValueNames();
            names.prepend(QString());
            break;
        }
    }
    FRowTips.clear();
    if (!names.isEmpty()) {
        // The measures follow the 26 parameters, one row each.
        FRowTips.resize(names.size());
        for (const TMeasureInfo& info : MeasureInfos()) {
            names.append(info.name);
            FRowTips.push_back(info.tip);
        }
        sg->SetRowCount(static_cast<int>(names.size()));
        for (int r = 0; r < names.size(); ++r)
            sg->SetCells(0, r, names[r]);
    } else {
        sg->SetRowCount(16);
        for (int r = 1; r <= 15; ++r)
            sg->SetCells(0, r, QString::fromUtf16(kEmptyLayout[r - 1]));
    }

    // "Description, designation (unit)" at the first comma.
    for (int r = 1; r < sg->RowCount(); ++r) {
        const QString text = sg->Cells(0, r);
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const QString description = comma < 0 ? text.trimmed() : text.left(comma).trimmed();
        const QString designation = comma < 0 ? text.trimmed() : text.mid(comma + 1).trimmed();
        if (!designation.isEmpty()) {
            sg->SetCells(0, r, description);
            sg->SetCells(1, r, designation);
        }
    }

    const QFontMetrics fm(sg->font());
    sg->SetDefaultColWidth(fm.horizontalAdvance(QStringLiteral("Обозн.(ед.)  ")) + 10);
    sg->SetDefaultRowHeight(Round(fm.height() * 2.6));
    sg->SetColWidths(0, 276);
    sg->SetRowHeights(0, Round(fm.height() * 1.3));

    if (seances > 0) {
        const std::optional<TRomberg> romberg =
            names.isEmpty() ? std::nullopt : RombergQuotient(*AProc);
        const auto& infos = MeasureInfos();
        const int measureRows = names.isEmpty() ? 0 : static_cast<int>(infos.size());
        const int paramRows = sg->RowCount() - measureRows; // with the header row
        sg->SetColCount(2 + seances + (romberg ? 1 : 0));
        for (int i = 0; i < seances; ++i) {
            const TZazoList* s = AProc->Items(i);
            sg->SetCells(2 + i, 0, QStringLiteral("Сеанс ") + QString::number(i + 1));
            // Positions beyond the seance's list read as 0.
            for (int r = 1; r < paramRows; ++r)
                sg->SetCells(2 + i, r, FormatResultValue(s->GetValue(r - 1)));
            // A measure that cannot be computed stays blank.
            for (int k = 0; k < measureRows; ++k)
                sg->SetCells(2 + i, paramRows + k, FormatMeasure(infos[k].get(s->Measures())));
        }
        if (romberg) {
            const int col = 2 + seances;
            sg->SetCells(col, 0, QStringLiteral("КР, %"));
            for (int r = 1; r < paramRows && r - 1 < ppCount; ++r)
                sg->SetCells(col, r, FormatMeasure(romberg->parameters[r - 1]));
            for (int k = 0; k < measureRows; ++k)
                sg->SetCells(col, paramRows + k, FormatMeasure(romberg->measures[k]));
        }
    }
}

void TfclsCalcRes::sgDrawCell(QPainter* ACanvas, int ACol, int ARow, const QRect& Rect,
                              TGridDrawState State)
{
    const QString text = sg->Cells(ACol, ARow);
    QFont font = sg->font();
    TAlignment alignment = ACol == 0 ? taLeftJustify : taCenter;
    QColor brush, lines;
    QColor textColour = SystemColor(scWindowText);
    if (ACol == 0 || ARow == 0) {
        brush = SystemColor(scBtnFace);
        lines = SystemColor(scBtnShadow);
    } else {
        lines = SystemColor(scBtnFace);
        if (ACol == 1) {
            font.setBold(true);
            alignment = taLeftJustify;
        }
        if (State & gdSelected) {
            brush = SystemColor(scHighlight);
            textColour = SystemColor(scHighlightText);
        } else if (State & gdFocused) {
            brush = SystemColor(scBtnShadow);
            textColour = SystemColor(scHighlightText);
        } else {
            brush = ARow % 2 == 1 ? SystemColor(scWindow) : kPaleBlue;
        }
    }
    ACanvas->setFont(font);
    ACanvas->fillRect(Rect, brush);

    QRect r = Rect.adjusted(3, 0, -3, 0);
    ACanvas->setPen(textColour);
    if (ACol == 0 && !text.isEmpty()) {
        DrawTextInRect(ACanvas, r, QString::number(ARow) + QStringLiteral(". "), tlCenter,
                       alignment, true);
        r.setLeft(r.left() + ACanvas->fontMetrics().horizontalAdvance(QStringLiteral("99. ")));
    }
    DrawTextInRect(ACanvas, r, text, tlCenter, alignment, true);

    // Bottom and right edges of the cell.
    ACanvas->setPen(CanvasPen(lines));
    const int right = RectRight(Rect);
    const int bottom = RectBottom(Rect);
    CanvasLine(ACanvas, QPoint(Rect.left(), bottom - 1), QPoint(right - 1, bottom - 1));
    CanvasLine(ACanvas, QPoint(right - 1, bottom - 1), QPoint(right - 1, Rect.top()));
}

} // namespace kelvor
