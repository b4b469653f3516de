#pragma once
// A small word-processing document in the shape of Word's object model: a
// document of paragraphs and tables, ranges of it addressed by character
// position, tables of cells, pictures, and saving as an Office Open XML
// document (.docx).
//
// Character positions count as Word counts them: one per character, tab,
// line or page break and picture, one per paragraph mark, and in a table one
// per cell end and one per row end. The document always ends with a paragraph
// whose mark cannot be deleted; Range(End() - 1) is that last mark, the place
// where appended text, tables and pictures go.
//
// Formatting flows as in Word: a new paragraph takes the alignment and the
// mark's font of the paragraph it was split from, inserted text takes the font
// of the character it is inserted before (at the end of a paragraph: the
// mark's), and the cells of a new table take those of the paragraph the table
// is inserted at.
//
// Text may hold "\r\n", "\r" or "\n" (a new paragraph), "\v" (a line break),
// "\f" (a page break) and "\t" (a tab). Other control characters and the
// characters XML cannot carry are dropped.
#include "report/wordpicture.h"
#include "report/wordtypes.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kelvor {

namespace wordmodel {
struct TStory;
struct TInternals;
} // namespace wordmodel

class TWordDocument;
class TWordTable;

// A stretch of a story (the document body or one cell), from Start() up to but
// not including End(). A range is a handle taken for a few steps: it follows
// its own edits (inserting into it widens it) but not those made through other
// ranges; positions beyond the story are clipped to its end.
class TWordRange {
public:
    int Start() const;
    int End() const;
    // One character a position: paragraph marks "\r", tabs "\t", line breaks
    // "\v", page breaks "\f", pictures "\x01", cell and row ends "\x07".
    QString Text() const;

    // Replaces the contents (never the last paragraph mark of the story) with
    // AText; the range then covers the new text.
    void SetText(const QString& AText);
    void InsertBefore(const QString& AText);
    // At the end of the range; a range that holds the story's last mark gets
    // the text just before that mark.
    void InsertAfter(const QString& AText);
    void InsertParagraphAfter();
    // Replaces the contents with the break, as Word's InsertBreak does.
    void InsertBreak(TWdBreakType AType = wdPageBreak);
    // Replaces the contents with the picture (Word's Paste of a picture).
    void Paste(const TWordPicture& APicture);

    // Text, breaks, pictures and paragraph marks within the range.
    void SetFontSize(double APoints); // 1 to 1638, rounded to half points
    void SetFontName(const QString& AName);
    void SetBold(bool ABold);
    // Every paragraph the range touches.
    void SetAlignment(TWdParagraphAlignment AAlignment);

private:
    friend class TWordDocument;
    friend class TWordCell;
    TWordRange(TWordDocument* ADoc, wordmodel::TStory* AStory, int AStart, int AEnd);
    void Clip();
    void Replace(const QString& AText, std::optional<int> APicture);

    TWordDocument* FDoc;
    wordmodel::TStory* FStory;
    int FStart;
    int FEnd;
};

class TWordCell {
public:
    ~TWordCell();
    TWordCell(const TWordCell&) = delete;
    TWordCell& operator=(const TWordCell&) = delete;

    // The cell's contents up to and including its end mark.
    TWordRange Range();
    int RowIndex() const { return FRow; }
    int ColumnIndex() const { return FColumn; }

    // The height of the cell's row: at least AHeight points (0: as the text needs).
    void SetHeight(double APoints);
    double Height() const;

    void SetBorder(TWdBorderType ASide, TWdLineStyle AStyle);
    // The cell's own border on that side, or the table's when it has none.
    TWdLineStyle Border(TWdBorderType ASide) const;

private:
    friend class TWordTable;
    friend class TDocxWriter;
    friend class TWordDocument;
    friend struct wordmodel::TInternals;
    TWordCell(TWordTable* ATable, int ARow, int AColumn);

    TWordTable* FTable;
    int FRow;
    int FColumn;
    std::unique_ptr<wordmodel::TStory> FStory;
    std::array<std::optional<TWdLineStyle>, 4> FBorders; // top, left, bottom, right
};

class TWordTable {
public:
    ~TWordTable();
    TWordTable(const TWordTable&) = delete;
    TWordTable& operator=(const TWordTable&) = delete;

    int Rows() const { return FRows; }
    int Columns() const { return FColumns; }
    // False once the table's place in the document was deleted.
    bool InDocument() const { return FInBody; }
    // 1-based, as in Word. Throws EWordError outside the table.
    TWordCell& Cell(int ARow, int AColumn);
    const TWordCell& Cell(int ARow, int AColumn) const;

    // Column widths in points (1 to 1584). A new table shares the text width
    // equally among its columns.
    void SetColumnWidth(int AColumn, double APoints);
    double ColumnWidth(int AColumn) const;
    // Narrows or widens the column to its widest cell text as it stands now,
    // without wrapping, padding included; rows before AFirstRow do not count.
    void AutoFitColumn(int AColumn, int AFirstRow = 1);

    double RowHeight(int ARow) const; // 0: as the text needs

    // The first ARows rows are the table's heading, repeated at the top of
    // every page the table runs onto (0 to Rows()).
    void SetHeadingRows(int ARows);
    int HeadingRows() const { return FHeadingRows; }

    // The outer border on that side. The table's edge cells take it too, so
    // it shows even where a cell had a border of its own (Word does the same).
    void SetBorder(TWdBorderType ASide, TWdLineStyle AStyle);
    TWdLineStyle Border(TWdBorderType ASide) const;
    // The lines between rows and between columns (single in a new table).
    TWdLineStyle InsideBorder() const { return FInside; }
    void SetInsideBorder(TWdLineStyle AStyle);

    // Space between a cell's left edge and its text, for every cell, in points.
    void SetLeftPadding(double APoints);
    double LeftPadding() const { return FLeftPadding; }
    double RightPadding() const { return FRightPadding; }

private:
    friend class TWordDocument;
    friend class TWordCell;
    friend class TDocxWriter;
    friend struct wordmodel::TInternals;
    TWordTable(TWordDocument* ADoc, int ARows, int AColumns);
    void CheckColumn(int AColumn) const;
    void CheckRow(int ARow) const;

    TWordDocument* FDoc;
    int FRows;
    int FColumns;
    bool FInBody = true;                            // false once deleted from the document
    std::vector<std::unique_ptr<TWordCell>> FCells; // row by row
    std::vector<double> FWidths;
    std::vector<double> FHeights;
    int FHeadingRows = 0;
    std::array<TWdLineStyle, 4> FBorders{wdLineStyleSingle, wdLineStyleSingle, wdLineStyleSingle,
                                         wdLineStyleSingle};
    TWdLineStyle FInside = wdLineStyleSingle;
    double FLeftPadding = WordDefaultCellPadding;
    double FRightPadding = WordDefaultCellPadding;
};

class TWordDocument {
public:
    // A new document: one empty paragraph, Times New Roman 12, left-aligned.
    TWordDocument();
    ~TWordDocument();
    TWordDocument(const TWordDocument&) = delete;
    TWordDocument& operator=(const TWordDocument&) = delete;

    // The whole document, from AStart to the end, or from AStart to AEnd.
    TWordRange Range();
    TWordRange Range(int AStart);
    TWordRange Range(int AStart, int AEnd);
    int End() const;

    // Word's Tables.Add: the table replaces the range's contents and stands
    // before the paragraph at the range's start (split there if the range
    // starts inside its text). Tables go into the body only.
    TWordTable& AddTable(const TWordRange& ARange, int ARows, int AColumns);
    // The tables in the body, in document order, 1-based.
    int TableCount() const;
    TWordTable& Table(int AIndex);

    // Hides the spelling and grammar marks when the document is opened (names
    // and terms of a report are seldom in the dictionaries). Off by default.
    void SetHideSpellingErrors(bool AHide) { FHideSpelling = AHide; }
    void SetHideGrammaticalErrors(bool AHide) { FHideGrammar = AHide; }
    void SetTitle(const QString& ATitle);

    // The document as the bytes of a .docx file.
    QByteArray ToDocx() const;
    // Writes the .docx beside AFileName and puts it in place only when it is
    // complete and on disk. Throws EWordError with the system's reason; on
    // failure no file is left and an existing file keeps its contents.
    void SaveAs(const QString& AFileName) const;

private:
    friend class TWordRange;
    friend class TWordCell;
    friend class TWordTable;
    friend class TDocxWriter;

    std::unique_ptr<wordmodel::TStory> FBody;
    std::vector<std::unique_ptr<TWordTable>> FTables; // every table ever added, for stable handles
    std::vector<TWordPicture> FPictures;
    bool FHideSpelling = false;
    bool FHideGrammar = false;
    QString FTitle;
};

} // namespace kelvor
