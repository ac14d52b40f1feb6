/*
 * Checks that claiming an automatic backup name passes over seconds whose name is held by another
 * run or already has a written backup. It also checks that the name chosen is stamped with a later
 * second that is never ahead of the current time.
 */
#include "app/backup/AutomaticBackupNameClaim.h"
#include "app/backup/OldBackupCleanup.h"
#include "fixtures/TemporaryPrefix.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <vector>

namespace {

// A name that another run holds, and one whose backup is written already,
// are both passed over for a later second.
TEST(AutomaticBackupNameClaim, WaitsForASecondWhoseNameIsFree)
{
    fixtures::TemporaryPrefix prefix;
    const QString folder = prefix.HostPath(QStringLiteral("drive_c/Backups"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Truncates to whole seconds, so start.addSecs matches the second-resolution names.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    QStringList taken;
    std::vector<platform::TNameClaim> otherRuns;
    // Seconds 0 and 2 are held by claims kept alive in otherRuns, and second 1 already has a
    // backup file. So the earliest free name is at start+3, which the claim must wait for.
    for (int second = 0; second < 3; ++second) {
        const QString name = AutomaticBackupName(QStringLiteral("Nightly"), start.addSecs(second));
        taken << name;
        if (second == 1) {
            prefix.WithFile(QStringLiteral("drive_c/Backups/") + name + QStringLiteral(".kel"), "PK");
            continue;
        }
        bool held = false;
        QString error;
        std::optional<platform::TNameClaim> claim =
            platform::TNameClaim::Claim(folder, name + QStringLiteral(".kel"), held, error);
        ASSERT_TRUE(claim) << error.toStdString();
        otherRuns.push_back(std::move(*claim));
    }

    // The same drive_c/Backups folder, given as a Windows path.
    const TClaimedBackupName claimed = ClaimAutomaticBackupName(QStringLiteral("C:\\Backups"), QStringLiteral("Nightly"));

    EXPECT_TRUE(claimed.Claim);
    EXPECT_FALSE(taken.contains(claimed.Name)) << claimed.Name.toStdString();
    const QDateTime stamped = QDateTime::fromString(claimed.Name.mid(QStringLiteral("Nightly ").size()),
                                                    QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    EXPECT_GE(stamped, start.addSecs(3)) << "a name is never stamped ahead of its time";
    EXPECT_LE(stamped, QDateTime::currentDateTime());
}

} // namespace
