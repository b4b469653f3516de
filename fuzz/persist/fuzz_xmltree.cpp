// The XML subset on any bytes: reading never crashes, and what is written
// reads back to the same text.
#include "persist/errors.h"
#include "persist/xmltree.h"

#include <cstdint>
#include <cstdlib>

using namespace kelvor;

namespace {

// Bytes below the blank other than line breaks and tabs.
bool HasControlBytes(const QByteArray& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return true;
    return false;
}

// Checks every node; true when a name changes once it is written with a
// blank before "/>" and read again: one that still ends in "/" (reading drops
// one, writing before a blank another) or in a control byte (trimmed when
// read before a blank).
bool Walk(TXMLNode* node)
{
    node->NamedCount();
    for (TXMLAttribute* a : node->Attributes())
        if (node->FindAttrItem(a->Name()) == nullptr && !a->Name().isEmpty())
            std::abort(); // every attribute is found by its name
    const QByteArray name = node->Name();
    bool changes = !name.isEmpty() && (name.endsWith('/') || HasControlBytes(name.right(1)));
    for (TXMLNode* child : node->Nodes())
        changes = Walk(child) || changes;
    return changes;
}

// Written text read again and written once more; changes tells whether a
// name in it changes when it is written again.
QByteArray Rewritten(const QByteArray& text, bool* changes)
{
    TXMLTree tree;
    try {
        LoadXMLText(text, &tree);
    } catch (const EPersistError&) {
        std::abort(); // what was written must read
    }
    if (tree.OpenElements() != 0)
        std::abort();
    *changes = Walk(&tree);
    return tree.Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TXMLTree tree;
    try {
        LoadXMLData(bytes, &tree);
    } catch (const EPersistError&) {
        return 0;
    }
    const bool changes = Walk(&tree);
    if (tree.NodeCount() < 1 || tree.findNamedNode("root") == &tree)
        std::abort();
    const QByteArray text = tree.Text();
    // A "<?xml" in the text removes everything up to the first "?>" when it
    // is read, which may be inside an element written here: no round trip.
    if (text.isEmpty() || text.contains("<?xml"))
        return 0;
    // What is written reads back to the same text, but for names of the
    // kinds above, which change each time (one "/" less, say).
    bool changesAgain = false;
    const QByteArray second = Rewritten(text, &changesAgain);
    if (second != text && !changes)
        std::abort();
    bool unused = false;
    if (Rewritten(second, &unused) != second && !changesAgain)
        std::abort();
    return 0;
}
