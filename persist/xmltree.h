#pragma once
// The program's own small XML reader and writer: a tree of elements, each
// with a name, one value, ordered attributes and ordered children. Only the
// subset the directory file needs is read and written:
//  - markup is "<" … ">", found by scanning for "<"; tags may span lines;
//  - attribute values stand between double quotes;
//  - an element keeps only its last text run; CDATA sections are kept with
//    their line breaks and tabs escaped as "\n " and "\t ";
//  - closing tags close by position, their names are not compared;
//  - comments, processing instructions and DOCTYPE are not part of it.
// Names and values are 8-bit text (Windows-1251 where text is converted);
// the tree never re-encodes, so UTF-8 bytes in a value pass through.
// In attribute values "&", "\"", "<" and ">" are written as "&amp;",
// "&quot;", "&lt;" and "&gt;" and those four are read back, so every value
// survives a save and a load.
#include "xmlvalue.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace kelvor {

class TXMLNode;

enum TXMLValueType { xvtString = 0, xvtCDATA = 1 };

class TXMLAttribute {
public:
    using TEvent = std::function<void(TXMLAttribute*)>;

    TXMLAttribute(TXMLNode* owner, const QByteArray& name, const TXMLValue& value);
    TXMLAttribute(const TXMLAttribute&) = delete;
    TXMLAttribute& operator=(const TXMLAttribute&) = delete;

    TXMLNode* Owner() const { return FOwner; }
    const QByteArray& Name() const { return FName; }
    void SetName(const QByteArray& name) { FName = name; }
    const TXMLValue& Value() const { return FValue; }
    // Replaces the value when it differs, then Changed.
    void SetValue(const TXMLValue& value);

    TEvent OnChange;

    // OnChange, then the owner's Changed.
    virtual void Changed();

protected:
    // The owner node frees its attributes (ClearAttributes).
    virtual ~TXMLAttribute();
    friend class TXMLNode;

private:
    TXMLNode* FOwner;
    QByteArray FName;
    TXMLValue FValue;
};

class TXMLNode {
public:
    using TEvent = std::function<void(TXMLNode*)>;

    // The name is stored as given; the node does not join the parent's
    // children (AddNode and AddNodeEx do that).
    TXMLNode(const QByteArray& name, TXMLNode* parent, const TXMLValue& value = TXMLValue());
    // Tells the owners, leaves the parent's children, frees its own.
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // The stored name without one trailing "/".
    QByteArray Name() const;
    // A trailing "/" becomes a blank, then the name is trimmed.
    void SetName(const QByteArray& name);
    const QByteArray& StoredName() const { return FName; }

    const TXMLValue& Value() const { return FValue; }
    void SetValue(const TXMLValue& value) { FValue = value; }
    TXMLValueType ValueType() const { return FValueType; }
    void SetValueType(TXMLValueType type) { FValueType = type; }

    const QList<TXMLNode*>& Nodes() const { return FNodes; }
    const QList<TXMLAttribute*>& Attributes() const { return FAttributes; }
    TXMLNode* parentNode() const { return FParent; }

    double Id() const { return FId; }
    qint32 Tag = 0;
    void* Data = nullptr;

    // This node's flag or any descendant's.
    bool Modify() const;
    // Sets this node's flag; false also clears the descendants'.
    void SetModify(bool value);

    TEvent OnInsert;
    TEvent OnRemove;
    TEvent OnChange;

    TXMLNode* AddNode(const QByteArray& name, const TXMLValue& value = TXMLValue());
    // A child built from the text of an opening or empty tag with its attributes.
    TXMLNode* AddNodeEx(const QByteArray& tagText, const TXMLValue& value = TXMLValue());
    TXMLAttribute* AddAttribute(const QByteArray& name, const TXMLValue& value);
    void ReserveAttributes(qsizetype count);
    void ClearNodes();
    void ClearAttributes();

    // The first attribute of that name, ignoring letter case.
    TXMLAttribute* FindAttrItem(const QByteArray& name) const;
    // The attribute's value, null when there is none.
    TXMLValue AttrValue(const QByteArray& name) const;
    // Sets the attribute's value, adding the attribute when there is none.
    void SetAttrValue(const QByteArray& name, const TXMLValue& value);

    // Depth-first, pre-order among the descendants; exact name.
    TXMLNode* findNamedNode(const QByteArray& name) const;
    // The text of this element and its subtree, indented two blanks per level.
    QByteArray document(int level) const;
    void AppendDocument(QByteArray& out, int level) const;

    int NodeCount() const;
    TXMLNode* NodeTree();
    double IdParent() const;

    // Rebuilds the key=value list from the stored name text; returns its length.
    int NamedCount();
    const QByteArrayList& NameList() const { return FNameList; }

    virtual void NotifyInsert(TXMLNode* node);
    // AddNodeEx on the text of a tag that the parser holds.
    TXMLNode* AddNodeFromTag(QByteArrayView tagText, const TXMLValue& value);

    virtual void NotifyRemove(TXMLNode* node);
    virtual void NotifyChange(TXMLNode* node);
    virtual void Changed();

protected:
    double FIdCounter = 0;

private:
    QByteArray FName;
    QByteArrayList FNameList;
    TXMLValue FValue;
    QList<TXMLNode*> FNodes;
    QList<TXMLAttribute*> FAttributes;
    // The attributes live in blocks of the node's own, mostly one: a large
    // document then frees a block per element rather than every attribute.
    std::vector<std::unique_ptr<std::byte[]>> FAttrBlocks;
    std::byte* FAttrNext = nullptr;
    qsizetype FAttrRoom = 0;
    TXMLNode* FParent;
    TXMLValueType FValueType = xvtString;
    double FId = 0;
    bool FModify = false;
};

// The root of a document.
class TXMLTree : public TXMLNode {
public:
    explicit TXMLTree(const QByteArray& name = QByteArrayLiteral("root"),
                      TXMLNode* parent = nullptr, const TXMLValue& value = TXMLValue());

    // Working buffer of parsing: after a parse, the tokens ("OT:", "CT:",
    // "ET:", "TX:", "CD:" and the body).
    QByteArrayList Lines;

    // The document of every top-level element (no declaration).
    QByteArray Text() const;
    // Parses text into the tree; throws EXMLParseError when it cannot.
    void SetText(const QByteArray& text);
    // Turns the text held in Lines into tokens.
    void TokenizeXML();
    // Builds the tree from the tokens held in Lines.
    void ParseXML();
    // Elements the last parse left open at the end of the text: a file cut
    // short. Elements close by position, so this is no parse error.
    int OpenElements() const { return FOpenElements; }
    // The declaration line and Text, each line ending in CR LF, written to a
    // new file that replaces the old one only when complete. Throws EFileError.
    void SaveToFile(const QString& fileName) const;

    // Deeper documents are refused: their tree could not be freed or written
    // without exhausting the stack.
    static constexpr int MaxDepth = 1000;

private:
    friend bool LoadXMLText(const QByteArray& text, TXMLTree* tree);
    int FOpenElements = 0;
};

inline constexpr char XMLDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Text operations of the subset, on 8-bit text.
QByteArray NormalizeSpaces(QByteArrayView text);
QByteArray EscapeCDATA(QByteArrayView text);
QByteArray UnescapeCDATA(QByteArrayView text);
QByteArray EscapeAttrValue(QByteArrayView text);
QByteArray UnescapeAttrValue(QByteArrayView text);
// Every line break (CR, LF, CR LF) as CR LF.
QByteArray NormalizeLineBreaks(const QByteArray& text);
// Everything from the start through the first "?>" when the text holds "<?xml".
QByteArray RemoveDeclaration(const QByteArray& text);

// Clears the tree's children and parses text when it is not empty. Parse
// errors are thrown.
bool LoadXMLText(const QByteArray& text, TXMLTree* tree);
// The contents of a file: a byte-order mark (UTF-8, UTF-16) selects that
// encoding and the text is converted to Windows-1251; without one the bytes
// are taken as they are. Empty content only clears the tree.
bool LoadXMLData(const QByteArray& data, TXMLTree* tree);
// False when the file does not exist; throws when it cannot be read or parsed.
bool LoadXMLFile(const QString& fileName, TXMLTree* tree);

} // namespace kelvor
