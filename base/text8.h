#pragma once
// 8-bit text that holds UTF-8: the directory's notes and names and the
// language file's values.
#include <QByteArray>
#include <QString>

namespace kelvor {

// UTF-8 bytes as text. Bytes that are not valid UTF-8 were written by hand in
// the 8-bit code page, so they are read as Windows-1251 rather than lost.
QString Utf8OrCp1251ToUnicode(QByteArrayView bytes);

} // namespace kelvor
