#include "devline.h"

#include "base/cp1251.h"

#include <QVarLengthArray>
#include <cmath>

namespace kelvor {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

inline void AppendHex2(QByteArray& out, std::uint8_t b)
{
    out.append(kHex[b >> 4]);
    out.append(kHex[b & 15]);
}

// Upper-case hex digits only: the platform writes its values that way.
inline bool IsFieldDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Decodes the dump of a line into out; the characters of the groups.
template <typename Out> void DecodeDump(const char* line, qsizetype size, Out& out)
{
    static constexpr char kMarker[] = "] R ";
    qsizetype start = -1;
    for (qsizetype i = 0; i + 4 <= size; ++i) {
        if (line[i] == kMarker[0] && line[i + 1] == kMarker[1] && line[i + 2] == kMarker[2] &&
            line[i + 3] == kMarker[3]) {
            start = i + 4;
            break;
        }
    }
    if (start < 0)
        return;
    const char* s = line + start;
    const qsizetype n = size - start;
    if (n <= 0)
        return;
    const qsizetype last = n - 1;
    qsizetype p = 0;
    while (p < n) {
        while (p < last && static_cast<unsigned char>(s[p]) <= 32)
            ++p;
        const qsizetype tokLen = p + 1 < n ? 2 : 1;
        const char* tok = s + p;
        while (p<last&& static_cast<unsigned char>(s[p])> 32)
            ++p;
        // Value of the token's leading hex digits.
        unsigned v = 0;
        for (qsizetype k = 0; k < tokLen; ++k) {
            const int d = HexDigit(tok[k]);
            if (d < 0)
                break;
            v = v * 16 + static_cast<unsigned>(d);
        }
        const std::uint8_t b = static_cast<std::uint8_t>(v & 0xFF);
        if (b >= 32)
            out.push_back(static_cast<char>(b));
        if (p >= last)
            break;
    }
}

struct TField {
    std::uint32_t value = 0;
    int significant = 0; // significant digits taken (leading zeros do not count)
    bool present = false;
    void Take(char c)
    {
        present = true;
        const int d = HexDigit(c);
        if (significant == 0 && d == 0)
            return;
        if (significant >= 8)
            return;
        value = value * 16 + static_cast<std::uint32_t>(d);
        ++significant;
    }
};

bool ParseFields(const char* text, qsizetype size, TField (&f)[3])
{
    int current = -1;
    for (qsizetype i = 0; i + 1 < size; ++i) {
        const char c = text[i];
        if (text[i + 1] == ':') {
            if (c == 'W')
                current = 0;
            else if (c == 'X')
                current = 1;
            else if (c == 'Y')
                current = 2;
        }
        if (current >= 0 && IsFieldDigit(c))
            f[current].Take(c);
    }
    return f[2].present && (f[0].present || f[1].present);
}

// value / 1000 rounded half away from zero, as a whole number.
QString FormatThousandths(qint32 v)
{
    const double r = std::round(v / 1000.0);
    return QString::number(static_cast<qint64>(r == 0 ? 0 : r));
}

} // namespace

QByteArray DeviceProductText(const QString& product, std::uint16_t vendorId,
                             std::uint16_t productId)
{
    if (!product.isEmpty())
        return UnicodeToCp1251(product);
    QByteArray out("Device VID=");
    out += QByteArray::number(vendorId, 16).toUpper().rightJustified(4, '0');
    out += " PID=";
    out += QByteArray::number(productId, 16).toUpper().rightJustified(4, '0');
    return out;
}

namespace {
// What the platform's product string contains, in any letter case.
constexpr char kPlatformMark[] = "RERUDERA";
} // namespace

bool IsPlatformProductText(const QByteArray& productText)
{
    return productText.toUpper().contains(kPlatformMark);
}

bool IsPlatformDeviceName(const QString& productText)
{
    return productText.toUpper().contains(QLatin1String(kPlatformMark));
}

QByteArray BuildDeviceLine(const QByteArray& productText, std::uint8_t reportId,
                           const std::uint8_t* data, int size)
{
    if (size < 0)
        size = 0;
    QByteArray line;
    line.reserve(productText.size() + 24 + 3 * size);
    line += productText;
    line += " -> Size [";
    line += QByteArray::number(size);
    line += "] R ";
    AppendHex2(line, reportId);
    line += "  ";
    for (int i = 0; i < size; ++i) {
        AppendHex2(line, data[i]);
        line += ' ';
    }
    return line;
}

QByteArray HexLineToText(const QByteArray& ALine)
{
    QByteArray out;
    struct TSink {
        QByteArray& a;
        void push_back(char c) { a.append(c); }
    } sink{out};
    DecodeDump(ALine.constData(), ALine.size(), sink);
    return out;
}

bool ParseZazoReading(const char* text, qsizetype size, qint32& W, qint32& X, qint32& Y)
{
    TField f[3];
    if (!ParseFields(text, size, f))
        return false;
    W = static_cast<qint32>(f[0].value);
    X = static_cast<qint32>(f[1].value);
    Y = static_cast<qint32>(f[2].value);
    return true;
}

void ParseZazoValues(const QByteArray& AText, qint32& W, qint32& X, qint32& Y, QString& ASummary)
{
    ASummary.clear();
    X = 0;
    Y = 0;
    if (!ParseZazoReading(AText.constData(), AText.size(), W, X, Y)) {
        X = 0;
        Y = 0;
        return;
    }
    ASummary = QStringLiteral("W: ") + FormatThousandths(W) + QStringLiteral("кг ") +
               QStringLiteral("X: ") + FormatThousandths(X) + QStringLiteral("мм ") +
               QStringLiteral("Y: ") + FormatThousandths(Y) + QStringLiteral("мм ");
}

bool DecodeDeviceLine(const QByteArray& ALine, qint32& W, qint32& X, qint32& Y)
{
    QVarLengthArray<char, 512> text;
    DecodeDump(ALine.constData(), ALine.size(), text);
    return ParseZazoReading(text.constData(), text.size(), W, X, Y);
}

} // namespace kelvor
