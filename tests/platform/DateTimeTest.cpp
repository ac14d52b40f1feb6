/*
 * Tests conversion between QDateTime and a double counting days from 1899-12-30, with the time of
 * day as the fraction.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, KnownDaysAndFractions)
{
    struct Case { QDateTime when; double expected; };
    // Before the base day the fraction moves away from zero: 6:00 on day -1 gives -1.25, not
    // -0.75.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
        {QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(platform::FromQDateTime(c.when), c.expected) << c.when.toString().toStdString();
        EXPECT_EQ(platform::ToQDateTime(c.expected), c.when) << c.expected;
    }
}

TEST(DateTime, RoundTripsToTheSecond)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(23, 59, 59));
    EXPECT_EQ(platform::ToQDateTime(platform::FromQDateTime(when)), when);
    EXPECT_EQ(platform::ToQDateTime(platform::EncodeDateTime(2026, 12, 14, 23, 59, 59)), when);
    // February 30 does not exist and is expected to give 0.0.
    EXPECT_EQ(platform::EncodeDateTime(2026, 2, 30), 0.0);
}

} // namespace
