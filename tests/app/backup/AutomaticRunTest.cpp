/*
 * Tests two helpers of the automatic run. The first turns a processor's end status into the run's
 * status. The second reads the start-delay argument and holds it in range. Both tests are tables
 * checked in a loop, and each failure is tagged with the input that caused it.
 */
#include "app/backup/AutomaticRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Of the codes tried, only 7 gives Succeeded. Every other code maps to a status that is not
// Succeeded.
TEST(AutomaticRunTest, OnlyABackupWithoutProblemsExitsWithZero)
{
    EXPECT_EQ(AutomaticRunStatusOfProcessor(7), TAutomaticRunStatus::Succeeded);
    EXPECT_EQ(AutomaticRunStatusOfProcessor(9), TAutomaticRunStatus::Cancelled);
    EXPECT_EQ(AutomaticRunStatusOfProcessor(13), TAutomaticRunStatus::FinishedWithWarnings);
    for (const quint8 failed : {8, 10, 11, 12})
        EXPECT_EQ(AutomaticRunStatusOfProcessor(failed), TAutomaticRunStatus::BackupFailed) << int(failed);
}

TEST(AutomaticRunTest, StartDelayIsHeldWithinTenMinutes)
{
    struct Case
    {
        std::optional<QString> argument;
        int seconds;
        bool noted;
    };
    // Absent means no delay and no note. 0 to 600 pass unchanged. Anything larger is held at 600
    // with a note, even a number too big for any integer type. A negative becomes 0 with a note.
    // Text that is not a whole number, the empty string included, falls back to 10 with a note.
    const std::vector<Case> cases{
        {std::nullopt, 0, false},
        {QStringLiteral("30"), 30, false},
        {QStringLiteral("0"), 0, false},
        {QStringLiteral("600"), 600, false},
        {QStringLiteral("601"), 600, true},
        {QStringLiteral("1000000000"), 600, true},
        {QStringLiteral("99999999999999999999999"), 600, true},
        {QStringLiteral("-5"), 0, true},
        {QStringLiteral("abc"), 10, true},
        {QStringLiteral("2.5"), 10, true},
        {QString(), 10, true},
    };
    for (const Case &c : cases) {
        const QString shown = c.argument.value_or(QStringLiteral("<none>"));
        QString note;
        // The note is an out-parameter. It stays empty unless the argument had to be corrected.
        EXPECT_EQ(StartDelaySeconds(c.argument, &note), c.seconds) << shown.toStdString();
        EXPECT_EQ(!note.isEmpty(), c.noted) << shown.toStdString();
        // The note must quote the argument as given: for "601" it contains "\"601\"". Every noted
        // case in the table has an argument, so *c.argument holds a value wherever it is read.
        if (!note.isEmpty())
            EXPECT_TRUE(note.contains(QStringLiteral("\"%1\"").arg(*c.argument))) << note.toStdString();
    }
}

} // namespace
