#include "datetime.h"

#include <QRegularExpression>

#include <cmath>

namespace kelvor {

namespace {
const QDate kEpoch(1899, 12, 30);
}

TDateTime DateFromQt(const QDate& d)
{
    if (!d.isValid())
        return 0;
    return static_cast<double>(kEpoch.daysTo(d));
}

TDateTime DateTimeFromQt(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const double days = DateFromQt(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? days + frac : days - frac;
}

QDate DateToQt(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    return kEpoch.addDays(static_cast<qint64>(std::trunc(value)));
}

QDateTime DateTimeToQt(TDateTime value)
{
    const QDate d = DateToQt(value);
    if (!d.isValid())
        return {};
    const double frac = std::fabs(value - std::trunc(value));
    qint64 ms = static_cast<qint64>(std::nearbyint(frac * MSecsPerDay));
    QDate day = d;
    if (ms >= static_cast<qint64>(MSecsPerDay)) {
        ms -= static_cast<qint64>(MSecsPerDay);
        day = day.addDays(1);
    }
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QLocale DisplayLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return locale;
}

QString ShortDateFormat()
{
    QString format = DisplayLocale().dateFormat(QLocale::ShortFormat);
    // "yy" alone (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString DateText(const QDate& d)
{
    return d.isValid() ? DisplayLocale().toString(d, ShortDateFormat()) : QString();
}

} // namespace kelvor
