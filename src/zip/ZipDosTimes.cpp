#include "zip/ZipDosTimes.h"

#include "zip/ZipLib.h"

#include "platform/DateTime.h"

namespace zip {

namespace {

constexpr qint64 kHour = 3600 * 1000;

// The date and clock time of a corrected DOS date-time as if it were UTC.
qint64 WallClockMSecs(std::uint32_t fixed)
{
    const platform::WallClock clock = platform::DecodeDateTime(DosDateTimeToDateTime(fixed));
    return QDateTime(clock.date, clock.time, Qt::UTC).toMSecsSinceEpoch();
}

// Whether the offset is `offset` through the hours around the one that
// starts at `start` (all of a change of offset spans, both ways): then every
// time of that hour is one moment, `start` moved by its minutes and seconds.
bool HourIsPlain(qint64 start, qint64 offset)
{
    for (qint64 hour = -2; hour <= 3; ++hour) {
        if (platform::LocalOffsetAt(start + hour * kHour) * qint64{1000} != offset)
            return false;
    }
    return true;
}

} // namespace

qint64 DosDateTimeToMSecsSinceEpoch(std::uint32_t dosDateTime)
{
    return platform::ToQDateTime(DosDateTimeToDateTime(FixDosDateTime(dosDateTime))).toMSecsSinceEpoch();
}

qint64 TDosTimes::MSecsSinceEpoch(std::uint32_t dosDateTime)
{
    const std::uint32_t fixed = FixDosDateTime(dosDateTime);
    const std::uint32_t hour = fixed >> 11;
    const qint64 intoHour = (60 * qint64{(fixed >> 5) & 0x3F} + 2 * qint64{fixed & 0x1F}) * 1000;
    const auto known = m_hours.find(hour);
    if (known != m_hours.end() && known->second && known->second->offset == m_lastOffset)
        return known->second->start + intoHour;

    const qint64 moment = DosDateTimeToMSecsSinceEpoch(fixed);
    const qint64 offset = WallClockMSecs(fixed) - moment;
    m_lastOffset = offset;
    if (known == m_hours.end()) {
        const qint64 start = moment - intoHour;
        // An invalid date stands for one moment at all its times; a skipped
        // time is moved to another clock time, so its offset is not the one
        // of its moment.
        const bool plain = DosDateTimeToDateTime(fixed) != 0.0
                           && platform::LocalOffsetAt(moment) * qint64{1000} == offset
                           && HourIsPlain(start, offset);
        m_hours.emplace(hour, plain ? std::optional<THour>(THour{start, offset}) : std::nullopt);
    }
    return moment;
}

} // namespace zip
