#pragma once
// The results page: the 26 parameters of every seance of the open procedure
// side by side, one row per parameter and one column per seance.
#include "core/widgets/stringgrid.h"

#include <QWidget>

class QAction;
class QFrame;
class QMenu;

namespace kelvor {

class TZazoProcedure;

// The value of a parameter as the table shows it: thousands grouped, one to
// three decimals, in the separators of the user's locale.
QString FormatResultValue(double AValue);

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

    // Paints one cell of sg.
    void sgDrawCell(QPainter* ACanvas, int ACol, int ARow, const QRect& Rect,
                    TGridDrawState State);

    // Components; the main window connects the menu actions to its save,
    // Word export and CSV export commands.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    TStringGrid* sg = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* pmiSaveAs = nullptr;
    QAction* pmiSaveWorrd = nullptr;
    QAction* pmiSaveCsv = nullptr; // the table as the grid shows it

private:
    void FormCreate();

    TZazoProcedure* FProc = nullptr;
};

} // namespace kelvor
