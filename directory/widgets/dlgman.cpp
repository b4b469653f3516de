#include "dlgman.h"

#include "dlgmanedit.h"

#include "base/datetime.h"
#include "base/prompt.h"
#include "widgets/windowservices.h"
#include "base/draw.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCollator>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace kelvor {

namespace {

const QColor kEvenRowColor(240, 251, 255);

QColor PaletteColour(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(QPalette::Active, role);
}

// The grid's data cells, painted by the dialog.
class TManCellDelegate : public QStyledItemDelegate {
public:
    TManCellDelegate(const TfdlgMan* dialog, QObject* parent)
        : QStyledItemDelegate(parent), FDialog(dialog)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        int state = 0;
        if (option.state & QStyle::State_Selected)
            state |= TfdlgMan::gdSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= TfdlgMan::gdFocused;
        FDialog->sgDrawCell(painter, index.column() + 1, index.row() + 1, option.rect, state);
    }

private:
    const TfdlgMan* FDialog;
};

// The header row and the number column, painted by the dialog as fixed cells.
class TManHeader : public QHeaderView {
public:
    TManHeader(Qt::Orientation orientation, const TfdlgMan* dialog, QWidget* parent)
        : QHeaderView(orientation, parent), FDialog(dialog)
    {
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (orientation() == Qt::Horizontal)
            FDialog->sgDrawCell(painter, logicalIndex + 1, 0, rect, TfdlgMan::gdFixed);
        else
            FDialog->sgDrawCell(painter, 0, logicalIndex + 1, rect, TfdlgMan::gdFixed);
    }

private:
    const TfdlgMan* FDialog;
};

// The top-left cell, which the table draws as a button of its own.
class TCornerPainter : public QObject {
public:
    TCornerPainter(const TfdlgMan* dialog, QWidget* corner) : QObject(corner), FDialog(dialog)
    {
        corner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* corner = static_cast<QWidget*>(watched);
        QPainter painter(corner);
        FDialog->sgDrawCell(&painter, 0, 0, corner->rect(), TfdlgMan::gdFixed);
        return true;
    }

private:
    const TfdlgMan* FDialog;
};

// A note is drawn on one line: its line breaks as blanks.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.trimmed();
}

} // namespace

TfdlgMan::TfdlgMan(QWidget* AOwner) : TfdlgBaseEx(AOwner, QStringLiteral("fdlgMan"))
{
    setWindowTitle(QStringLiteral("Справочник людей"));

    sg = new QTableWidget(pnWork);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeader(new TManHeader(Qt::Horizontal, this, sg));
    sg->setVerticalHeader(new TManHeader(Qt::Vertical, this, sg));
    sg->setItemDelegate(new TManCellDelegate(this, sg));
    sg->setColumnCount(3);
    sg->setRowCount(1);
    sg->setFrameShape(QFrame::NoFrame);
    sg->setShowGrid(false);
    sg->setWordWrap(false);
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* header = sg->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(8);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->setFixedHeight(18);
    sg->setColumnWidth(0, 187);
    sg->setColumnWidth(1, 249);
    // The birthday tells namesakes apart; shown between the name and the
    // note, kept last in the grid's own order.
    sg->setColumnWidth(2, header->fontMetrics().horizontalAdvance(QStringLiteral("Дата рождения")) +
                              12);
    header->moveSection(2, 1);
    QHeaderView* rows = sg->verticalHeader();
    rows->setSectionsClickable(false);
    rows->setHighlightSections(false);
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(18);
    rows->setFixedWidth(32);
    if (auto* corner = sg->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        new TCornerPainter(this, corner);
    auto* work = new QVBoxLayout(pnWork);
    work->setContentsMargins(0, 0, 0, 0);
    work->addWidget(sg);

    popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGrid"));
    pmiAdd = new QAction(QStringLiteral("Добавить"), this);
    pmiAdd->setObjectName(QStringLiteral("pmiAdd"));
    pmiAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    pmiChn = new QAction(QStringLiteral("Изменить"), this);
    pmiChn->setObjectName(QStringLiteral("pmiChn"));
    pmiChn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    pmiDel = new QAction(QStringLiteral("Удалить"), this);
    pmiDel->setObjectName(QStringLiteral("pmiDel"));
    pmiDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {pmiAdd, pmiChn, pmiDel}) {
        // The menu's shortcuts work while the grid has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        sg->addAction(a);
        popGrid->addAction(a);
    }
    // The same commands as buttons, for an operator who never right-clicks.
    auto* commands = static_cast<QBoxLayout*>(_Panel1->layout());
    int at = 0;
    for (auto [button, action, name] :
         {std::tuple{&btnAdd, pmiAdd, "btnAdd"}, std::tuple{&btnChn, pmiChn, "btnChn"},
          std::tuple{&btnDel, pmiDel, "btnDel"}}) {
        *button = new QPushButton(action->text(), _Panel1);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setAutoDefault(false);
        (*button)->setToolTip(action->text() + QStringLiteral(" (") +
                              action->shortcut().toString(QKeySequence::NativeText) +
                              QLatin1Char(')'));
        (*button)->setFixedHeight(25);
        commands->insertWidget(at++, *button);
        connect(*button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, *button,
                [b = *button, action] { b->setEnabled(action->isEnabled()); });
    }
    connect(pmiAdd, &QAction::triggered, this, &TfdlgMan::pmiAddClick);
    connect(pmiChn, &QAction::triggered, this, &TfdlgMan::pmiChnClick);
    connect(pmiDel, &QAction::triggered, this, &TfdlgMan::pmiDelClick);
    sg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sg, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popGridPopup();
        popGrid->popup(sg->viewport()->mapToGlobal(pos));
    });
    connect(sg, &QTableWidget::cellDoubleClicked, this, [this] { pmiChnClick(); });
    connect(rows, &QHeaderView::sectionDoubleClicked, this, [this](int section) {
        SetRow(section + 1);
        pmiChnClick();
    });
    // Keeps the shortcuts of change and delete in step with the current row.
    connect(sg, &QTableWidget::currentCellChanged, this, [this] { popGridPopup(); });

    setMinimumSize(582, 234);
    resize(582, 234);
    layout()->activate();
    StyleForm(this, false);
    SetParam(nullptr, false, QString(), 0);
}

void TfdlgMan::SetParam(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday)
{
    FList = AList;
    FDoctor = ADoctor;
    setWindowTitle(ADoctor ? QStringLiteral("Справочник врачей")
                           : QStringLiteral("Справочник пациентов"));
    lblCaption->setText(ADoctor ? QStringLiteral("Выберите врача")
                                : QStringLiteral("Выберите пациента"));

    TStringItems entries;
    if (FList)
        FList->GetManList(FDoctor, &entries);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const TStringItem& a, const TStringItem& b) {
                         return collator.compare(a.Text, b.Text) < 0;
                     });

    const int dataRows = std::max(1, static_cast<int>(entries.size()));
    const int oldRow = Row();
    sg->clearContents();
    sg->setRowCount(dataRows);
    sg->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("ФИО")));
    sg->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Дополнительно")));
    sg->setHorizontalHeaderItem(2, new QTableWidgetItem(QStringLiteral("Дата рождения")));
    // Doctors are kept without birthday.
    sg->setColumnHidden(2, ADoctor);
    FRowItems.fill(nullptr, dataRows);
    for (int r = 0; r < dataRows; ++r) {
        sg->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
        sg->setItem(r, 0, new QTableWidgetItem(QString()));
        sg->setItem(r, 1, new QTableWidgetItem(QString()));
        sg->setItem(r, 2, new QTableWidgetItem(QString()));
    }
    for (int i = 0; i < entries.size(); ++i) {
        auto* man = static_cast<TManItem*>(entries.at(i).Item);
        sg->verticalHeaderItem(i)->setText(QString::number(i + 1) + QStringLiteral(". "));
        sg->item(i, 0)->setText(man->Text());
        sg->item(i, 1)->setText(man->Note());
        // Below 1000 days: no birthday stored.
        if (man->Birthday() >= 1000)
            sg->item(i, 2)->setText(DateText(ManDateToQt(man->Birthday())));
        FRowItems[i] = man;
    }
    // Long lists get numbers wider than the design's 32 pixels.
    const QString widest = QString::number(dataRows) + QStringLiteral(". ");
    sg->verticalHeader()->setFixedWidth(
        std::max(32, sg->verticalHeader()->fontMetrics().horizontalAdvance(widest) + 6));

    // The birthday counts also when it is 0: a doctor chosen from the main
    // window is found only when it was stored without birthday.
    int found = -1;
    for (int i = 0; i < entries.size() && found < 0; ++i) {
        const auto* man = static_cast<const TManItem*>(entries.at(i).Item);
        if (man->Text().compare(AText, Qt::CaseInsensitive) == 0 && man->IsDoctor() == ADoctor &&
            std::trunc(man->Birthday()) == std::trunc(ABirthday))
            found = i;
    }
    SetRow(found >= 0 ? found + 1 : std::clamp(oldRow, 1, dataRows));

    sg->viewport()->update();
    popGridPopup();
}

int TfdlgMan::GetParams() const
{
    const TManItem* item = RowItem(Row());
    return item && FList ? FList->IndexOfItem(item) : -1;
}

void TfdlgMan::popGridPopup()
{
    const bool entry = RowItem(Row()) != nullptr;
    pmiAdd->setEnabled(true);
    pmiChn->setEnabled(entry);
    pmiDel->setEnabled(entry);
}

void TfdlgMan::pmiAddClick()
{
    if (!FList)
        return;
    TManItem* item = nullptr;
    if (EditMan(FList, FDoctor, item, this) && item) {
        SetParam(FList, FDoctor, item->Text(), item->Birthday());
        SaveList();
    }
}

void TfdlgMan::pmiChnClick()
{
    TManItem* item = RowItem(Row());
    if (!item || !FList)
        return;
    if (EditMan(FList, FDoctor, item, this)) {
        SetParam(FList, FDoctor, item->Text(), item->Birthday());
        SaveList();
    }
}

void TfdlgMan::pmiDelClick()
{
    TManItem* item = RowItem(Row());
    if (!item || !FList)
        return;
    const int answer = PromptMessage(QStringLiteral("Вы действительно хотите удалить \"") +
                                         item->Text() + QStringLiteral("\"?"),
                                     dkConfirmation, DialogButtons({dbYes, dbNo}), dbClose);
    if (answer != mrYes)
        return;
    const int oldRow = Row();
    const int index = FList->IndexOfItem(item);
    if (index >= 0)
        FList->Delete(index);
    SetParam(FList, FDoctor, QString(), 0);
    const int row = std::min(oldRow, RowCount() - 1);
    if (row > 0)
        SetRow(row);
    SaveList();
}

void TfdlgMan::SaveList()
{
    if (FList)
        FList->SaveToFile(ManListFileName());
}

int TfdlgMan::RowCount() const
{
    return sg->rowCount() + 1;
}

QString TfdlgMan::Cells(int ACol, int ARow) const
{
    if (ACol < 0 || ACol > 3 || ARow < 0 || ARow >= RowCount() || (ACol == 0 && ARow == 0))
        return QString();
    const QTableWidgetItem* cell = ARow == 0   ? sg->horizontalHeaderItem(ACol - 1)
                                   : ACol == 0 ? sg->verticalHeaderItem(ARow - 1)
                                               : sg->item(ARow - 1, ACol - 1);
    return cell ? cell->text() : QString();
}

TManItem* TfdlgMan::RowItem(int ARow) const
{
    return ARow >= 1 && ARow <= FRowItems.size() ? FRowItems.at(ARow - 1) : nullptr;
}

int TfdlgMan::Row() const
{
    return sg->currentRow() + 1;
}

void TfdlgMan::SetRow(int ARow)
{
    if (ARow >= 1 && ARow < RowCount())
        sg->setCurrentCell(ARow - 1, 0);
}

void TfdlgMan::sgDrawCell(QPainter* ACanvas, int ACol, int ARow, const QRect& ARect,
                          int AState) const
{
    QColor pen = PaletteColour(QPalette::Dark);
    QColor brush;
    QColor text = PaletteColour(QPalette::Text);
    TAlignment alignment = taLeftJustify;
    if (ACol > 0 && ARow > 0 && !(AState & gdFixed)) {
        if (AState & gdSelected) {
            brush = PaletteColour(QPalette::Highlight);
            text = PaletteColour(QPalette::HighlightedText);
        } else if (AState & gdFocused) {
            brush = PaletteColour(QPalette::Dark);
            text = PaletteColour(QPalette::HighlightedText);
        } else {
            brush = ARow % 2 ? PaletteColour(QPalette::Base) : kEvenRowColor;
            if (ACol == 2)
                text = PaletteColour(QPalette::Dark);
        }
    } else {
        brush = PaletteColour(QPalette::Button);
        text = PaletteColour(QPalette::ButtonText);
        alignment = ACol == 0 ? taRightJustify : ARow == 0 ? taCenter : taLeftJustify;
    }

    ACanvas->save();
    ACanvas->fillRect(ARect, brush);
    ACanvas->setFont(sg->font());
    ACanvas->setPen(text);
    const QRect inner = ARect.adjusted(2, 0, -2, 0);
    DrawTextInRect(ACanvas, inner, OneLine(Cells(ACol, ARow)), tlCenter, alignment, false);
    ACanvas->setPen(pen);
    ACanvas->drawLine(ARect.left(), ARect.bottom(), ARect.right(), ARect.bottom());
    ACanvas->drawLine(ARect.right(), ARect.top(), ARect.right(), ARect.bottom());
    ACanvas->restore();
}

bool ChooseMan(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday,
               int& APosition, QWidget* AParent)
{
    if (!AList)
        return false;
    TfdlgMan dialog(AParent);
    dialog.SetParam(AList, ADoctor, AText, ABirthday);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    APosition = dialog.GetParams();
    return true;
}

int ChooseMan(TManList* AList, bool ADoctor, const QString& AText, TDateTime ABirthday,
              QWidget* AParent)
{
    int position = -1;
    return ChooseMan(AList, ADoctor, AText, ABirthday, position, AParent) ? position : -1;
}

} // namespace kelvor
