/*
 * Tests for TNameClaim::Claim, which reserves a file name inside a folder by creating a hidden
 * ".~<name>.claim" file there. A claim lasts as long as its returned object. Claims lists the
 * claim files so the tests can see them come and go. The taken flag tells a name already held
 * apart from other failures, which fill error instead.
 */
#include "platform/NameClaim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Claims(const QString &folder)
{
    // QDir::Hidden is needed because the claim files start with a dot.
    return QDir(folder).entryList({QStringLiteral(".~*.claim")}, QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(NameClaim, OneClaimOfANameAtATime)
{
    QTemporaryDir folder;
    bool taken = false;
    QString error;
    {
        const std::optional<platform::TNameClaim> first =
            platform::TNameClaim::Claim(folder.path(), QStringLiteral("Nightly 2024-01-02_03-04-05.kel"), taken, error);
        ASSERT_TRUE(first) << error.toStdString();
        EXPECT_EQ(Claims(folder.path()), QStringList{QStringLiteral(".~Nightly 2024-01-02_03-04-05.kel.claim")});

        // Claiming a name that is already held fails and sets taken, which separates this case
        // from an error.
        EXPECT_FALSE(platform::TNameClaim::Claim(folder.path(), QStringLiteral("Nightly 2024-01-02_03-04-05.kel"),
                                                 taken, error));
        EXPECT_TRUE(taken);
        // Claims on different names in the same folder do not block one another.
        EXPECT_TRUE(platform::TNameClaim::Claim(folder.path(), QStringLiteral("Nightly 2024-01-02_03-04-06.kel"),
                                                taken, error));
    }
    // Destroying the claim object removes its file, so the name can be claimed again.
    EXPECT_TRUE(Claims(folder.path()).isEmpty()) << "a claim goes with its holder";
    EXPECT_TRUE(platform::TNameClaim::Claim(folder.path(), QStringLiteral("Nightly 2024-01-02_03-04-05.kel"), taken,
                                            error));

    // A folder that does not exist fails with taken false and a non-empty error.
    EXPECT_FALSE(platform::TNameClaim::Claim(folder.filePath(QStringLiteral("missing")), QStringLiteral("a.kel"),
                                             taken, error));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(error.isEmpty());
}

// A killed holder leaves its claim file unlocked: it holds the name no more.
TEST(NameClaim, AClaimNobodyHoldsIsGone)
{
    QTemporaryDir folder;
    // Creates the claim file on disk with no lock on it, as a holder that was killed would leave
    // it.
    QFile left(folder.filePath(QStringLiteral(".~Nightly 2024-01-02_03-04-05.kel.claim")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    bool taken = false;
    QString error;

    const std::optional<platform::TNameClaim> claim =
        platform::TNameClaim::Claim(folder.path(), QStringLiteral("Nightly 2024-01-02_03-04-05.kel"), taken, error);

    EXPECT_TRUE(claim) << error.toStdString();
}

} // namespace
