#pragma once
// Floating-point numbers as text in XML values: the general format with up to
// 15 significant digits and the decimal separator of the user's locale
// (32874, 42285,5807231597 in a Russian locale).
#include <QByteArray>

namespace kelvor {

QByteArray FloatToText(double value);

// Reads what FloatToText writes under any locale: either "." or "," is the
// decimal separator, so a file survives a change of locale. Blanks around the
// number are allowed. False for anything else, and for infinities and NaN.
bool TextToFloat(QByteArrayView text, double& value);

} // namespace kelvor
