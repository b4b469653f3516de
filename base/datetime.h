#pragma once
// Date-time values as stored in procedure files: days since 30 December 1899,
// the time of day as the fraction, in a double.
#include <QDate>
#include <QDateTime>

namespace kelvor {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

// Local date-time <-> day count. Millisecond resolution.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime value);
TDateTime DateFromQt(const QDate& d);
QDate DateToQt(TDateTime value);

} // namespace kelvor
