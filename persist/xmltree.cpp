#include "xmltree.h"

#include "errors.h"
#include "base/cp1251.h"
#include "base/savefile.h"
#include "base/text8.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace kelvor {

namespace {

inline unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool StartsWithNoCase(QByteArrayView s, qsizetype at, QByteArrayView prefix)
{
    if (at + prefix.size() > s.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (AsciiLower(s[at + i]) != AsciiLower(prefix[i]))
            return false;
    return true;
}

// Names compare ignoring letter case, Cyrillic included.
bool SameText8(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    bool ascii = true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) >= 0x80) {
            ascii = false;
            break;
        }
        if (AsciiLower(ca) != AsciiLower(cb))
            return false;
    }
    if (ascii)
        return true;
    return Cp1251ToUnicode(a).compare(Cp1251ToUnicode(b), Qt::CaseInsensitive) == 0;
}

// The extraction of one delimited word (1-based) as the name list reads it.
QByteArray DelimitedWord(const QByteArray& s, int word, char delim)
{
    const QByteArrayList parts = s.split(delim);
    return word <= parts.size() ? parts.at(word - 1) : QByteArray();
}

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

} // namespace

// ---- text operations

namespace {

// NormalizeSpaces of text after prefix, in one buffer; empty when the
// normalised text is.
QByteArray PrefixedNormalized(QByteArrayView prefix, QByteArrayView text)
{
    text = TrimBlanks8(text);
    QByteArray out(prefix.size() + text.size(), Qt::Uninitialized);
    char* d = out.data();
    if (!prefix.isEmpty())
        memcpy(d, prefix.data(), prefix.size());
    char* o = d + prefix.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            *o++ = ' ';
            ++i;
        } else {
            *o++ = c == '\t' ? ' ' : c;
        }
    }
    // A break or tab next to the trimmed ends became a blank: trim again.
    qsizetype b = prefix.size(), e = o - d;
    while (b < e && IsBlank8(d[b]))
        ++b;
    while (e > b && IsBlank8(d[e - 1]))
        --e;
    if (e == b)
        return QByteArray();
    if (b > prefix.size())
        memmove(d + prefix.size(), d + b, e - b);
    out.truncate(prefix.size() + (e - b));
    return out;
}

} // namespace

QByteArray NormalizeSpaces(QByteArrayView text)
{
    return PrefixedNormalized(QByteArrayView(), text);
}

QByteArray EscapeCDATA(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    out.replace("\r\n", "\\n ");
    out.replace("\t", "\\t ");
    return out;
}

QByteArray UnescapeCDATA(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    out.replace("\\n ", "\r\n");
    out.replace("\\t ", "\t");
    return out;
}

QByteArray EscapeAttrValue(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QByteArray UnescapeAttrValue(QByteArrayView text)
{
    if (!text.contains('&'))
        return text.toByteArray();
    static const struct {
        QByteArrayView entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& e : kEntities) {
                if (text.sliced(i).startsWith(e.entity)) {
                    out.append(e.c);
                    i += e.entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.append(text[i++]);
    }
    return out;
}

QByteArray NormalizeLineBreaks(const QByteArray& text)
{
    // Files written here already use CR LF throughout: no copy then.
    const auto clean = [&text] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                return false;
            if (text[i] == '\r') {
                if (i + 1 >= text.size() || text[i + 1] != '\n')
                    return false;
                ++i;
            }
        }
        return true;
    };
    if (clean())
        return text;
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.append(kCrLf);
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append(kCrLf);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray RemoveDeclaration(const QByteArray& text)
{
    if (!text.contains("<?xml"))
        return text;
    const qsizetype end = text.indexOf("?>");
    return end < 0 ? text : text.mid(end + 2);
}

// ---- TXMLAttribute

TXMLAttribute::TXMLAttribute(TXMLNode* owner, const QByteArray& name, const TXMLValue& value)
    : FOwner(owner), FName(name), FValue(value)
{
}

TXMLAttribute::~TXMLAttribute() = default;

void TXMLAttribute::SetValue(const TXMLValue& value)
{
    if (FValue == value)
        return;
    FValue = value;
    Changed();
}

void TXMLAttribute::Changed()
{
    if (OnChange)
        OnChange(this);
    if (FOwner)
        FOwner->Changed();
}

// ---- TXMLNode

TXMLNode::TXMLNode(const QByteArray& name, TXMLNode* parent, const TXMLValue& value)
    : FName(name), FValue(value), FParent(parent)
{
    TXMLNode* root = this;
    while (root->FParent)
        root = root->FParent;
    root->FIdCounter += 1;
    FId = root->FIdCounter;
}

TXMLNode::~TXMLNode()
{
    NotifyRemove(this);
    if (FParent) {
        const qsizetype i = FParent->FNodes.lastIndexOf(this);
        if (i >= 0)
            FParent->FNodes.removeAt(i);
    }
    ClearNodes();
    ClearAttributes();
}

QByteArray TXMLNode::Name() const
{
    return FName.endsWith('/') ? FName.chopped(1) : FName;
}

void TXMLNode::SetName(const QByteArray& name)
{
    QByteArray n = name;
    if (n.endsWith('/'))
        n[n.size() - 1] = ' ';
    FName = TrimBlanks8(n).toByteArray();
    FNameList.clear();
}

bool TXMLNode::Modify() const
{
    if (FModify)
        return true;
    for (const TXMLNode* n : FNodes)
        if (n->Modify())
            return true;
    return false;
}

void TXMLNode::SetModify(bool value)
{
    FModify = value;
    if (!value)
        for (TXMLNode* n : std::as_const(FNodes))
            n->SetModify(false);
}

TXMLNode* TXMLNode::AddNode(const QByteArray& name, const TXMLValue& value)
{
    auto* child = new TXMLNode(name, this, value);
    FNodes.append(child);
    NotifyInsert(child);
    Changed();
    return child;
}

TXMLNode* TXMLNode::AddNodeEx(const QByteArray& tagText, const TXMLValue& value)
{
    return AddNodeFromTag(tagText, value);
}

TXMLNode* TXMLNode::AddNodeFromTag(QByteArrayView tagText, const TXMLValue& value)
{
    // Siblings of a document mostly repeat their attribute names and many of
    // their values ("1", "0", ""): those share the sibling's bytes, which
    // saves most allocations of a large file.
    const TXMLNode* previous = FNodes.isEmpty() ? nullptr : FNodes.last();
    const auto shared = [](QByteArrayView text, const QByteArray* candidate) {
        return candidate && QByteArrayView(*candidate) == text ? *candidate : text.toByteArray();
    };

    qsizetype a = tagText.indexOf(' ');
    auto* child = new TXMLNode(QByteArray(), this, value);
    FNodes.append(child);
    if (a < 0) {
        child->FName = tagText.toByteArray();
    } else {
        const QByteArrayView name = TrimBlanks8(tagText.first(a));
        if (previous && previous->FName == name && !name.endsWith('/'))
            child->FName = previous->FName;
        else
            child->SetName(name.toByteArray());
        if (previous)
            child->ReserveAttributes(previous->FAttributes.size());
        while (a < tagText.size()) {
            const qsizetype eq = tagText.indexOf('=', a);
            if (eq < 0)
                break;
            const qsizetype q1 = tagText.indexOf('"', eq);
            if (q1 < 0)
                break;
            const qsizetype q2 = tagText.indexOf('"', q1 + 1);
            if (q2 < 0)
                break;
            const qsizetype k = child->FAttributes.size();
            const TXMLAttribute* same = previous && k < previous->FAttributes.size()
                                            ? previous->FAttributes.at(k)
                                            : nullptr;
            const QByteArrayView rawValue = tagText.sliced(q1 + 1, q2 - q1 - 1);
            const QByteArray* sameValue =
                same && same->Value().IsText8() ? same->Value().Text8() : nullptr;
            child->AddAttribute(
                shared(TrimBlanks8(tagText.sliced(a, eq - a)), same ? &same->Name() : nullptr),
                rawValue.contains('&') ? UnescapeAttrValue(rawValue) : shared(rawValue, sameValue));
            a = q2 + 1;
        }
    }
    NotifyInsert(child);
    Changed();
    return child;
}

void TXMLNode::ReserveAttributes(qsizetype count)
{
    FAttributes.reserve(count);
    const qsizetype more = count - FAttributes.size() - FAttrRoom;
    if (more > 0 && FAttrRoom == 0) {
        FAttrBlocks.push_back(std::make_unique<std::byte[]>(more * sizeof(TXMLAttribute)));
        FAttrNext = FAttrBlocks.back().get();
        FAttrRoom = more;
    }
}

TXMLAttribute* TXMLNode::AddAttribute(const QByteArray& name, const TXMLValue& value)
{
    if (FAttrRoom == 0)
        ReserveAttributes(qMax<qsizetype>(4, 2 * FAttributes.size()));
    auto* attr = new (FAttrNext) TXMLAttribute(this, name, value);
    FAttrNext += sizeof(TXMLAttribute);
    --FAttrRoom;
    FAttributes.append(attr);
    return attr;
}

void TXMLNode::ClearNodes()
{
    while (!FNodes.isEmpty())
        delete FNodes.last(); // leaves FNodes itself
    FIdCounter = 0;
}

void TXMLNode::ClearAttributes()
{
    for (TXMLAttribute* a : std::as_const(FAttributes))
        a->~TXMLAttribute();
    FAttributes.clear();
    FAttrBlocks.clear();
    FAttrNext = nullptr;
    FAttrRoom = 0;
}

TXMLAttribute* TXMLNode::FindAttrItem(const QByteArray& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TXMLAttribute* a : FAttributes)
        if (SameText8(a->Name(), name))
            return a;
    return nullptr;
}

TXMLValue TXMLNode::AttrValue(const QByteArray& name) const
{
    const TXMLAttribute* a = FindAttrItem(name);
    return a ? a->Value() : TXMLValue();
}

void TXMLNode::SetAttrValue(const QByteArray& name, const TXMLValue& value)
{
    if (TXMLAttribute* a = FindAttrItem(name))
        a->SetValue(value);
    else
        AddAttribute(name, value);
}

TXMLNode* TXMLNode::findNamedNode(const QByteArray& name) const
{
    for (TXMLNode* n : FNodes) {
        if (n->Name() == name)
            return n;
        if (TXMLNode* found = n->findNamedNode(name))
            return found;
    }
    return nullptr;
}

QByteArray TXMLNode::document(int level) const
{
    QByteArray out;
    AppendDocument(out, level);
    return out;
}

void TXMLNode::AppendDocument(QByteArray& out, int level) const
{
    const QByteArrayView name =
        FName.endsWith('/') ? QByteArrayView(FName).chopped(1) : QByteArrayView(FName);
    out.append(2 * level, ' ');
    out += '<';
    out += name;
    for (const TXMLAttribute* a : FAttributes) {
        out += ' ';
        out += a->Name();
        out += "=\"";
        const QByteArray value = a->Value().ToText8Strict();
        if (value.contains('&') || value.contains('"') || value.contains('<') ||
            value.contains('>'))
            out += EscapeAttrValue(value);
        else
            out += value;
        out += '"';
    }
    const QByteArray text = FValue.ToText8();
    if (FNodes.isEmpty() && text.isEmpty()) {
        out += " />\r\n";
        return;
    }
    out += ">\r\n";
    if (!text.isEmpty()) {
        out.append(2 * level + 2, ' ');
        if (FValueType == xvtCDATA) {
            out += "<![CDATA[";
            out += UnescapeCDATA(text);
            out += "]]>";
        } else {
            out += text;
        }
        out += kCrLf;
    }
    for (const TXMLNode* n : FNodes)
        n->AppendDocument(out, level + 1);
    out.append(2 * level, ' ');
    out += "</";
    out += name;
    out += ">\r\n";
}

int TXMLNode::NodeCount() const
{
    int count = 1;
    for (const TXMLNode* n : FNodes)
        count += n->NodeCount();
    return count;
}

TXMLNode* TXMLNode::NodeTree()
{
    TXMLNode* n = this;
    while (n->FParent)
        n = n->FParent;
    return n;
}

double TXMLNode::IdParent() const
{
    return FParent ? FParent->FId : FId;
}

int TXMLNode::NamedCount()
{
    FNameList.clear();
    QByteArrayList pieces;
    for (const QByteArray& p : FName.split('='))
        if (!TrimBlanks8(p).isEmpty())
            pieces.append(p);
    if (pieces.size() >= 2) {
        QByteArray key = TrimBlanks8(pieces.first()).toByteArray();
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            QByteArray piece = TrimBlanks8(pieces.at(i)).toByteArray();
            char delim = ' ';
            if (piece.startsWith('"')) {
                piece.remove(0, 1);
                delim = '"';
            }
            const QByteArray value = TrimBlanks8(DelimitedWord(piece, 1, delim)).toByteArray();
            if (!key.isEmpty())
                FNameList.append(key + '=' + value);
            key = TrimBlanks8(DelimitedWord(piece, 2, delim)).toByteArray();
        }
    }
    return static_cast<int>(FNameList.size());
}

void TXMLNode::NotifyInsert(TXMLNode* node)
{
    if (OnInsert)
        OnInsert(node);
    if (FParent)
        FParent->NotifyInsert(node);
}

void TXMLNode::NotifyRemove(TXMLNode* node)
{
    if (OnRemove)
        OnRemove(node);
    if (FParent) {
        FParent->NotifyRemove(node);
        if (node == this)
            FParent->Changed();
    }
}

void TXMLNode::NotifyChange(TXMLNode* node)
{
    if (OnChange)
        OnChange(node);
    if (FParent)
        FParent->NotifyChange(node);
}

void TXMLNode::Changed()
{
    FModify = true;
    NotifyChange(this);
}

// ---- TXMLTree

TXMLTree::TXMLTree(const QByteArray& name, TXMLNode* parent, const TXMLValue& value)
    : TXMLNode(name, parent, value)
{
}

QByteArray TXMLTree::Text() const
{
    QByteArray out;
    for (const TXMLNode* n : Nodes())
        n->AppendDocument(out, 0);
    return out;
}

void TXMLTree::SetText(const QByteArray& text)
{
    ClearNodes();
    ClearAttributes();
    Lines = {NormalizeLineBreaks(RemoveDeclaration(text))};
    TokenizeXML();
    ParseXML();
}

void TXMLTree::TokenizeXML()
{
    const QByteArray s = Lines.size() == 1 ? Lines.first() : Lines.join(kCrLf) + kCrLf;
    QByteArrayList tokens;
    const auto addText = [&tokens](QByteArrayView text) {
        QByteArray token = PrefixedNormalized("TX:", text);
        if (!token.isEmpty())
            tokens.append(std::move(token));
    };
    const qsizetype n = s.size();
    qsizetype p = 0;
    while (p < n) {
        const qsizetype lt = s.indexOf('<', p);
        if (lt < 0) {
            addText(QByteArrayView(s).sliced(p));
            break;
        }
        addText(QByteArrayView(s).sliced(p, lt - p));
        if (StartsWithNoCase(s, lt, "<![CDATA[")) {
            const qsizetype end = s.indexOf("]]>", lt);
            if (end < 0)
                throw EXMLParseError("Unterminated CDATA section");
            tokens.append("CD:" + EscapeCDATA(QByteArrayView(s).sliced(lt + 9, end - lt - 9)));
            p = end + 3;
            continue;
        }
        const qsizetype gt = s.indexOf('>', lt);
        if (gt < 0) {
            p = lt + 1; // a lone "<": what follows is text
            continue;
        }
        // Blanks around the tag text are no part of it: "< /a>" closes and
        // "<a/ >" is empty, so that no name read here begins with "/".
        const QByteArrayView markup = TrimBlanks8(QByteArrayView(s).sliced(lt + 1, gt - lt - 1));
        p = gt + 1;
        // A tag whose text is blank keeps its kind, so that the parser sees it.
        const auto tag = [](QByteArrayView kind, QByteArrayView text) {
            QByteArray token = PrefixedNormalized(kind, text);
            return token.isEmpty() ? kind.toByteArray() : token;
        };
        if (markup.startsWith('/'))
            tokens.append(tag("CT:", markup.sliced(1)));
        else if (markup.endsWith('/'))
            tokens.append(tag("ET:", markup));
        else
            tokens.append(tag("OT:", markup));
    }
    Lines = std::move(tokens);
}

namespace {

// "<\x01![CDATA[x>" is a tag, but written back it would open a CDATA section.
void CheckTagName(const TXMLNode* node)
{
    if (StartsWithNoCase(node->StoredName(), 0, "![CDATA["))
        throw EXMLParseError("Malformed CDATA section");
}

} // namespace

void TXMLTree::ParseXML()
{
    ClearNodes();
    ClearAttributes();
    SetName("root");
    FOpenElements = 0;
    if (Lines.isEmpty())
        throw EXMLParseError("The XML text holds no element");
    TXMLNode* current = this;
    int depth = 0;
    const TXMLValue emptyText{QByteArray("")};
    for (const QByteArray& token : std::as_const(Lines)) {
        if (!current)
            throw EXMLParseError("Closing tag without an open element");
        const QByteArrayView kind = QByteArrayView(token).first(qMin<qsizetype>(3, token.size()));
        const QByteArrayView body = QByteArrayView(token).sliced(kind.size());
        if (kind == "OT:") {
            if (body.isEmpty())
                throw EXMLParseError("Empty tag \"<>\"");
            if (++depth > MaxDepth)
                throw EXMLParseError("XML elements nested too deeply");
            current = current->AddNodeFromTag(body, emptyText);
            // "< / x>": an element without a name would be written as "<>".
            if (current->StoredName().isEmpty())
                throw EXMLParseError("Opening tag without a name");
            // "<x/// y>" keeps the name "x/", written "<x/>"; "<x/\0/\x01/ y>"
            // keeps "x/\0", written "<x/\0>", whose last byte is trimmed when
            // read. Read back, either is an empty element and what it holds
            // would move to its parent.
            if (current->Attributes().isEmpty()) {
                const QByteArray name = current->Name();
                const QByteArrayView written = TrimBlanks8(name);
                if (written.isEmpty() || written.endsWith('/'))
                    throw EXMLParseError("Malformed tag name");
            }
            CheckTagName(current);
        } else if (kind == "CT:") {
            current = current == this ? nullptr : current->parentNode();
            --depth;
        } else if (kind == "ET:") {
            CheckTagName(current->AddNodeFromTag(body, emptyText));
        } else if (kind == "TX:") {
            current->SetValue(body.toByteArray());
            current->SetValueType(xvtString);
        } else if (kind == "CD:") {
            current->SetValue(body.toByteArray());
            current->SetValueType(xvtCDATA);
        }
    }
    FOpenElements = current ? depth : 0;
}

void TXMLTree::SaveToFile(const QString& fileName) const
{
    QByteArray data = XMLDeclaration;
    data += kCrLf;
    data += NormalizeLineBreaks(Text());
    const QString reason = WriteFileSafely(fileName, data);
    if (!reason.isEmpty())
        throw EFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason).toStdString());
}

// ---- module operations

bool LoadXMLText(const QByteArray& text, TXMLTree* tree)
{
    tree->ClearNodes();
    tree->FOpenElements = 0;
    if (!text.isEmpty())
        tree->SetText(text);
    return true;
}

bool LoadXMLData(const QByteArray& data, TXMLTree* tree)
{
    QByteArray text;
    const auto decode = [&data](QStringConverter::Encoding e, qsizetype bom) {
        QStringDecoder d(e, QStringDecoder::Flag::Stateless);
        const QString text = d.decode(QByteArrayView(data).sliced(bom));
        return UnicodeToCp1251(text);
    };
    if (data.startsWith("\xEF\xBB\xBF"))
        text = decode(QStringConverter::Utf8, 3);
    else if (data.startsWith("\xFF\xFE"))
        text = decode(QStringConverter::Utf16LE, 2);
    else if (data.startsWith("\xFE\xFF"))
        text = decode(QStringConverter::Utf16BE, 2);
    else
        text = data;
    text = RemoveDeclaration(NormalizeLineBreaks(text));
    return LoadXMLText(text, tree); // empty: only clears the tree
}

bool LoadXMLFile(const QString& fileName, TXMLTree* tree)
{
    QFile file(fileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(fileName, file.errorString())
                             .toStdString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2")
                             .arg(fileName, file.errorString())
                             .toStdString());
    return LoadXMLData(data, tree);
}

} // namespace kelvor
