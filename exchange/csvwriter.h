#pragma once
// CSV text in two dialects: one a spreadsheet opens in the operator's locale
// (UTF-8 with a byte-order mark, ";" between fields, the locale's decimal
// separator), and RFC 4180 with "." decimals for analysis tools. Fields with
// a separator, a quote or a line break are quoted as RFC 4180 prescribes.
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace kelvor {

struct TCsvDialect {
    QChar Separator = QLatin1Char(',');
    QChar Decimal = QLatin1Char('.');
    bool Bom = false;
    QString LineEnd = QStringLiteral("\r\n");
    QString DateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

    // For a spreadsheet in the locale: BOM, ";", the locale's decimal separator
    // and ISO date-times with a blank (what spreadsheets recognise as a date).
    static TCsvDialect Spreadsheet(const QLocale& ALocale = QLocale());
    // RFC 4180: ",", "." decimals, CRLF, no BOM, ISO 8601 date-times.
    static TCsvDialect Rfc4180();
};

// One field as it stands in a line: quoted when it holds the separator, a
// quote, a line break or leading/trailing blanks (which readers would trim).
QString CsvField(const QString& AText, const TCsvDialect& ADialect);

// Writes rows to a sink in pieces (a long recording is never held as text
// at once). Numbers carry no thousands grouping.
class TCsvWriter {
public:
    using TSink = std::function<void(const QByteArray&)>;
    TCsvWriter(TSink ASink, const TCsvDialect& ADialect);
    ~TCsvWriter();
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;

    const TCsvDialect& Dialect() const { return FDialect; }

    TCsvWriter& Text(const QString& AText);
    TCsvWriter& Integer(qint64 AValue);
    // Fixed decimals, or the shortest text that reads back as the same
    // double when ADecimals < 0. NaN and infinities are written empty.
    TCsvWriter& Number(double AValue, int ADecimals = -1);
    TCsvWriter& DateTime(const QDateTime& AValue);
    // Ends the line.
    void EndRow();
    // Hands what is buffered to the sink.
    void Flush();

private:
    void BeginField();

    TSink FSink;
    TCsvDialect FDialect;
    QString FBuffer;
    bool FFirstField = true;
};

} // namespace kelvor
