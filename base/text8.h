#pragma once
// 8-bit text that holds UTF-8: the directory's notes and names and the
// language file's values.
#include <QByteArray>
#include <QString>

namespace kelvor {

// UTF-8 bytes as text. Bytes that are not valid UTF-8 were written by hand in
// the 8-bit code page, so they are read as Windows-1251 rather than lost.
QString Utf8OrCp1251ToUnicode(QByteArrayView bytes);

// Whether a byte counts as a blank in 8-bit files: every control byte and
// the space.
inline bool IsBlank8(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// bytes without the blanks at either end.
inline QByteArrayView TrimBlanks8(QByteArrayView bytes)
{
    qsizetype b = 0, e = bytes.size();
    while (b < e && IsBlank8(bytes[b]))
        ++b;
    while (e > b && IsBlank8(bytes[e - 1]))
        --e;
    return bytes.sliced(b, e - b);
}

} // namespace kelvor
