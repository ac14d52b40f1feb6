#include "platform/DateTime.h"

#include <cmath>

namespace platform {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

} // namespace

QDateTime ToQDateTime(TDateTime value)
{
    // Negative values count the days backwards but the time forwards.
    const double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    qint64 milliseconds = std::llround(fraction * kMillisecondsPerDay);
    qint64 wholeDays = static_cast<qint64>(days);
    if (milliseconds >= static_cast<qint64>(kMillisecondsPerDay)) {
        milliseconds -= static_cast<qint64>(kMillisecondsPerDay);
        wholeDays += value < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(int(milliseconds)));
}

TDateTime FromQDateTime(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    const double days = static_cast<double>(kEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return 0.0;
    return FromQDateTime(QDateTime(date, time));
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

} // namespace platform
