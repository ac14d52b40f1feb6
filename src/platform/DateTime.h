#pragma once

#include <QDateTime>

// Days since 30 December 1899, 00:00, with the time of day as the fraction;
// always local time.
using TDateTime = double;

namespace platform {

// The calendar date and clock time that a TDateTime reads as, with no time
// zone applied: also a time that a daylight-saving change skips keeps its value.
struct WallClock
{
    QDate date;
    QTime time;
};

// The date and clock time of a TDateTime, to the millisecond.
WallClock DecodeDateTime(TDateTime value);

// The TDateTime of a date and clock time; an invalid date gives 0.0, an
// invalid time counts as midnight.
TDateTime EncodeDateTime(const QDate &date, const QTime &time);

// The local date and time of a TDateTime, to the millisecond.
QDateTime ToQDateTime(TDateTime value);

// The TDateTime of a date and time, taken in local time.
TDateTime FromQDateTime(const QDateTime &value);

// Builds a TDateTime from its calendar parts; parts out of range give 0.0.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int millisecond = 0);

TDateTime Now();

// The offset of local time from UTC, in seconds, at a moment (milliseconds
// since the epoch). It leaves alone what the conversions of local times to
// moments remember between calls.
int LocalOffsetAt(qint64 msecsSinceEpoch);

} // namespace platform
