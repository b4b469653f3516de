#pragma once
// The results page: the 26 parameters of every seance of the open procedure
// side by side, one row per parameter and one column per seance.
#include "widgets/stringgrid.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QFrame;
class QMenu;

namespace kelvor {

class TZazoProcedure;

// The value of a parameter as the table shows it: thousands grouped, one to
// three decimals, in the separators of the user's locale.
QString FormatResultValue(double AValue);
// A measure as the table shows it: blank when it is undefined.
QString FormatMeasure(const std::optional<double>& AValue);

class TfclsCalcRes : public QWidget {
    Q_OBJECT
public:
    explicit TfclsCalcRes(QWidget* AParent = nullptr);
    ~TfclsCalcRes() override;

    // Shows a procedure (or none); the procedure is not owned.
    void SetProc(TZazoProcedure* AProc);
    // Rebuilds the whole table from the procedure, computing its seances.
    void UpdateData(TZazoProcedure* AProc);
    TZazoProcedure* Proc() const { return FProc; }
    // The tooltip of a row: a measure's definition; empty for other rows.
    QString RowTip(int ARow) const;

    // Paints one cell of sg.
    void sgDrawCell(QPainter* ACanvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);

    // Components; the main window connects the menu actions to its save,
    // Word, PDF, print and CSV export commands.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    TStringGrid* sg = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* pmiSaveAs = nullptr;
    QAction* pmiSaveWorrd = nullptr;
    QAction* pmiSavePdf = nullptr; // the same report on A4 pages
    QAction* pmiPrint = nullptr;
    QAction* pmiSaveCsv = nullptr; // the table as the grid shows it

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FormCreate();

    TZazoProcedure* FProc = nullptr;
    std::vector<QString> FRowTips; // by row
};

} // namespace kelvor
