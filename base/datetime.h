#pragma once
// Date-time values as stored in procedure files: days since 30 December 1899,
// the time of day as the fraction, in a double.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kelvor {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

// Local date-time <-> day count. Millisecond resolution.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime value);
TDateTime DateFromQt(const QDate& d);
QDate DateToQt(TDateTime value);

// Every date the program shows, in a field or a label, in one form: the
// locale's short date format with a four-digit year (a birthday needs the
// century). Without a locale of its own (C, POSIX) the program is Russian.
QLocale DisplayLocale();
QString ShortDateFormat();
QString DateText(const QDate& d);

} // namespace kelvor
