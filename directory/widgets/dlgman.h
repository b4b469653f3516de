#pragma once
// The directory dialog: a grid of the doctors or of the patients, sorted by
// name, with commands to add, change and delete entries. Every change is
// saved to the directory file at once.
#include "dlgbaseex.h"

#include "directory/manlist.h"

#include <QList>

class QAction;
class QMenu;
class QPainter;
class QTableWidget;

namespace kelvor {

class TfdlgMan : public TfdlgBaseEx {
    Q_OBJECT

public:
    explicit TfdlgMan(QWidget* AOwner = nullptr);

    // Grid of 4 columns: the number, "ФИО", "Дополнительно" and "Дата
    // рождения" (shown second, hidden for doctors). Grid row 0 is the header
    // and column 0 the row numbers (the table's headers); the data row r is
    // the table's row r - 1.
    QTableWidget* sg;
    QMenu* popGrid;
    QAction* pmiAdd;
    QAction* pmiChn;
    QAction* pmiDel;
    // The menu's commands as buttons beside OK.
    QPushButton* btnAdd;
    QPushButton* btnChn;
    QPushButton* btnDel;

    TManList* FList = nullptr;
    bool FDoctor = false;

    // Fills the grid with the entries of a kind and makes the entry of that
    // name, kind and birthday day current.
    void SetParam(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday);
    // The position in the list of the current row's entry; -1 when the row
    // has none.
    int GetParams() const;

    void popGridPopup();
    void pmiAddClick();
    void pmiChnClick();
    void pmiDelClick();

    // The grid in the terms of a string grid: rows and columns from 0, the
    // header row and the number column included.
    int RowCount() const;
    QString Cells(int ACol, int ARow) const;
    TManItem* RowItem(int ARow) const;
    int Row() const;
    void SetRow(int ARow);

    enum TDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
    // Paints one cell of the grid.
    void sgDrawCell(QPainter* ACanvas, int ACol, int ARow, const QRect& ARect, int AState) const;

private:
    // Saves the directory; a failure leaves the change in memory for the
    // next save.
    void SaveList();

    // The entry of every data row, in row order.
    QList<TManItem*> FRowItems;
};

// Shows the directory of doctors (ADoctor) or patients with the entry of that
// name and birthday day preselected. True when closed with OK; APosition is
// then the list position of the chosen entry, or -1 when the current row has
// none. APosition is not used for the preselection.
bool ChooseMan(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday,
               int& APosition, QWidget* AParent = nullptr);
// The same for a caller that only needs the choice: the list position of the
// chosen entry, or -1 when the dialog was cancelled or nothing was chosen.
int ChooseMan(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday,
              QWidget* AParent = nullptr);

} // namespace kelvor
