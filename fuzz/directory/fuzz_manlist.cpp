// Loading a directory file of any bytes never crashes, and a directory that
// loaded saves and loads again to the same file.
#include "app/prompt.h"
#include "directory/manlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace kelvor;

namespace {

QByteArray Read(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static TPromptLog prompts; // numbers that are no numbers: answered silently
    prompts.Entries.clear();
    const QString file = dir.filePath(QStringLiteral("people.xml"));
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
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
    QFile::remove(second);
    if (!list->SaveToFile(first))
        std::abort();
    auto again = TBaseItem::Make<TManList>();
    if (!again->LoadFromFile(first) || again->Count() != list->Count() ||
        !again->SaveToFile(second) || Read(first) != Read(second))
        std::abort();
    // Adding into a loaded directory.
    list->Add(QStringLiteral("Новый"), false, 30000.5);
    return 0;
}
