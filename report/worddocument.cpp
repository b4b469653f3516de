#include "report/worddocument.h"

#include "report/wordmodel_p.h"

#include <algorithm>
#include <cmath>

namespace kelvor {

using namespace wordmodel;

namespace {

// Word's limits: 22 inches for a length, 1638 points for a font.
constexpr double MaxLengthPt = 1584;
constexpr int MaxRows = 32767;
constexpr int MaxColumns = 63;

[[noreturn]] void OutOfRange()
{
    throw EWordError(QStringLiteral("Value out of range"));
}

void CheckLength(double APoints, double AMin)
{
    if (!(APoints >= AMin && APoints <= MaxLengthPt))
        OutOfRange();
}

int SideIndex(TWdBorderType ASide)
{
    switch (ASide) {
    case wdBorderTop:
        return 0;
    case wdBorderLeft:
        return 1;
    case wdBorderBottom:
        return 2;
    case wdBorderRight:
        return 3;
    }
    OutOfRange();
}

void CheckStyle(TWdLineStyle AStyle)
{
    if (AStyle != wdLineStyleNone && AStyle != wdLineStyleSingle && AStyle != wdLineStyleDouble)
        throw EWordError(QStringLiteral("Unsupported line style %1").arg(int(AStyle)));
}

} // namespace

// ---- TWordRange ------------------------------------------------------------

TWordRange::TWordRange(TWordDocument* ADoc, TStory* AStory, int AStart, int AEnd)
    : FDoc(ADoc), FStory(AStory), FStart(AStart), FEnd(AEnd)
{
    Clip();
}

void TWordRange::Clip()
{
    FEnd = std::clamp(FEnd, 0, StoryLength(*FStory));
    FStart = std::clamp(FStart, 0, FEnd);
}

int TWordRange::Start() const
{
    return std::min(FStart, End());
}

int TWordRange::End() const
{
    return std::min(FEnd, StoryLength(*FStory));
}

QString TWordRange::Text() const
{
    const int s = Start();
    return StoryText(*FStory).mid(s, End() - s);
}

void TWordRange::Replace(const QString& AText, std::optional<int> APicture)
{
    Clip();
    const bool toEnd = FEnd == StoryLength(*FStory);
    Delete(*FStory, FStart, FEnd);
    std::vector<TToken> tokens;
    if (APicture)
        tokens.push_back({TToken::tkPicture, {}, *APicture});
    else
        tokens = Tokenize(AText);
    const int added = Insert(*FStory, FStart, tokens);
    FEnd = toEnd ? StoryLength(*FStory) : FStart + added;
}

void TWordRange::SetText(const QString& AText)
{
    Replace(AText, std::nullopt);
}

void TWordRange::InsertBefore(const QString& AText)
{
    Clip();
    FEnd += Insert(*FStory, FStart, Tokenize(AText));
}

void TWordRange::InsertAfter(const QString& AText)
{
    Clip();
    const int total = StoryLength(*FStory);
    if (FEnd == total) {
        // Nothing can follow the story's last mark: the text goes before it.
        Insert(*FStory, total - 1, Tokenize(AText));
        FEnd = StoryLength(*FStory);
    } else {
        FEnd += Insert(*FStory, FEnd, Tokenize(AText));
    }
}

void TWordRange::InsertParagraphAfter()
{
    InsertAfter(QStringLiteral("\r"));
}

void TWordRange::InsertBreak(TWdBreakType AType)
{
    if (AType != wdPageBreak && AType != wdLineBreak)
        OutOfRange();
    Replace(AType == wdPageBreak ? QStringLiteral("\f") : QStringLiteral("\v"), std::nullopt);
}

void TWordRange::Paste(const TWordPicture& APicture)
{
    if (APicture.IsNull())
        throw EWordError(QStringLiteral("The picture is empty"));
    FDoc->FPictures.push_back(APicture);
    Replace(QString(), static_cast<int>(FDoc->FPictures.size()) - 1);
}

void TWordRange::SetFontSize(double APoints)
{
    if (!(APoints >= 1 && APoints <= 1638))
        OutOfRange();
    const double size = std::round(APoints * 2) / 2;
    Clip();
    ApplyFont(*FStory, FStart, FEnd, [size](TWordFont& f) { f.Size = size; });
}

void TWordRange::SetFontName(const QString& AName)
{
    const QString name = CleanName(AName).trimmed();
    if (name.isEmpty())
        throw EWordError(QStringLiteral("Invalid font name"));
    Clip();
    ApplyFont(*FStory, FStart, FEnd, [&name](TWordFont& f) { f.Name = name; });
}

void TWordRange::SetBold(bool ABold)
{
    Clip();
    ApplyFont(*FStory, FStart, FEnd, [ABold](TWordFont& f) { f.Bold = ABold; });
}

void TWordRange::SetAlignment(TWdParagraphAlignment AAlignment)
{
    if (AAlignment != wdAlignParagraphLeft && AAlignment != wdAlignParagraphCenter &&
        AAlignment != wdAlignParagraphRight)
        OutOfRange();
    Clip();
    ApplyAlignment(*FStory, FStart, FEnd, AAlignment);
}

// ---- TWordCell -------------------------------------------------------------

TWordCell::TWordCell(TWordTable* ATable, int ARow, int AColumn)
    : FTable(ATable), FRow(ARow), FColumn(AColumn), FStory(std::make_unique<TStory>(false))
{
}

TWordCell::~TWordCell() = default;

TWordRange TWordCell::Range()
{
    return TWordRange(FTable->FDoc, FStory.get(), 0, StoryLength(*FStory));
}

void TWordCell::SetHeight(double APoints)
{
    CheckLength(APoints, 0);
    FTable->FHeights[FRow - 1] = APoints;
}

double TWordCell::Height() const
{
    return FTable->FHeights[FRow - 1];
}

void TWordCell::SetBorder(TWdBorderType ASide, TWdLineStyle AStyle)
{
    CheckStyle(AStyle);
    FBorders[SideIndex(ASide)] = AStyle;
}

TWdLineStyle TWordCell::Border(TWdBorderType ASide) const
{
    const int i = SideIndex(ASide);
    if (FBorders[i])
        return *FBorders[i];
    const bool edge = (ASide == wdBorderTop && FRow == 1) ||
                      (ASide == wdBorderLeft && FColumn == 1) ||
                      (ASide == wdBorderBottom && FRow == FTable->Rows()) ||
                      (ASide == wdBorderRight && FColumn == FTable->Columns());
    return edge ? FTable->Border(ASide) : FTable->InsideBorder();
}

// ---- TWordTable ------------------------------------------------------------

TWordTable::TWordTable(TWordDocument* ADoc, int ARows, int AColumns)
    : FDoc(ADoc), FRows(ARows), FColumns(AColumns), FWidths(AColumns, WordTextWidth / AColumns),
      FHeights(ARows, 0)
{
    FCells.reserve(static_cast<size_t>(ARows) * AColumns);
    for (int r = 1; r <= ARows; ++r)
        for (int c = 1; c <= AColumns; ++c)
            FCells.push_back(std::unique_ptr<TWordCell>(new TWordCell(this, r, c)));
}

TWordTable::~TWordTable() = default;

void TWordTable::CheckRow(int ARow) const
{
    if (ARow < 1 || ARow > FRows)
        throw EWordError(QStringLiteral("The requested member of the collection does not exist."));
}

void TWordTable::CheckColumn(int AColumn) const
{
    if (AColumn < 1 || AColumn > FColumns)
        throw EWordError(QStringLiteral("The requested member of the collection does not exist."));
}

TWordCell& TWordTable::Cell(int ARow, int AColumn)
{
    CheckRow(ARow);
    CheckColumn(AColumn);
    return *FCells[static_cast<size_t>(ARow - 1) * FColumns + (AColumn - 1)];
}

const TWordCell& TWordTable::Cell(int ARow, int AColumn) const
{
    return const_cast<TWordTable*>(this)->Cell(ARow, AColumn);
}

void TWordTable::SetColumnWidth(int AColumn, double APoints)
{
    CheckColumn(AColumn);
    CheckLength(APoints, 1);
    FWidths[AColumn - 1] = APoints;
}

double TWordTable::ColumnWidth(int AColumn) const
{
    CheckColumn(AColumn);
    return FWidths[AColumn - 1];
}

void TWordTable::AutoFitColumn(int AColumn, int AFirstRow)
{
    CheckColumn(AColumn);
    double widest = 0;
    for (int r = std::max(AFirstRow, 1); r <= FRows; ++r)
        for (const TBlock& b : TInternals::CellStory(Cell(r, AColumn)).Blocks)
            widest = std::max(widest, ParagraphWidth(b.Para, FDoc->FPictures));
    // A little room, so a reader whose fonts measure a hair wider does not wrap.
    const double width = std::ceil(widest + 1) + FLeftPadding + FRightPadding;
    FWidths[AColumn - 1] = std::clamp(width, 1.0, MaxLengthPt);
}

double TWordTable::RowHeight(int ARow) const
{
    CheckRow(ARow);
    return FHeights[ARow - 1];
}

void TWordTable::SetHeadingRows(int ARows)
{
    if (ARows < 0 || ARows > FRows)
        throw EWordError(QStringLiteral("Value out of range"));
    FHeadingRows = ARows;
}

void TWordTable::SetBorder(TWdBorderType ASide, TWdLineStyle AStyle)
{
    CheckStyle(AStyle);
    const int i = SideIndex(ASide);
    FBorders[i] = AStyle;
    for (auto& cell : FCells) {
        const bool edge = (ASide == wdBorderTop && cell->FRow == 1) ||
                          (ASide == wdBorderLeft && cell->FColumn == 1) ||
                          (ASide == wdBorderBottom && cell->FRow == FRows) ||
                          (ASide == wdBorderRight && cell->FColumn == FColumns);
        if (edge && cell->FBorders[i])
            cell->FBorders[i] = AStyle;
    }
}

TWdLineStyle TWordTable::Border(TWdBorderType ASide) const
{
    return FBorders[SideIndex(ASide)];
}

void TWordTable::SetInsideBorder(TWdLineStyle AStyle)
{
    CheckStyle(AStyle);
    FInside = AStyle;
}

void TWordTable::SetLeftPadding(double APoints)
{
    CheckLength(APoints, 0);
    FLeftPadding = APoints;
}

// ---- TWordDocument ---------------------------------------------------------

TWordDocument::TWordDocument() : FBody(std::make_unique<TStory>(true)) {}

TWordDocument::~TWordDocument() = default;

TWordRange TWordDocument::Range()
{
    return TWordRange(this, FBody.get(), 0, End());
}

TWordRange TWordDocument::Range(int AStart)
{
    return Range(AStart, End());
}

TWordRange TWordDocument::Range(int AStart, int AEnd)
{
    if (AStart < 0 || AEnd < AStart || AEnd > End())
        OutOfRange();
    return TWordRange(this, FBody.get(), AStart, AEnd);
}

int TWordDocument::End() const
{
    return StoryLength(*FBody);
}

TWordTable& TWordDocument::AddTable(const TWordRange& ARange, int ARows, int AColumns)
{
    if (ARange.FDoc != this || ARange.FStory != FBody.get())
        throw EWordError(QStringLiteral("Tables can be added to the document body only"));
    if (ARows < 1 || ARows > MaxRows || AColumns < 1 || AColumns > MaxColumns)
        OutOfRange();
    const int start = ARange.Start();
    Delete(*FBody, start, ARange.End());
    FTables.push_back(std::unique_ptr<TWordTable>(new TWordTable(this, ARows, AColumns)));
    InsertTable(*FBody, start, *FTables.back());
    return *FTables.back();
}

int TWordDocument::TableCount() const
{
    return static_cast<int>(std::count_if(FBody->Blocks.begin(), FBody->Blocks.end(),
                                          [](const TBlock& b) { return b.Table; }));
}

TWordTable& TWordDocument::Table(int AIndex)
{
    int n = 0;
    for (const TBlock& b : FBody->Blocks)
        if (b.Table && ++n == AIndex)
            return *b.Table;
    throw EWordError(QStringLiteral("The requested member of the collection does not exist."));
}

void TWordDocument::SetTitle(const QString& ATitle)
{
    FTitle = CleanName(ATitle);
}

} // namespace kelvor
