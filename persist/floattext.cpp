#include "floattext.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace kelvor {

QByteArray FloatToText(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("INF") : QByteArrayLiteral("-INF");
    if (value == 0)
        return QByteArrayLiteral("0");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QByteArray text(buf, res.ptr - buf);
    // The exponent as "E5" and "E-5", without a plus sign or leading zeros.
    const qsizetype e = text.indexOf('e');
    if (e >= 0) {
        QByteArray exp = text.mid(e + 1);
        const bool negative = exp.startsWith('-');
        if (exp.startsWith('-') || exp.startsWith('+'))
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith('0'))
            exp.remove(0, 1);
        text = text.left(e) + 'E' + (negative ? "-" : "") + exp;
    }
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80 && point != QLatin1String("."))
        text.replace('.', static_cast<char>(point.at(0).unicode()));
    return text;
}

bool TextToFloat(QByteArrayView text, double& value)
{
    qsizetype b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    QByteArray s = text.sliced(b, e - b).toByteArray();
    if (s.startsWith('+'))
        s.remove(0, 1);
    if (s.isEmpty() || s.startsWith('+'))
        return false;
    // One decimal separator, either one.
    if (s.count('.') + s.count(',') > 1)
        return false;
    s.replace(',', '.');
    for (char c : s) {
        const bool ok =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+';
        if (!ok)
            return false; // no "inf", "nan", hexadecimal
    }
    double v = 0;
    const auto res = std::from_chars(s.constData(), s.constData() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.constData() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace kelvor
