#include "report/wordmodel_p.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

namespace kelvor::wordmodel {

namespace {

bool IsXmlChar(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
}

// Where a story position falls: the block and the offset within it.
struct TLocation {
    int Block;
    int Offset;
};

int BlockLength(const TBlock& ABlock)
{
    return ABlock.Table ? TableLength(*ABlock.Table) : ABlock.Para.Length();
}

TLocation Locate(const TStory& AStory, int APos)
{
    int base = 0;
    for (int i = 0; i < static_cast<int>(AStory.Blocks.size()); ++i) {
        const int len = BlockLength(AStory.Blocks[i]);
        if (APos < base + len)
            return {i, APos - base};
        base += len;
    }
    throw EWordError(QStringLiteral("Value out of range"));
}

// The items covering characters [AFrom, ATo) of a paragraph's text, text runs
// cut at the edges.
std::vector<TItem> Slice(const TParagraph& APara, int AFrom, int ATo)
{
    std::vector<TItem> out;
    int pos = 0;
    for (const TItem& item : APara.Items) {
        const int len = item.Length();
        const int a = std::max(AFrom, pos);
        const int b = std::min(ATo, pos + len);
        if (a < b) {
            TItem part = item;
            if (item.Kind == ikText)
                part.Text = item.Text.mid(a - pos, b - a);
            out.push_back(std::move(part));
        }
        pos += len;
    }
    return out;
}

void Append(std::vector<TItem>& AItems, TItem AItem)
{
    if (AItem.Kind == ikText) {
        if (AItem.Text.isEmpty())
            return;
        if (!AItems.empty() && AItems.back().Kind == ikText && AItems.back().Font == AItem.Font) {
            AItems.back().Text += AItem.Text;
            return;
        }
    }
    AItems.push_back(std::move(AItem));
}

void Append(std::vector<TItem>& AItems, std::vector<TItem> AMore)
{
    for (TItem& item : AMore)
        Append(AItems, std::move(item));
}

// The font of the character at AOffset (the mark's at the end of the text).
TWordFont FontAt(const TParagraph& APara, int AOffset)
{
    int pos = 0;
    for (const TItem& item : APara.Items) {
        pos += item.Length();
        if (AOffset < pos)
            return item.Font;
    }
    return APara.Mark;
}

// Calls AVisit(paragraph, from, to) for every paragraph, in the story and in
// the cells of its tables, that overlaps [AStart, AEnd); from and to are
// offsets within the paragraph, to == Length() when its mark is included.
void ForEachParagraph(TStory& AStory, int AStart, int AEnd,
                      const std::function<void(TParagraph&, int, int)>& AVisit)
{
    int base = 0;
    for (TBlock& block : AStory.Blocks) {
        const int len = BlockLength(block);
        if (AStart < base + len && AEnd > base) {
            if (!block.Table) {
                AVisit(block.Para, std::max(AStart, base) - base,
                       std::min(AEnd, base + len) - base);
            } else {
                TWordTable& t = *block.Table;
                int cell = base;
                for (int r = 1; r <= t.Rows(); ++r) {
                    for (int c = 1; c <= t.Columns(); ++c) {
                        TStory& s = TInternals::CellStory(t.Cell(r, c));
                        const int clen = StoryLength(s);
                        if (AStart < cell + clen && AEnd > cell)
                            ForEachParagraph(s, AStart - cell, AEnd - cell, AVisit);
                        cell += clen;
                    }
                    ++cell; // row end
                }
            }
        }
        base += len;
    }
}

double TextWidth(const QString& AText, const TWordFont& AFont)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Measured at 16 pixels a point, so hinting and rounding do not count.
        constexpr int scale = 16;
        QFont f(AFont.Name);
        f.setPixelSize(std::max(1, static_cast<int>(AFont.Size * scale + 0.5)));
        f.setBold(AFont.Bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return QFontMetricsF(f).horizontalAdvance(AText) / scale;
    }
    // No font database without a GUI application: about half an em a letter.
    return AText.size() * AFont.Size * 0.55;
}

} // namespace

int TParagraph::TextLength() const
{
    int n = 0;
    for (const TItem& item : Items)
        n += item.Length();
    return n;
}

std::vector<TToken> Tokenize(const QString& AText)
{
    std::vector<TToken> out;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty())
            out.push_back({TToken::tkText, std::exchange(text, QString())});
    };
    const auto special = [&](TToken::TKind AKind) {
        flush();
        out.push_back({AKind, {}});
    };
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        if (c == '\r') {
            special(TToken::tkParagraph);
            if (i + 1 < n && AText[i + 1] == u'\n')
                ++i;
        } else if (c == '\n') {
            special(TToken::tkParagraph);
        } else if (c == '\t') {
            special(TToken::tkTab);
        } else if (c == '\v') {
            special(TToken::tkLineBreak);
        } else if (c == '\f') {
            special(TToken::tkPageBreak);
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && AText[i + 1].isLowSurrogate()) {
                text += AText[i];
                text += AText[++i];
            }
        } else if (!QChar::isLowSurrogate(c) && IsXmlChar(c)) {
            text += AText[i];
        }
    }
    flush();
    return out;
}

QString CleanName(const QString& AText)
{
    QString out;
    for (const TToken& t : Tokenize(AText))
        if (t.Kind == TToken::tkText)
            out += t.Text;
    return out;
}

int TableLength(const TWordTable& ATable)
{
    int n = ATable.Rows(); // row ends
    for (int r = 1; r <= ATable.Rows(); ++r)
        for (int c = 1; c <= ATable.Columns(); ++c)
            n += StoryLength(TInternals::CellStory(ATable.Cell(r, c)));
    return n;
}

int StoryLength(const TStory& AStory)
{
    int n = 0;
    for (const TBlock& block : AStory.Blocks)
        n += BlockLength(block);
    return n;
}

QString StoryText(const TStory& AStory)
{
    QString out;
    for (const TBlock& block : AStory.Blocks) {
        if (block.Table) {
            const TWordTable& t = *block.Table;
            for (int r = 1; r <= t.Rows(); ++r) {
                for (int c = 1; c <= t.Columns(); ++c) {
                    out += StoryText(TInternals::CellStory(t.Cell(r, c)));
                    out.back() = u'\x07'; // the cell's last mark is its end
                }
                out += u'\x07';
            }
            continue;
        }
        for (const TItem& item : block.Para.Items) {
            switch (item.Kind) {
            case ikText:
                out += item.Text;
                break;
            case ikTab:
                out += u'\t';
                break;
            case ikLineBreak:
                out += u'\v';
                break;
            case ikPageBreak:
                out += u'\f';
                break;
            case ikPicture:
                out += u'\x01';
                break;
            }
        }
        out += u'\r';
    }
    return out;
}

int Insert(TStory& AStory, int APos, const std::vector<TToken>& ATokens)
{
    const TLocation at = Locate(AStory, APos);
    if (AStory.Blocks[at.Block].Table)
        throw EWordError(QStringLiteral("Text cannot be inserted into a table this way"));
    const TParagraph old = AStory.Blocks[at.Block].Para;
    const TWordFont font = FontAt(old, at.Offset);

    std::vector<TBlock> out;
    TBlock cur;
    cur.Para.Alignment = old.Alignment;
    cur.Para.Mark = old.Mark;
    cur.Para.Items = Slice(old, 0, at.Offset);
    int added = 0;
    for (const TToken& t : ATokens) {
        TItem item;
        item.Font = font;
        switch (t.Kind) {
        case TToken::tkText:
            item.Text = t.Text;
            break;
        case TToken::tkTab:
            item.Kind = ikTab;
            break;
        case TToken::tkLineBreak:
            item.Kind = ikLineBreak;
            break;
        case TToken::tkPageBreak:
            item.Kind = ikPageBreak;
            break;
        case TToken::tkPicture:
            item.Kind = ikPicture;
            item.Picture = t.Picture;
            break;
        case TToken::tkParagraph:
            out.push_back(cur);
            cur.Para.Items.clear();
            ++added;
            continue;
        }
        added += item.Length();
        Append(cur.Para.Items, std::move(item));
    }
    Append(cur.Para.Items, Slice(old, at.Offset, old.TextLength()));
    out.push_back(std::move(cur));

    auto& blocks = AStory.Blocks;
    blocks.erase(blocks.begin() + at.Block);
    blocks.insert(blocks.begin() + at.Block, std::make_move_iterator(out.begin()),
                  std::make_move_iterator(out.end()));
    return added;
}

void Delete(TStory& AStory, int AStart, int AEnd)
{
    AEnd = std::min(AEnd, StoryLength(AStory) - 1);
    if (AStart >= AEnd)
        return;
    const TLocation a = Locate(AStory, AStart);
    TLocation e = Locate(AStory, AEnd);
    if (AStory.Blocks[e.Block].Table && e.Offset == 0 && e.Block > 0) {
        // A table needs the paragraph mark before it.
        if (--AEnd <= AStart)
            return;
        e = Locate(AStory, AEnd);
    }
    if ((AStory.Blocks[a.Block].Table && a.Offset != 0) || AStory.Blocks[e.Block].Table)
        throw EWordError(QStringLiteral("A range that begins or ends inside a table cannot be "
                                        "replaced"));

    // The text before the range joins the paragraph in which the range ends.
    const TBlock& first = AStory.Blocks[a.Block];
    TBlock merged;
    merged.Para.Alignment = AStory.Blocks[e.Block].Para.Alignment;
    merged.Para.Mark = AStory.Blocks[e.Block].Para.Mark;
    if (!first.Table)
        merged.Para.Items = Slice(first.Para, 0, a.Offset);
    const TParagraph& last = AStory.Blocks[e.Block].Para;
    Append(merged.Para.Items, Slice(last, e.Offset, last.TextLength()));

    auto& blocks = AStory.Blocks;
    for (int i = a.Block; i < e.Block; ++i)
        if (blocks[i].Table)
            TInternals::Detach(*blocks[i].Table);
    blocks.erase(blocks.begin() + a.Block, blocks.begin() + e.Block + 1);
    blocks.insert(blocks.begin() + a.Block, std::move(merged));
}

void InsertTable(TStory& AStory, int APos, TWordTable& ATable)
{
    const TLocation at = Locate(AStory, APos);
    if (AStory.Blocks[at.Block].Table)
        throw EWordError(QStringLiteral("A table cannot be added inside a table"));
    TParagraph& para = AStory.Blocks[at.Block].Para;
    for (int r = 1; r <= ATable.Rows(); ++r) {
        for (int c = 1; c <= ATable.Columns(); ++c) {
            TParagraph& cell = TInternals::CellStory(ATable.Cell(r, c)).Blocks.front().Para;
            cell.Alignment = para.Alignment;
            cell.Mark = FontAt(para, at.Offset);
        }
    }
    TBlock table;
    table.Table = &ATable;
    int index = at.Block;
    if (at.Offset > 0) {
        TBlock head;
        head.Para.Alignment = para.Alignment;
        head.Para.Mark = para.Mark;
        head.Para.Items = Slice(para, 0, at.Offset);
        para.Items = Slice(para, at.Offset, para.TextLength());
        AStory.Blocks.insert(AStory.Blocks.begin() + index, std::move(head));
        ++index;
    }
    AStory.Blocks.insert(AStory.Blocks.begin() + index, std::move(table));
}

void ApplyFont(TStory& AStory, int AStart, int AEnd, const std::function<void(TWordFont&)>& AChange)
{
    ForEachParagraph(AStory, AStart, AEnd, [&](TParagraph& p, int from, int to) {
        const int len = p.TextLength();
        std::vector<TItem> items = Slice(p, 0, from);
        std::vector<TItem> middle = Slice(p, from, std::min(to, len));
        for (TItem& item : middle)
            AChange(item.Font);
        Append(items, std::move(middle));
        Append(items, Slice(p, std::min(to, len), len));
        p.Items = std::move(items);
        if (to > len)
            AChange(p.Mark);
    });
}

void ApplyAlignment(TStory& AStory, int AStart, int AEnd, TWdParagraphAlignment AAlignment)
{
    // A collapsed range still stands in a paragraph.
    ForEachParagraph(AStory, AStart, std::max(AEnd, AStart + 1),
                     [&](TParagraph& p, int, int) { p.Alignment = AAlignment; });
}

double ParagraphWidth(const TParagraph& APara, const std::vector<TWordPicture>& APictures)
{
    constexpr double tabStop = 35.4; // Word's default tab stops: 1.25 cm
    double widest = 0;
    double line = 0;
    for (const TItem& item : APara.Items) {
        switch (item.Kind) {
        case ikText:
            line += TextWidth(item.Text, item.Font);
            break;
        case ikTab:
            line = (static_cast<int>(line / tabStop) + 1) * tabStop;
            break;
        case ikPicture:
            if (item.Picture >= 0 && item.Picture < static_cast<int>(APictures.size()))
                line += APictures[item.Picture].SizePt().width();
            break;
        case ikLineBreak:
        case ikPageBreak:
            widest = std::max(widest, line);
            line = 0;
            break;
        }
    }
    return std::max(widest, line);
}

} // namespace kelvor::wordmodel
