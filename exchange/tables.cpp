#include "exchange/tables.h"

#include "core/procedure.h"
#include "core/zazolist.h"
#include "exchange/csvwriter.h"

namespace kelvor {

namespace {

void WriteSeanceSamples(TCsvWriter& AWriter, const TZazoList& ASeance, int ANumber)
{
    ASeance.ForEachRun([&](const TZazoData* d, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (ANumber > 0)
                AWriter.Integer(ANumber);
            AWriter.Number(d[i].FS / 1000.0, 3)
                .Integer(d[i].FW)
                .Integer(d[i].FX)
                .Integer(d[i].FY)
                .EndRow();
        }
    });
}

// The decimals of a number as shown: digits after the decimal separator.
int ShownDecimals(const QString& AText, const QLocale& ALocale)
{
    const QString point = ALocale.decimalPoint();
    const qsizetype at = AText.lastIndexOf(point);
    if (at < 0)
        return 0;
    int n = 0;
    for (qsizetype i = at + point.size(); i < AText.size() && AText[i].isDigit(); ++i)
        ++n;
    return n;
}

} // namespace

void WriteSamplesCsv(TCsvWriter& AWriter, const TZazoProcedure& AProc, int ASeance)
{
    if (ASeance < 0)
        AWriter.Text(QStringLiteral("seance"));
    AWriter.Text(QStringLiteral("time"))
        .Text(QStringLiteral("W"))
        .Text(QStringLiteral("X"))
        .Text(QStringLiteral("Y"))
        .EndRow();
    if (ASeance >= 0) {
        if (ASeance < AProc.Count())
            WriteSeanceSamples(AWriter, *AProc.Items(ASeance), 0);
        return;
    }
    for (int i = 0; i < AProc.Count(); ++i)
        WriteSeanceSamples(AWriter, *AProc.Items(i), i + 1);
}

void WriteShownTableCsv(TCsvWriter& AWriter, const QList<QStringList>& ARows,
                        const QLocale& AShownIn)
{
    for (qsizetype r = 0; r < ARows.size(); ++r) {
        for (const QString& cell : ARows[r]) {
            bool ok = false;
            const double v = r > 0 ? AShownIn.toDouble(cell.trimmed(), &ok) : 0;
            if (ok)
                AWriter.Number(v, ShownDecimals(cell, AShownIn));
            else
                AWriter.Text(cell);
        }
        AWriter.EndRow();
    }
}

} // namespace kelvor
