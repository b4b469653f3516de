#include "exchange/csvwriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvor {

TCsvDialect TCsvDialect::Spreadsheet(const QLocale& ALocale)
{
    TCsvDialect d;
    d.Separator = QLatin1Char(';');
    const QString point = ALocale.decimalPoint();
    // A locale whose decimal separator is the field separator (none known)
    // would make every number two fields.
    d.Decimal = point.size() == 1 && point[0] != d.Separator ? point[0] : QLatin1Char(',');
    d.Bom = true;
    d.DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return d;
}

TCsvDialect TCsvDialect::Rfc4180()
{
    return TCsvDialect();
}

QString CsvField(const QString& AText, const TCsvDialect& ADialect)
{
    bool quote = !AText.isEmpty() && (AText.front().isSpace() || AText.back().isSpace());
    for (QChar c : AText) {
        if (c == ADialect.Separator || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return AText;
    QString r;
    r.reserve(AText.size() + 2);
    r += QLatin1Char('"');
    for (QChar c : AText) {
        if (c == QLatin1Char('"'))
            r += QLatin1Char('"');
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

TCsvWriter::TCsvWriter(TSink ASink, const TCsvDialect& ADialect)
    : FSink(std::move(ASink)), FDialect(ADialect)
{
    if (FDialect.Bom)
        FBuffer += QChar(0xFEFF);
}

TCsvWriter::~TCsvWriter()
{
    Flush();
}

void TCsvWriter::BeginField()
{
    if (!FFirstField)
        FBuffer += FDialect.Separator;
    FFirstField = false;
}

TCsvWriter& TCsvWriter::Text(const QString& AText)
{
    BeginField();
    FBuffer += CsvField(AText, FDialect);
    return *this;
}

TCsvWriter& TCsvWriter::Integer(qint64 AValue)
{
    BeginField();
    FBuffer += QString::number(AValue);
    return *this;
}

TCsvWriter& TCsvWriter::Number(double AValue, int ADecimals)
{
    BeginField();
    if (!std::isfinite(AValue))
        return *this;
    char buf[512];
    std::to_chars_result res;
    if (ADecimals < 0)
        res = std::to_chars(buf, buf + sizeof buf, AValue);
    else
        res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed,
                            std::min(ADecimals, 17));
    if (res.ec != std::errc())
        return *this;
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // "-0.000" is what a rounding to the shown decimals made of a tiny negative.
    if (text.startsWith(QLatin1Char('-')) && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('1') && c <= QLatin1Char('9');
        }))
        text.remove(0, 1);
    if (FDialect.Decimal != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), FDialect.Decimal);
    FBuffer += CsvField(text, FDialect);
    return *this;
}

TCsvWriter& TCsvWriter::DateTime(const QDateTime& AValue)
{
    BeginField();
    if (AValue.isValid())
        FBuffer += CsvField(AValue.toString(FDialect.DateTimeFormat), FDialect);
    return *this;
}

void TCsvWriter::EndRow()
{
    FBuffer += FDialect.LineEnd;
    FFirstField = true;
    if (FBuffer.size() >= 32768)
        Flush();
}

void TCsvWriter::Flush()
{
    if (FBuffer.isEmpty())
        return;
    if (FSink)
        FSink(FBuffer.toUtf8());
    FBuffer.clear();
}

} // namespace kelvor
