#pragma once
// The tables Kelvor hands to other tools: the samples of a procedure's
// seances and a table of text as the window shows it (the results grid).
#include <QList>
#include <QLocale>
#include <QStringList>

namespace kelvor {

class TCsvWriter;
class TZazoProcedure;

// The samples of one seance (ASeance from 0) or, with ASeance < 0, of all
// seances with the seance number (from 1) in a first column "seance". Columns:
// time (s since the seance's first sample, 3 decimals), W (g), X and Y
// (1/1000 mm), a header row first.
void WriteSamplesCsv(TCsvWriter& AWriter, const TZazoProcedure& AProc, int ASeance);

// A table of shown text, row by row, the first row its header. A cell below
// the header that reads as a number in the locale it was shown in (grouping
// allowed) is written as that number with the decimals it was shown with, in
// the writer's dialect; every other cell as text.
void WriteShownTableCsv(TCsvWriter& AWriter, const QList<QStringList>& ARows,
                        const QLocale& AShownIn = QLocale());

} // namespace kelvor
