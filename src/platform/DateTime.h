#pragma once

#include <QDateTime>

// Days since 30 December 1899, 00:00, with the time of day as the fraction;
// always local time.
using TDateTime = double;

namespace platform {

// The local date and time of a TDateTime, to the millisecond.
QDateTime ToQDateTime(TDateTime value);

// The TDateTime of a date and time, taken in local time.
TDateTime FromQDateTime(const QDateTime &value);

// Builds a TDateTime from its calendar parts; parts out of range give 0.0.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int millisecond = 0);

TDateTime Now();

} // namespace platform
