#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zip {

// The moments (milliseconds since the epoch) of DOS date-times, which are
// local times, for one run over many entries. Each conversion of a local
// time asks the system for the time zone; here the first time of each hour
// of the calendar is converted alone, and when the offset from UTC is the
// same for some hours around it, every other time of that hour is that
// moment moved by its minutes and seconds. Times in hours near a change of
// offset, and invalid dates, are converted one by one as before. A time that
// a change of offset repeats is taken, as before, by the offset of the entry
// converted before it, so a time with another offset than the one before is
// converted alone too.
class TDosTimes
{
public:
    qint64 MSecsSinceEpoch(std::uint32_t dosDateTime);

private:
    struct THour
    {
        qint64 start; // the moment of its first time
        qint64 offset; // from UTC, in milliseconds
    };
    // By the date and hour of a corrected DOS date-time; none for an hour
    // whose times are converted one by one.
    std::unordered_map<std::uint32_t, std::optional<THour>> m_hours;
    std::optional<qint64> m_lastOffset; // of the time converted last
};

// The moment of a DOS date-time (corrected first) taken in local time.
qint64 DosDateTimeToMSecsSinceEpoch(std::uint32_t dosDateTime);

} // namespace zip
