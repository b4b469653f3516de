#include "texttoint.h"

#include "prompt.h"

#include <limits>

namespace kelvor {

namespace {

// Signed decimal 32-bit number: an optional minus and at least one digit.
bool ParseInt32(const QString& s, int& value)
{
    qsizetype i = 0;
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        i = 1;
    if (i >= s.size())
        return false;
    qint64 v = 0;
    const qint64 limit =
        negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

} // namespace

int TextToInt(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString kept;
    kept.reserve(trimmed.size());
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u == '-' || (u >= '0' && u <= '9'))
            kept += c;
    }
    if (kept.isEmpty() || kept == QLatin1String("-"))
        return 0;
    int value = 0;
    if (ParseInt32(kept, value))
        return value;
    ShowMessage(trimmed);
    return 0;
}

} // namespace kelvor
