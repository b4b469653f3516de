// Loading a directory file of any bytes never crashes, and a directory that
// loaded saves and loads again with the same people.
#include "base/prompt.h"
#include "directory/manlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace kelvor;

namespace {

// The same people in the same order. Names of items are not compared: a
// name read with blanks around it is made unique untrimmed, and trimmed the
// next time ("CreateUniqueName").
bool SamePeople(const TManList& a, const TManList& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TBaseItem* x = a.BaseItems(i);
        const TBaseItem* y = b.BaseItems(i);
        if (x->ClassType() != y->ClassType() || x->Text() != y->Text() || x->Note() != y->Note())
            return false;
        const TManItem* m = a.Items(i);
        const TManItem* n = b.Items(i);
        if (m && (m->IsDoctor() != n->IsDoctor() || m->FootLength() != n->FootLength() ||
                  m->Birthday() != n->Birthday()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static TPromptLog prompts; // numbers that are no numbers: answered silently
    prompts.Entries.clear();
    const QString file = dir.filePath(QStringLiteral("people.xml"));
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto list = TBaseItem::Make<TManList>();
    if (!list->LoadFromFile(file))
        return 0;
    for (int i = 0; i < list->Count(); ++i)
        if (TManItem* man = list->Items(i))
            list->IndexOf(man->Text(), man->IsDoctor(), man->Birthday());
    QFile::remove(first);
    if (!list->SaveToFile(first))
        std::abort();
    // Saved once, the birthdays have their 15 digits and the notes their line
    // breaks: from then on nothing changes.
    auto again = TBaseItem::Make<TManList>();
    if (!again->LoadFromFile(first) || !again->SaveToFile(first))
        std::abort();
    auto third = TBaseItem::Make<TManList>();
    if (!third->LoadFromFile(first) || !SamePeople(*again, *third))
        std::abort();
    // Adding into a loaded directory.
    list->Add(QStringLiteral("Новый"), false, 30000.5);
    return 0;
}
