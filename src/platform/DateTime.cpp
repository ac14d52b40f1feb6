/*
 * Converts between TDateTime day counts and Qt dates and times. A value splits into whole days
 * from the 1899-12-30 epoch and a fraction of a day rounded to milliseconds. The QDateTime
 * functions go through that decoding and encoding in local time, and LocalOffsetAt reads the
 * offset from localtime_r.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <ctime>

namespace platform {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

} // namespace

WallClock DecodeDateTime(TDateTime value)
{
    // Negative values count the days backwards but the time forwards.
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    // Example: -1.25 truncates to -1 day with fraction 0.25, which gives 29 December 1899 at
    // 06:00.
    qint64 milliseconds = std::llround(fraction * kMillisecondsPerDay);
    qint64 wholeDays = static_cast<qint64>(days);
    // Rounding can reach a whole day (for example 1.9999999999). The day then moves one further
    // from the epoch, in the value's direction, and the time becomes midnight.
    if (milliseconds >= static_cast<qint64>(kMillisecondsPerDay)) {
        milliseconds -= static_cast<qint64>(kMillisecondsPerDay);
        wholeDays += value < 0 ? -1 : 1;
    }
    return {kEpoch.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(int(milliseconds))};
}

TDateTime EncodeDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return 0.0;
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / kMillisecondsPerDay : 0.0;
    // Days before the epoch subtract the fraction, so that decoding reads it back as the time
    // counted forwards.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime ToQDateTime(TDateTime value)
{
    const WallClock clock = DecodeDateTime(value);
    return QDateTime(clock.date, clock.time);
}

TDateTime FromQDateTime(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    return EncodeDateTime(local.date(), local.time());
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return 0.0;
    return EncodeDateTime(date, time);
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

int LocalOffsetAt(qint64 msecsSinceEpoch)
{
    // Rounds toward negative infinity, so -1 ms falls in second -1 rather than 0.
    const auto seconds = static_cast<time_t>(msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000
                                                                  : (msecsSinceEpoch - 999) / 1000);
    tm local{};
    if (!::localtime_r(&seconds, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

} // namespace platform
