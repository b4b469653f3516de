#pragma once
#include <QString>

namespace kelvor {

// The lenient conversion of every numeric edit field: only "-" and the digits
// count, so " 270 mm" gives 270 and "1a2b3" 123; text without a number gives
// 0. When the kept characters do not form a 32-bit number ("12-3", "--5", too
// large) the trimmed text is shown in a plain message box and 0 is returned.
int TextToInt(const QString& text);

} // namespace kelvor
