#pragma once
// The value of an XML element or attribute: null, 8-bit text, wide text, an
// integer or a floating-point number.
#include <QByteArray>
#include <QString>

#include <variant>

namespace kelvor {

class TXMLValue {
public:
    TXMLValue() = default;
    TXMLValue(const QByteArray& text) : FValue(text) {}
    TXMLValue(const char* text) : FValue(QByteArray(text)) {}
    TXMLValue(const QString& text) : FValue(text) {}
    TXMLValue(int value) : FValue(qint64(value)) {}
    TXMLValue(qint64 value) : FValue(value) {}
    TXMLValue(double value) : FValue(value) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(FValue); }
    bool IsText8() const { return std::holds_alternative<QByteArray>(FValue); }
    // The 8-bit text, or null when the value is of another kind.
    const QByteArray* Text8() const { return std::get_if<QByteArray>(&FValue); }

    // The value as 8-bit text: 8-bit text unchanged, wide text in
    // Windows-1251, integers in decimal, floating-point numbers as FloatToText.
    // Null gives empty text.
    QByteArray ToText8() const;
    // The same, but null cannot be converted: throws EConvertError.
    QByteArray ToText8Strict() const;
    // The 8-bit text read as Windows-1251.
    QString ToString() const;

    // Values of one kind compare by value, of different kinds by their text;
    // null equals only null.
    friend bool operator==(const TXMLValue& a, const TXMLValue& b);

private:
    std::variant<std::monostate, QByteArray, QString, qint64, double> FValue;
};

} // namespace kelvor
