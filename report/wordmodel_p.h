#pragma once
// Inside the report document: stories of paragraphs and tables, and the edits
// the ranges make on them. Not for use outside report/.
#include "report/worddocument.h"

#include <functional>
#include <vector>

namespace kelvor::wordmodel {

enum TItemKind { ikText, ikTab, ikLineBreak, ikPageBreak, ikPicture };

// One thing within a paragraph: a run of text with one font, or a single
// tab, break or picture.
struct TItem {
    TItemKind Kind = ikText;
    QString Text; // ikText only, never empty
    TWordFont Font;
    int Picture = -1; // ikPicture: index into the document's pictures
    int Length() const { return Kind == ikText ? static_cast<int>(Text.size()) : 1; }
};

struct TParagraph {
    TWdParagraphAlignment Alignment = wdAlignParagraphLeft;
    std::vector<TItem> Items;
    TWordFont Mark;
    int TextLength() const;
    int Length() const { return TextLength() + 1; }
};

// A paragraph, or a table when Table is set.
struct TBlock {
    TParagraph Para;
    TWordTable* Table = nullptr;
};

// The body or a cell: never empty, always ending with a paragraph.
struct TStory {
    explicit TStory(bool AIsBody) : IsBody(AIsBody) { Blocks.emplace_back(); }
    std::vector<TBlock> Blocks;
    bool IsBody;
};

// Access to the private parts of tables and cells.
struct TInternals {
    static TStory& CellStory(const TWordCell& ACell) { return *ACell.FStory; }
    static void Detach(TWordTable& ATable) { ATable.FInBody = false; }
};

struct TToken {
    enum TKind { tkText, tkTab, tkLineBreak, tkPageBreak, tkParagraph, tkPicture } Kind;
    QString Text;
    int Picture = -1;
};

// Splits text into runs and special characters; drops what XML cannot carry.
std::vector<TToken> Tokenize(const QString& AText);
// Removes every control character and what XML cannot carry (for names).
QString CleanName(const QString& AText);

int TableLength(const TWordTable& ATable);
int StoryLength(const TStory& AStory);
QString StoryText(const TStory& AStory);

// Inserts at APos, which must lie in a paragraph; returns the positions added.
int Insert(TStory& AStory, int APos, const std::vector<TToken>& ATokens);
// Deletes [AStart, AEnd) but never the story's last mark, nor a mark right
// before a table; the range may not begin or end inside a table.
void Delete(TStory& AStory, int AStart, int AEnd);
// Puts ATable before the paragraph at APos (split there when inside its text);
// the cells take that paragraph's alignment and the font at APos.
void InsertTable(TStory& AStory, int APos, TWordTable& ATable);

void ApplyFont(TStory& AStory, int AStart, int AEnd,
               const std::function<void(TWordFont&)>& AChange);
void ApplyAlignment(TStory& AStory, int AStart, int AEnd, TWdParagraphAlignment AAlignment);

// Width of a paragraph's longest line in points, as set in its fonts.
double ParagraphWidth(const TParagraph& APara, const std::vector<TWordPicture>& APictures);

} // namespace kelvor::wordmodel
