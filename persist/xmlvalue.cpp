#include "xmlvalue.h"

#include "errors.h"
#include "floattext.h"
#include "base/cp1251.h"

namespace kelvor {

QByteArray TXMLValue::ToText8() const
{
    struct TVisit {
        QByteArray operator()(std::monostate) const { return QByteArray(); }
        QByteArray operator()(const QByteArray& s) const { return s; }
        QByteArray operator()(const QString& s) const { return UnicodeToCp1251(s); }
        QByteArray operator()(qint64 v) const { return QByteArray::number(v); }
        QByteArray operator()(double v) const { return FloatToText(v); }
    };
    return std::visit(TVisit{}, FValue);
}

QByteArray TXMLValue::ToText8Strict() const
{
    if (IsNull())
        throw EConvertError("Invalid variant type conversion");
    return ToText8();
}

QString TXMLValue::ToString() const
{
    if (const QString* s = std::get_if<QString>(&FValue))
        return *s;
    return Cp1251ToUnicode(ToText8());
}

bool operator==(const TXMLValue& a, const TXMLValue& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    if (a.FValue.index() == b.FValue.index())
        return a.FValue == b.FValue;
    return a.ToText8() == b.ToText8();
}

} // namespace kelvor
