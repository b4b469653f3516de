#include "widgets/stringgrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kelvor {

TStringGrid::TStringGrid(QWidget* AParent) : QAbstractScrollArea(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    FCells.assign(static_cast<std::size_t>(FColCount * FRowCount), QString());
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

void TStringGrid::Resize(int ACols, int ARows)
{
    ACols = std::max(ACols, 0);
    ARows = std::max(ARows, 0);
    if (ACols == FColCount && ARows == FRowCount)
        return;
    std::vector<QString> cells(static_cast<std::size_t>(ACols) * static_cast<std::size_t>(ARows));
    const int keepCols = std::min(ACols, FColCount);
    const int keepRows = std::min(ARows, FRowCount);
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            cells[static_cast<std::size_t>(r * ACols + c)] =
                std::move(FCells[static_cast<std::size_t>(r * FColCount + c)]);
    FCells = std::move(cells);
    FColWidths.resize(static_cast<std::size_t>(ACols), FDefaultColWidth);
    FRowHeights.resize(static_cast<std::size_t>(ARows), FDefaultRowHeight);
    FColCount = ACols;
    FRowCount = ARows;
    FFixedCols = std::min(FFixedCols, FColCount);
    FFixedRows = std::min(FFixedRows, FRowCount);
    FCol = std::clamp(FCol, std::min(FFixedCols, std::max(FColCount - 1, 0)),
                      std::max(FColCount - 1, 0));
    FRow = std::clamp(FRow, std::min(FFixedRows, std::max(FRowCount - 1, 0)),
                      std::max(FRowCount - 1, 0));
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetColCount(int AValue)
{
    Resize(AValue, FRowCount);
}

void TStringGrid::SetRowCount(int AValue)
{
    Resize(FColCount, AValue);
}

void TStringGrid::SetFixedCols(int AValue)
{
    FFixedCols = std::clamp(AValue, 0, FColCount);
    FCol = std::max(FCol, std::min(FFixedCols, std::max(FColCount - 1, 0)));
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedRows(int AValue)
{
    FFixedRows = std::clamp(AValue, 0, FRowCount);
    FRow = std::max(FRow, std::min(FFixedRows, std::max(FRowCount - 1, 0)));
    UpdateScrollBars();
    viewport()->update();
}

QString TStringGrid::Cells(int ACol, int ARow) const
{
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        return QString();
    return FCells[static_cast<std::size_t>(ARow * FColCount + ACol)];
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& AText)
{
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        return;
    FCells[static_cast<std::size_t>(ARow * FColCount + ACol)] = AText;
    viewport()->update();
}

void TStringGrid::ClearCells()
{
    for (QString& s : FCells)
        s.clear();
    viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int AValue)
{
    FDefaultColWidth = std::max(AValue, 0);
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int AValue)
{
    FDefaultRowHeight = std::max(AValue, 0);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::ColWidths(int ACol) const
{
    return ACol >= 0 && ACol < FColCount ? FColWidths[static_cast<std::size_t>(ACol)] : 0;
}

void TStringGrid::SetColWidths(int ACol, int AValue)
{
    if (ACol < 0 || ACol >= FColCount)
        return;
    FColWidths[static_cast<std::size_t>(ACol)] = std::max(AValue, 0);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::RowHeights(int ARow) const
{
    return ARow >= 0 && ARow < FRowCount ? FRowHeights[static_cast<std::size_t>(ARow)] : 0;
}

void TStringGrid::SetRowHeights(int ARow, int AValue)
{
    if (ARow < 0 || ARow >= FRowCount)
        return;
    FRowHeights[static_cast<std::size_t>(ARow)] = std::max(AValue, 0);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::TopRow() const
{
    return FFixedRows + verticalScrollBar()->value();
}

int TStringGrid::LeftCol() const
{
    return FFixedCols + horizontalScrollBar()->value();
}

int TStringGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c)
        w += ColWidths(c);
    return w;
}

int TStringGrid::FixedHeight() const
{
    int h = 0;
    for (int r = 0; r < FFixedRows; ++r)
        h += RowHeights(r);
    return h;
}

int TStringGrid::LastLeftCol() const
{
    const int room = viewport()->width() - FixedWidth();
    int c = FColCount;
    int used = 0;
    while (c > FFixedCols && used + ColWidths(c - 1) <= room)
        used += ColWidths(--c);
    if (c == FColCount) // not even the last column fits: it is still reachable
        c = FColCount - 1;
    return std::max(c, FFixedCols);
}

int TStringGrid::LastTopRow() const
{
    const int room = viewport()->height() - FixedHeight();
    int r = FRowCount;
    int used = 0;
    while (r > FFixedRows && used + RowHeights(r - 1) <= room)
        used += RowHeights(--r);
    if (r == FRowCount)
        r = FRowCount - 1;
    return std::max(r, FFixedRows);
}

void TStringGrid::UpdateScrollBars()
{
    verticalScrollBar()->setRange(0, LastTopRow() - FFixedRows);
    verticalScrollBar()->setPageStep(
        std::max(1, (viewport()->height() - FixedHeight()) / std::max(1, FDefaultRowHeight)));
    horizontalScrollBar()->setRange(0, LastLeftCol() - FFixedCols);
    horizontalScrollBar()->setPageStep(
        std::max(1, (viewport()->width() - FixedWidth()) / std::max(1, FDefaultColWidth)));
}

void TStringGrid::VisibleCols(std::vector<std::pair<int, int>>& AOut) const
{
    AOut.clear();
    int x = 0;
    for (int c = 0; c < FFixedCols && c < FColCount; ++c) {
        AOut.emplace_back(c, x);
        x += ColWidths(c);
    }
    for (int c = LeftCol(); c < FColCount && x < viewport()->width(); ++c) {
        AOut.emplace_back(c, x);
        x += ColWidths(c);
    }
}

void TStringGrid::VisibleRows(std::vector<std::pair<int, int>>& AOut) const
{
    AOut.clear();
    int y = 0;
    for (int r = 0; r < FFixedRows && r < FRowCount; ++r) {
        AOut.emplace_back(r, y);
        y += RowHeights(r);
    }
    for (int r = TopRow(); r < FRowCount && y < viewport()->height(); ++r) {
        AOut.emplace_back(r, y);
        y += RowHeights(r);
    }
}

QRect TStringGrid::CellRect(int ACol, int ARow) const
{
    std::vector<std::pair<int, int>> cols, rows;
    VisibleCols(cols);
    VisibleRows(rows);
    for (const auto& [r, y] : rows) {
        if (r != ARow)
            continue;
        for (const auto& [c, x] : cols)
            if (c == ACol)
                return QRect(x, y, ColWidths(c), RowHeights(r));
    }
    return QRect();
}

bool TStringGrid::MouseToCell(const QPoint& APos, int& ACol, int& ARow) const
{
    std::vector<std::pair<int, int>> cols, rows;
    VisibleCols(cols);
    VisibleRows(rows);
    for (const auto& [r, y] : rows) {
        if (APos.y() < y || APos.y() >= y + RowHeights(r))
            continue;
        for (const auto& [c, x] : cols) {
            if (APos.x() >= x && APos.x() < x + ColWidths(c)) {
                ACol = c;
                ARow = r;
                return true;
            }
        }
    }
    return false;
}

void TStringGrid::SetCurrent(int ACol, int ARow)
{
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return;
    FCol = std::clamp(ACol, FFixedCols, FColCount - 1);
    FRow = std::clamp(ARow, FFixedRows, FRowCount - 1);
    // Scroll the cell into view.
    if (FRow < TopRow()) {
        verticalScrollBar()->setValue(FRow - FFixedRows);
    } else {
        while (TopRow() < FRow) {
            int bottom = FixedHeight();
            for (int r = TopRow(); r <= FRow; ++r)
                bottom += RowHeights(r);
            if (bottom <= viewport()->height() || TopRow() >= LastTopRow())
                break;
            verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
        }
    }
    if (FCol < LeftCol()) {
        horizontalScrollBar()->setValue(FCol - FFixedCols);
    } else {
        while (LeftCol() < FCol) {
            int right = FixedWidth();
            for (int c = LeftCol(); c <= FCol; ++c)
                right += ColWidths(c);
            if (right <= viewport()->width() || LeftCol() >= LastLeftCol())
                break;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
        }
    }
    viewport()->update();
}

void TStringGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    std::vector<std::pair<int, int>> cols, rows;
    VisibleCols(cols);
    VisibleRows(rows);
    const bool focused = hasFocus();
    for (const auto& [r, y] : rows) {
        for (const auto& [c, x] : cols) {
            const QRect rect(x, y, ColWidths(c), RowHeights(r));
            TGridDrawState state;
            if (c < FFixedCols || r < FFixedRows) {
                state |= gdFixed;
            } else if (c == FCol && r == FRow) {
                state |= gdSelected;
                if (focused)
                    state |= gdFocused;
            }
            if (FOnDrawCell) {
                FOnDrawCell(&p, c, r, rect, state);
            } else {
                p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           Cells(c, r));
            }
        }
    }
}

void TStringGrid::mousePressEvent(QMouseEvent* AEvent)
{
    int c, r;
    if (AEvent->button() == Qt::LeftButton && MouseToCell(AEvent->position().toPoint(), c, r) &&
        c >= FFixedCols && r >= FFixedRows)
        SetCurrent(c, r);
    QAbstractScrollArea::mousePressEvent(AEvent);
}

void TStringGrid::keyPressEvent(QKeyEvent* AEvent)
{
    const int page = std::max(1, verticalScrollBar()->pageStep());
    switch (AEvent->key()) {
    case Qt::Key_Left:
        SetCurrent(FCol - 1, FRow);
        break;
    case Qt::Key_Right:
        SetCurrent(FCol + 1, FRow);
        break;
    case Qt::Key_Up:
        SetCurrent(FCol, FRow - 1);
        break;
    case Qt::Key_Down:
        SetCurrent(FCol, FRow + 1);
        break;
    case Qt::Key_PageUp:
        SetCurrent(FCol, FRow - page);
        break;
    case Qt::Key_PageDown:
        SetCurrent(FCol, FRow + page);
        break;
    case Qt::Key_Home:
        SetCurrent(FFixedCols, FRow);
        break;
    case Qt::Key_End:
        SetCurrent(FColCount - 1, FRow);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(AEvent);
        return;
    }
    AEvent->accept();
}

void TStringGrid::resizeEvent(QResizeEvent* AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    UpdateScrollBars();
}

void TStringGrid::focusInEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusInEvent(AEvent);
    viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusOutEvent(AEvent);
    viewport()->update();
}

void TStringGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace kelvor
