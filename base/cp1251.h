#pragma once
// The program's one 8-bit code page (Windows-1251): procedure file texts of
// the short string types, device text lines, the directory and language files.
// Table-driven, so it works the same with or without ICU; every byte value
// maps to one character and back (0x98, unused in the code page, passes through
// as U+0098), and characters outside the code page encode as '?'.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kelvor {

QString Cp1251ToUnicode(QByteArrayView bytes);
QByteArray UnicodeToCp1251(QStringView text);
// Whether every character of text has a byte in the code page.
bool IsCp1251Encodable(QStringView text);

} // namespace kelvor
