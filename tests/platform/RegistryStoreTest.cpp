/*
 * Tests for RegistryStore, which models the Wine registry files user.reg and system.reg and keeps
 * the Users and CurrentConfig roots in memory. Store() is the shared instance, while a locally
 * built RegistryStore reads the files anew, which is how the tests check what reached disk. Writes
 * are taken under a lock file in the prefix. The store re-reads files that changed on disk and
 * refuses files it cannot parse. A write or a change set either reaches disk whole or leaves files
 * and memory as they were. Other tests cover Wine's name comparison, Windows limits on names and
 * depth, and formatting very deep trees.
 */
#include "fixtures/ScopedFileSizeLimit.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/FileLock.h"
#include "platform/RegistryStore.h"
#include "platform/WineRegistryFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using platform::RegistryStore;
using platform::RegistryValue;
using platform::RootKey;

const QString kKey = QStringLiteral("Software\\Serravel\\Test");

RegistryStore &Store() { return RegistryStore::Instance(); }

TEST(RegistryStore, TypedValuesSurviveTheFile)
{
    fixtures::TemporaryPrefix prefix;
    // Covers the common value types, an unknown type number and the unnamed default value.
    const std::pair<QString, RegistryValue> values[] = {
        {"String", RegistryValue::FromString(QString::fromUtf8("Grüße € \u4e2d"))},
        {"Expand", RegistryValue::FromString("%USERPROFILE%\\x", platform::RegExpandSz)},
        {"Multi", RegistryValue::FromMultiString({"a", "b c"})},
        {"Dword", RegistryValue::FromDword(0xdeadbeef)},
        {"Qword", RegistryValue::FromQword(0x0102030405060708ULL)},
        {"Binary", RegistryValue::FromBinary(QByteArray::fromHex("00ff10") + QByteArray(100, 'x'))},
        {"Other", RegistryValue{0x1234, QByteArray::fromHex("0102")}},
        {"", RegistryValue::FromString("default")},
    };
    for (const auto &[name, value] : values)
        prefix.WithValue(RootKey::CurrentUser, kKey, name, value);

    RegistryStore fresh; // reads the files again
    for (const auto &[name, value] : values) {
        // Key path and value name are looked up in a different case to show that the lookup
        // ignores case.
        const std::optional<RegistryValue> read = fresh.ReadValue(RootKey::CurrentUser, kKey.toUpper(), name.toLower());
        ASSERT_TRUE(read) << name.toStdString();
        EXPECT_EQ(*read, value) << name.toStdString();
    }
    EXPECT_EQ(fresh.ValueNames(RootKey::CurrentUser, kKey).size(), std::size(values));
    // Backslashes are doubled in key headers of the Wine file, and CurrentUser keys go to user.reg
    // only.
    EXPECT_TRUE(prefix.ReadFile("user.reg").contains("[Software\\\\Serravel\\\\Test]"));
    EXPECT_FALSE(prefix.ReadFile("system.reg").contains("Serravel"));
}

TEST(RegistryStore, KeysAreCreatedEnumeratedAndDeletedWithTheirSubtree)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().CreateKey(RootKey::LocalMachine, "Software\\A\\B\\C"));
    // "b" finds the existing "B" key, and the subkey keeps the case it was created with.
    ASSERT_TRUE(Store().WriteValue(RootKey::LocalMachine, "Software\\A\\b", "v", RegistryValue::FromDword(1)));
    // Leading and trailing backslashes are dropped before the path is used.
    ASSERT_TRUE(Store().CreateKey(RootKey::LocalMachine, "\\Software\\a\\Z\\"));

    EXPECT_EQ(Store().SubkeyNames(RootKey::LocalMachine, "Software\\A"), QStringList({"B", "Z"}));
    EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "software\\a\\b\\c"));
    EXPECT_TRUE(Store().ValueExists(RootKey::LocalMachine, "Software\\A\\B", "V"));

    EXPECT_TRUE(Store().DeleteKey(RootKey::LocalMachine, "Software\\A\\B"));
    EXPECT_FALSE(Store().KeyExists(RootKey::LocalMachine, "Software\\A\\B\\C"));
    EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "Software\\A\\Z"));
    // Deleting a key that does not exist succeeds.
    EXPECT_TRUE(Store().DeleteKey(RootKey::LocalMachine, "Software\\Missing")) << "a missing key counts as deleted";
    // An empty path names the root itself, so deleting it is refused, as is writing a value at
    // "\".
    EXPECT_FALSE(Store().DeleteKey(RootKey::LocalMachine, ""));
    EXPECT_FALSE(Store().WriteValue(RootKey::LocalMachine, "\\", "lost", RegistryValue::FromDword(1)));

    // Unlike a missing key, a missing value makes DeleteValue fail.
    EXPECT_FALSE(Store().DeleteValue(RootKey::LocalMachine, "Software\\A\\Z", "nothing"));
    RegistryStore fresh;
    EXPECT_FALSE(fresh.KeyExists(RootKey::LocalMachine, "Software\\A\\B"));
    EXPECT_TRUE(fresh.KeyExists(RootKey::LocalMachine, "Software\\A\\Z")) << "an empty key is saved too";
}

TEST(RegistryStore, ClassesRootReadsUserOverMachineAndWritesForTheUser)
{
    fixtures::TemporaryPrefix prefix;
    // The user's .KEL differs only in case from the machine's .kel, so the two count as the same
    // class key.
    prefix.WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "", RegistryValue::FromString("machine"))
        .WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "Machine only", RegistryValue::FromDword(1))
        .WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel\\FromMachine", "", RegistryValue::FromDword(1))
        .WithValue(RootKey::CurrentUser, "Software\\Classes\\.KEL", "", RegistryValue::FromString("user"));

    // ClassesRoot merges the two sources: the user's value wins where both have one, and
    // machine-only values and subkeys still show.
    EXPECT_EQ(Store().ReadValue(RootKey::ClassesRoot, ".kel", "")->ToString(), "user");
    EXPECT_EQ(Store().ReadValue(RootKey::ClassesRoot, ".kel", "Machine only")->ToDword(), 1u);
    EXPECT_EQ(Store().SubkeyNames(RootKey::ClassesRoot, ".kel"), QStringList{"FromMachine"});

    // Writes through ClassesRoot go to the current user's Software\Classes only.
    ASSERT_TRUE(Store().WriteValue(RootKey::ClassesRoot, ".kep", "", RegistryValue::FromString("new")));
    EXPECT_TRUE(Store().KeyExists(RootKey::CurrentUser, "Software\\Classes\\.kep"));
    EXPECT_FALSE(Store().KeyExists(RootKey::LocalMachine, "Software\\Classes\\.kep"));

    ASSERT_TRUE(Store().DeleteKey(RootKey::ClassesRoot, ".kel"));
    // Deleting through ClassesRoot removes the key from both sources; otherwise the machine's copy
    // would still show.
    EXPECT_FALSE(Store().KeyExists(RootKey::ClassesRoot, ".kel"));
}

TEST(RegistryStore, ClassesRootValueDeletionRemovesItFromTheMachineToo)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "Both", RegistryValue::FromDword(1))
        .WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "Machine only", RegistryValue::FromDword(2))
        .WithValue(RootKey::CurrentUser, "Software\\Classes\\.kel", "Both", RegistryValue::FromDword(3));

    for (const char *name : {"Machine only", "Both"}) {
        ASSERT_TRUE(Store().DeleteValue(RootKey::ClassesRoot, ".kel", name)) << name;
        EXPECT_FALSE(Store().ValueExists(RootKey::ClassesRoot, ".kel", name)) << name;
        // A fresh store confirms that the deletion reached the machine file as well.
        EXPECT_FALSE(RegistryStore().ValueExists(RootKey::ClassesRoot, ".kel", name)) << name << " is gone on disk";
    }
}

TEST(RegistryStore, UsersAndCurrentConfigAreEmptyUntilWritten)
{
    fixtures::TemporaryPrefix prefix;
    for (RootKey root : {RootKey::Users, RootKey::CurrentConfig}) {
        // These roots start with no subkeys, and names under them are matched without regard to
        // case.
        EXPECT_TRUE(Store().SubkeyNames(root, "").isEmpty());
        ASSERT_TRUE(Store().WriteValue(root, "K", "v", RegistryValue::FromDword(7)));
        EXPECT_EQ(Store().ReadValue(root, "k", "V")->ToDword(), 7u);
    }
}

TEST(RegistryStore, SavingKeepsLinesItDoesNotModel)
{
    fixtures::TemporaryPrefix prefix;
    // Lines the store does not model include the header comment, #arch, a key's stamp, #time,
    // #link, a hex(6) value and an unknown type.
    prefix.WithRegistryFile("system.reg", "WINE REGISTRY Version 2\n"
                                          ";; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
                                          "[Software\\\\Link] 1797256969\n#time=1dd8bd3cd9e6f68\n#link\n"
                                          "\"SymbolicLinkValue\"=hex(6):5c,00\n\"Strange\"=unknown(9):1\n");
    ASSERT_TRUE(Store().WriteValue(RootKey::LocalMachine, "Software\\New", "x", RegistryValue::FromDword(1)));
    const QByteArray saved = prefix.ReadFile("system.reg");
    for (const char *line : {";; All keys relative to REGISTRY\\\\Machine\n", "#arch=win64\n",
                             "[Software\\\\Link] 1797256969\n#time=1dd8bd3cd9e6f68\n#link\n",
                             "\"Strange\"=unknown(9):1\n", "\"SymbolicLinkValue\"=hex(6):5c,00\n"})
        EXPECT_TRUE(saved.contains(line)) << line;
    // A new key is written with a stamp after its closing bracket, like the keys Wine writes.
    EXPECT_TRUE(saved.contains("[Software\\\\New] "));
}

TEST(RegistryStore, FollowsChangesOnDiskAndRefusesFilesItCannotRead)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
    // Another program rewrites user.reg; the next read has to return the value on disk, not the
    // one in memory.
    prefix.WithRegistryFile("user.reg", "WINE REGISTRY Version 2\n\n[K] 1\n\"v\"=dword:00000002\n");
    EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, "K", "v")->ToDword(), 2u);

    const QByteArray garbage = "this is not a registry\n";
    prefix.WithRegistryFile("user.reg", garbage);
    // While the file cannot be parsed, its keys read as absent and writes fail with an error
    // naming the file.
    EXPECT_FALSE(Store().KeyExists(RootKey::CurrentUser, "K"));
    EXPECT_FALSE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(3)));
    EXPECT_TRUE(Store().LastError().contains("user.reg"));
    EXPECT_EQ(prefix.ReadFile("user.reg"), garbage) << "a file it cannot read is never overwritten";
}

TEST(RegistryStore, AFailedSaveLeavesFileAndMemoryAsOnDisk)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
    const QByteArray before = prefix.ReadFile("user.reg");
    bool written = false;
    {
        // A full disk: no file may grow beyond a few kilobytes meanwhile.
        fixtures::ScopedFileSizeLimit limit(before.size() + 4096);
        written = Store().WriteValue(RootKey::CurrentUser, "K", "w", RegistryValue::FromBinary(QByteArray(8192, 'x')));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(Store().LastError().isEmpty());
    EXPECT_EQ(prefix.ReadFile("user.reg"), before);
    // Memory is rolled back as well, so the failed value is absent and the earlier one remains.
    EXPECT_FALSE(Store().ValueExists(RootKey::CurrentUser, "K", "w"));
    EXPECT_TRUE(Store().ValueExists(RootKey::CurrentUser, "K", "v"));
}

TEST(RegistryStore, AChangeSetThatCannotBeSavedWhollyLeavesEveryFileAsItWas)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
    // Users is kept in memory only, so this value never reaches a file.
    ASSERT_TRUE(Store().WriteValue(RootKey::Users, "K", "v", RegistryValue::FromDword(1)));
    const QByteArray userBefore = prefix.ReadFile("user.reg");
    const QByteArray machineBefore = prefix.ReadFile("system.reg");
    const std::vector<platform::RegistryChange> changes = {
        {platform::RegistryChange::Kind::SetValue, RootKey::CurrentUser, "K", "w", RegistryValue::FromDword(2)},
        {platform::RegistryChange::Kind::SetValue, RootKey::Users, "K", "w", RegistryValue::FromDword(2)},
        {platform::RegistryChange::Kind::SetValue, RootKey::LocalMachine, "K", "big",
         RegistryValue::FromBinary(QByteArray(8192, 'x'))},
    };
    bool applied = false;
    {
        // Room for the small user file, not for the machine file.
        fixtures::ScopedFileSizeLimit limit(qMax(userBefore.size(), machineBefore.size()) + 4096);
        applied = Store().Apply(changes);
    }
    EXPECT_FALSE(applied);
    EXPECT_FALSE(Store().LastError().isEmpty());
    EXPECT_EQ(prefix.ReadFile("user.reg"), userBefore);
    EXPECT_EQ(prefix.ReadFile("system.reg"), machineBefore);
    // No change of the set remains, not even the ones aimed at memory or at the file that could
    // have been saved.
    for (RootKey root : {RootKey::CurrentUser, RootKey::Users, RootKey::LocalMachine}) {
        EXPECT_FALSE(Store().ValueExists(root, "K", "w")) << RootKeyName(root).toStdString();
        EXPECT_FALSE(Store().ValueExists(root, "K", "big")) << RootKeyName(root).toStdString();
    }
    EXPECT_TRUE(Store().ValueExists(RootKey::Users, "K", "v"));
}

TEST(RegistryStore, TwoProcessesWritingAtOnceKeepEveryValue)
{
    fixtures::TemporaryPrefix prefix;
    const QString key = QStringLiteral("Software\\Race");
    constexpr int kWritesEach = 200;
    QProcess first, second;
    // REGISTRY_WRITER_PROCESS is a helper program. Each process writes 200 values named after its
    // tag and a counter, with the counter as the value.
    first.start(QStringLiteral(REGISTRY_WRITER_PROCESS), {key, QStringLiteral("a"), QString::number(kWritesEach)});
    second.start(QStringLiteral(REGISTRY_WRITER_PROCESS), {key, QStringLiteral("b"), QString::number(kWritesEach)});
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    RegistryStore fresh;
    // 2 × 200 = 400 names. A lost update would show as fewer, so each read-modify-write must
    // happen under the lock.
    EXPECT_EQ(fresh.ValueNames(RootKey::CurrentUser, key).size(), 2 * kWritesEach);
    for (int i = 0; i < kWritesEach; ++i)
        for (const char *tag : {"a", "b"})
            ASSERT_EQ(fresh.ReadValue(RootKey::CurrentUser, key, tag + QString::number(i)), RegistryValue::FromDword(i))
                << tag << i;
}

TEST(RegistryStore, AWriteThatCannotTakeTheLockFailsAndChangesNothing)
{
    fixtures::TemporaryPrefix prefix;
    RegistryStore store;
    // A short timeout so that the write made while the lock is held fails quickly.
    store.SetLockTimeout(std::chrono::milliseconds(200));
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "before", RegistryValue::FromDword(1)));
    const QByteArray before = prefix.ReadFile("user.reg");
    {
        platform::FileLock held;
        // Takes the prefix's registry lock as another program would, with no wait.
        ASSERT_TRUE(held.Acquire(prefix.HostPath(".serravel-registry.lock"), std::chrono::milliseconds(0)));
        EXPECT_FALSE(store.WriteValue(RootKey::CurrentUser, "K", "during", RegistryValue::FromDword(2)));
        EXPECT_TRUE(store.LastError().contains("being changed by another program")) << store.LastError().toStdString();
        // Users lives in memory, so writing there goes ahead while the lock is held.
        EXPECT_TRUE(store.WriteValue(RootKey::Users, "K", "memory only", RegistryValue::FromDword(3)))
            << "keys kept in memory need no lock";
    }
    EXPECT_EQ(prefix.ReadFile("user.reg"), before);
    EXPECT_FALSE(store.ValueExists(RootKey::CurrentUser, "K", "during"));
    // Once the lock is released, writes succeed again.
    EXPECT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "after", RegistryValue::FromDword(4))) << store.LastError().toStdString();
}

TEST(RegistryStore, AFileReplacedWithTheSameSizeAndStampIsReadAgainBeforeAWrite)
{
    fixtures::TemporaryPrefix prefix;
    RegistryStore store;
    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
    // Another process's save that happens to keep size and time stamp.
    QByteArray other = prefix.ReadFile("user.reg");
    // Both strings have the same length, so the file keeps its size. The modification time is then
    // set back to the old stamp.
    other.replace("\"v\"=dword:00000001", "\"w\"=dword:00000002");
    const QString path = prefix.HostPath("user.reg");
    const QDateTime stamp = QFileInfo(path).lastModified();
    prefix.WithRegistryFile("user.reg", other);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    ASSERT_TRUE(store.WriteValue(RootKey::CurrentUser, "K", "x", RegistryValue::FromDword(3)));
    RegistryStore fresh;
    // The store re-read the file before writing: w from the other save and x from this one are
    // there, and the old v is gone.
    EXPECT_EQ(fresh.ValueNames(RootKey::CurrentUser, "K"), QStringList({"w", "x"}));
}

TEST(RegistryStore, NamesCompareAsWineComparesThem)
{
    fixtures::TemporaryPrefix prefix;
    struct Pair
    {
        const char *first;
        const char *second;
        bool same;
    };
    // For pairs marked same, the second write lands in the first one's key and value, so "second"
    // is read back. For pairs not marked same, the second write goes to a separate key, so the
    // first key keeps "first". Either way the first key holds one value.
    const Pair pairs[] = {
        {"a", "A", true},           {"\u00e4", "\u00c4", true},   {"\u01c6", "\u01c4", true},
        {"\u00ff", "\u0178", true},  {"\u03b2", "\u0392", true},  {"\u00df", "\u1e9e", false},
        {"\u01c6", "\u01c5", false}, {"\u0131", "I", false},      {"\u017f", "S", false},
        {"\u03c2", "\u03a3", false}, {"\u00b5", "\u039c", false}, {"stra\u00dfe", "STRASSE", false},
    };
    for (const Pair &pair : pairs) {
        const QString first = QString::fromUtf8(pair.first);
        const QString second = QString::fromUtf8(pair.second);
        const QString key = "Software\\Case\\" + first;
        ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, key, first, RegistryValue::FromString("first")));
        ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "Software\\Case\\" + second, second,
                                       RegistryValue::FromString("second")));
        EXPECT_EQ(Store().ValueNames(RootKey::CurrentUser, key).size(), 1) << pair.first << " " << pair.second;
        EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, key, first)->ToString(), pair.same ? "second" : "first")
            << pair.first << " " << pair.second;
        EXPECT_EQ(platform::SameRegistryName(first, second), pair.same) << pair.first << " " << pair.second;
    }

    // Names Wine keeps apart stay apart in its file through a later, unrelated write.
    prefix.WithRegistryFile("user.reg", "WINE REGISTRY Version 2\n\n[K] 1\n\"\\xdf\"=\"small\"\n\"\\x1e9e\"=\"capital\"\n");
    // The unrelated write reloads and saves the whole file, which must not merge the two names.
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "Other", "x", RegistryValue::FromDword(1)));
    RegistryStore fresh;
    EXPECT_EQ(fresh.ReadValue(RootKey::CurrentUser, "K", QString::fromUtf8("\u00df"))->ToString(), "small");
    EXPECT_EQ(fresh.ReadValue(RootKey::CurrentUser, "K", QString::fromUtf8("\u1e9e"))->ToString(), "capital");
}

TEST(RegistryStore, RefusesNamesAndPathsBeyondWindowsLimits)
{
    fixtures::TemporaryPrefix prefix;
    const auto deepPath = [](int levels) { return QStringList(levels, QStringLiteral("k")).join(u'\\'); };
    struct Case
    {
        const char *what;
        QString path;
        QString name;
        bool keyAllowed;
        bool valueAllowed;
    };
    // The limits are 255 characters per key component, 16383 per value name, and 512 levels. A
    // value name that is too long still lets its key be created.
    const Case cases[] = {
        {"key name of 255", "Software\\" + QString(255, u'n'), "v", true, true},
        {"key name of 256", "Software\\" + QString(256, u'n'), "v", false, false},
        {"value name of 16383", "Software\\Long", QString(16383, u'v'), true, true},
        {"value name of 16384", "Software\\Long", QString(16384, u'w'), true, false},
        {"512 levels", deepPath(512), "v", true, true},
        {"513 levels", deepPath(513), "v", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Store().WriteValue(RootKey::CurrentUser, c.path, c.name, RegistryValue::FromDword(1)), c.valueAllowed) << c.what;
        // LastError is empty exactly when the write succeeds, so a success clears an earlier
        // error.
        EXPECT_EQ(Store().LastError().isEmpty(), c.valueAllowed) << c.what;
        EXPECT_EQ(Store().CreateKey(RootKey::CurrentUser, c.path), c.keyAllowed) << c.what;
        // A fresh store shows what was refused never reached disk.
        RegistryStore fresh;
        EXPECT_EQ(fresh.ValueExists(RootKey::CurrentUser, c.path, c.name), c.valueAllowed) << c.what;
        EXPECT_EQ(fresh.KeyExists(RootKey::CurrentUser, c.path), c.keyAllowed) << c.what;
    }
}

TEST(RegistryStore, AWineFileWithKeysDeeperThanWindowsAllowsIsRefusedWithItsLine)
{
    fixtures::TemporaryPrefix prefix;
    // A key of 513 levels, written with the doubled backslashes of the Wine file form.
    const QByteArray deep = "[" + QList<QByteArray>(513, "k").join("\\\\") + "] 1\n";
    const QByteArray text = "WINE REGISTRY Version 2\n\n[Fine] 1\n\"v\"=dword:00000001\n\n" + deep;
    QString error;
    EXPECT_FALSE(platform::ParseWineRegistry(text, &error));
    EXPECT_TRUE(error.contains("line 6")) << error.toStdString();

    prefix.WithRegistryFile("user.reg", text);
    // A file that fails to parse blocks writes to keys that are valid, and is left as it was.
    EXPECT_FALSE(Store().WriteValue(RootKey::CurrentUser, "Fine", "w", RegistryValue::FromDword(2)));
    EXPECT_TRUE(Store().LastError().contains("line 6")) << Store().LastError().toStdString();
    EXPECT_EQ(prefix.ReadFile("user.reg"), text);
}

TEST(RegistryStore, AVeryDeepTreeIsFormattedWithoutRecursion)
{
    platform::RegistryHive hive = platform::NewWineHive("REGISTRY\\Machine");
    platform::RegistryKey *key = &hive.root;
    constexpr int kLevels = 100000;
    // Each AddSubkey returns the new key, so the loop builds a chain 100000 keys deep.
    for (int level = 0; level < kLevels; ++level)
        key = &key->AddSubkey(QStringLiteral("k"));
    QElapsedTimer timer;
    timer.start();
    const QByteArray text = platform::FormatWineRegistry(hive);
    // Linear work takes milliseconds; the bound is loose so that a busy machine passes.
    EXPECT_LT(timer.elapsed(), 10000);
    // The deepest key appears with its full path on one header line.
    EXPECT_TRUE(text.contains("\n[" + QList<QByteArray>(kLevels, "k").join("\\\\") + "]\n"));
}

TEST(RegistryStore, CurrentUsersKeyBelowUsersIsTheCurrentUser)
{
    fixtures::TemporaryPrefix prefix;
    // The SID in the header names the current user for this prefix.
    prefix.WithRegistryFile("user.reg", "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-7-8-9-1001\n\n"
                                        "#arch=win64\n\n[Software\\\\Old] 1\n\"v\"=dword:00000001\n");
    // The SID is matched regardless of case and leads into the current user's keys.
    EXPECT_EQ(Store().ReadValue(RootKey::Users, "s-1-5-21-7-8-9-1001\\Software\\Old", "v")->ToDword(), 1u);
    ASSERT_TRUE(Store().WriteValue(RootKey::Users, "S-1-5-21-7-8-9-1001\\Software\\New", "w", RegistryValue::FromDword(2)));
    // A write under that SID is saved to user.reg, as a fresh store reading CurrentUser shows.
    EXPECT_EQ(RegistryStore().ReadValue(RootKey::CurrentUser, "Software\\New", "w")->ToDword(), 2u);
    // Only paths below the current user's SID are kept in the prefix's files; other SIDs and
    // CurrentConfig are not.
    EXPECT_TRUE(Store().IsKeptInPrefix(RootKey::Users, "S-1-5-21-7-8-9-1001\\Software"));
    EXPECT_FALSE(Store().IsKeptInPrefix(RootKey::Users, "S-1-5-21-0-0-0-1000\\Software"));
    EXPECT_FALSE(Store().IsKeptInPrefix(RootKey::CurrentConfig, "Software"));
    // A value directly on the SID key is refused, as it is at the top of the current user's hive.
    EXPECT_FALSE(Store().WriteValue(RootKey::Users, "S-1-5-21-7-8-9-1001", "root", RegistryValue::FromDword(1)));
}

} // namespace
