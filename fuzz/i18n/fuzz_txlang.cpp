// Language files of any bytes: loading never crashes and every entry that was
// read is found by its name.
#include "i18n/txlang.h"

#include <cstdint>
#include <cstdlib>

using namespace kelvor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TxLang lang;
    lang.AddSection(QStringLiteral("Kept"));
    if (!lang.LoadFromData(bytes))
        std::abort();
    if (lang.IndexOfSection(QStringLiteral("Kept")) != 0)
        std::abort();
    for (int i = 0; i < lang.Count(); ++i) {
        const PxLangItem item = lang.GetItem(i);
        if (lang.IndexOf(item->FName) != i || item->FValues.size() > lang.SectionCount())
            std::abort();
        lang.GetValue(item->FName, QStringLiteral("English"), QStringLiteral("x"));
        lang.GetValue(item->FName, QString());
    }
    // The same bytes for one section only.
    lang.LoadFromData(bytes, QStringLiteral("Russian"));
    return 0;
}
