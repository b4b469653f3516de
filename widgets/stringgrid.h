#pragma once
// A grid of text cells whose every cell is painted by its owner: fixed rows at
// the top and fixed columns at the left stay in place while the rest scrolls
// by whole cells; one current cell, moved by the mouse and the arrow keys.
#include <QAbstractScrollArea>
#include <QFlags>
#include <QString>

#include <functional>
#include <vector>

namespace kelvor {

enum TGridDrawStateFlag {
    gdSelected = 0x1, // the current cell
    gdFocused = 0x2,  // the current cell while the grid has the focus
    gdFixed = 0x4,    // a cell of a fixed row or column
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

class TStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Paints one cell; Rect is in the painter's coordinates.
    using TDrawCellEvent = std::function<void(QPainter* ACanvas, int ACol, int ARow,
                                              const QRect& Rect, TGridDrawState State)>;

    explicit TStringGrid(QWidget* AParent = nullptr);

    int ColCount() const { return FColCount; }
    void SetColCount(int AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int AValue);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int AValue);

    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& AText);
    // Empties every cell.
    void ClearCells();

    // Setting a default size gives it to every column (row).
    void SetDefaultColWidth(int AValue);
    void SetDefaultRowHeight(int AValue);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int AValue);
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int AValue);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Makes a cell of the scrolling part current and scrolls it into view.
    void SetCurrent(int ACol, int ARow);
    int TopRow() const;
    int LeftCol() const;

    void SetOnDrawCell(TDrawCellEvent AEvent) { FOnDrawCell = std::move(AEvent); }
    // Where a cell is shown in the viewport; empty when scrolled out of view.
    QRect CellRect(int ACol, int ARow) const;
    // The cell under a viewport point; false outside all cells.
    bool MouseToCell(const QPoint& APos, int& ACol, int& ARow) const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Resize(int ACols, int ARows);
    void UpdateScrollBars();
    // First column (row) of the scrolling part such that the rest fits.
    int LastLeftCol() const;
    int LastTopRow() const;
    int FixedWidth() const;
    int FixedHeight() const;
    // Left edges of the visible columns and top edges of the visible rows.
    void VisibleCols(std::vector<std::pair<int, int>>& AOut) const;
    void VisibleRows(std::vector<std::pair<int, int>>& AOut) const;

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    std::vector<QString> FCells; // row by row
    int FCol = 1;
    int FRow = 1;
    TDrawCellEvent FOnDrawCell;
};

} // namespace kelvor

Q_DECLARE_OPERATORS_FOR_FLAGS(kelvor::TGridDrawState)
