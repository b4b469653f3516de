// The XML subset on any bytes: reading never crashes, and what is written
// reads back to the same text.
#include "persist/errors.h"
#include "persist/xmltree.h"

#include <cstdint>
#include <cstdlib>

using namespace kelvor;

namespace {

// Written text read again and written once more.
QByteArray Rewritten(const QByteArray& text)
{
    TXMLTree tree;
    try {
        LoadXMLText(text, &tree);
    } catch (const EPersistError&) {
        std::abort(); // what was written must read
    }
    if (tree.OpenElements() != 0)
        std::abort();
    return tree.Text();
}

// Bytes below the blank other than line breaks and tabs.
bool HasControlBytes(const QByteArray& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return true;
    return false;
}

// Checks every node; true when a name changes once it is written with a
// blank before "/>" and read again: one that still ends in "/" (only one is
// dropped when it is read) or in a control byte (trimmed when read before a
// blank).
bool Walk(TXMLNode* node)
{
    node->NamedCount();
    for (TXMLAttribute* a : node->Attributes())
        if (node->FindAttrItem(a->Name()) == nullptr && !a->Name().isEmpty())
            std::abort(); // every attribute is found by its name
    const QByteArray name = node->Name();
    bool settles = !name.isEmpty() && (name.endsWith('/') || HasControlBytes(name.right(1)));
    for (TXMLNode* child : node->Nodes())
        settles = Walk(child) || settles;
    return settles;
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
    const bool settles = Walk(&tree);
    if (tree.NodeCount() < 1 || tree.findNamedNode("root") == &tree)
        std::abort();
    const QByteArray text = tree.Text();
    // A "<?xml" in the text removes everything up to the first "?>" when it
    // is read, which may be inside an element written here: no round trip.
    if (text.isEmpty() || text.contains("<?xml"))
        return 0;
    // What is written reads back to the same text; names of the kinds above
    // settle after one round.
    const QByteArray second = Rewritten(text);
    if (second != text && !settles)
        std::abort();
    if (Rewritten(second) != second)
        std::abort();
    return 0;
}
