#include "zip/ZipDosTimes.h"
#include "zip/ZipLib.h"

#include "fixtures/ScopedTimeZone.h"

#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::uint32_t Dos(int year, int month, int day, int hour, int minute, int twoSeconds)
{
    return static_cast<std::uint32_t>(twoSeconds | (minute << 5) | (hour << 11) | (day << 16) | (month << 21)
                                      | ((year - 1980) << 25));
}

// The conversion as extraction made it for every entry on its own.
qint64 OneByOne(std::uint32_t dosDateTime)
{
    return platform::ToQDateTime(zip::DosDateTimeToDateTime(zip::FixDosDateTime(dosDateTime)))
        .toMSecsSinceEpoch();
}

struct ZoneCase
{
    const char *label;
    const char *zone; // POSIX rules, so no time-zone files are needed
    std::vector<QDate> days;
};

// Every minute (at 0, 30 and 58 seconds) of the days of a change of offset
// and the days after them: skipped and repeated times, changes within an
// hour and on the half hour come out as a conversion of each time alone.
TEST(DosTimesTest, GiveTheMomentOfEachTimeAloneAlsoAroundChangesOfOffset)
{
    const ZoneCase zones[] = {
        {"central Europe", "CET-1CEST,M3.5.0,M10.5.0/3", {QDate(2024, 3, 31), QDate(2024, 10, 27)}},
        {"US east", "EST5EDT,M3.2.0,M11.1.0", {QDate(2024, 3, 10), QDate(2024, 11, 3)}},
        {"half-hour change", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {QDate(2024, 4, 7), QDate(2024, 10, 6)}},
        {"change within the hour", "XST3XDT,M3.2.0/1:45,M11.1.0/0:15", {QDate(2024, 3, 10), QDate(2024, 11, 3)}},
        {"no changes", "UTC0", {QDate(1980, 1, 1), QDate(2099, 12, 31)}},
    };
    for (const ZoneCase &zone : zones) {
        const fixtures::ScopedTimeZone local(zone.zone);
        zip::TDosTimes times;
        for (const QDate &first : zone.days) {
            for (const QDate &day : {first, first.addDays(1)}) {
                if (day.year() > 2099)
                    continue;
                for (int minute = 0; minute < 24 * 60; ++minute) {
                    for (const int twoSeconds : {0, 15, 29}) {
                        const std::uint32_t value =
                            Dos(day.year(), day.month(), day.day(), minute / 60, minute % 60, twoSeconds);
                        ASSERT_EQ(times.MSecsSinceEpoch(value), OneByOne(value))
                            << zone.label << ' ' << day.toString(Qt::ISODate).toStdString() << ' ' << minute / 60
                            << ':' << minute % 60 << ':' << 2 * twoSeconds;
                    }
                }
            }
        }
    }
}

TEST(DosTimesTest, CorrectsTimesAndTakesInvalidDatesAsBefore)
{
    const fixtures::ScopedTimeZone local("CET-1CEST,M3.5.0,M10.5.0/3");
    zip::TDosTimes times;
    const std::uint32_t values[] = {
        Dos(2024, 2, 30, 13, 10, 5),  // no such date
        Dos(2024, 2, 30, 13, 20, 5),  // the same hour again
        Dos(2024, 6, 0, 12, 63, 31),  // day 0, minute 63, 62 seconds
        Dos(2024, 6, 1, 31, 0, 0),    // hour 31
        Dos(2024, 13, 1, 12, 0, 0),   // month 13
        Dos(1980, 1, 1, 0, 0, 0),     // the first DOS time
        Dos(2107, 12, 31, 23, 59, 29) // beyond 2099
    };
    for (const std::uint32_t value : values)
        EXPECT_EQ(times.MSecsSinceEpoch(value), OneByOne(value)) << std::hex << value;
}

} // namespace
