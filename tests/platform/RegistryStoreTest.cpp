#include "fixtures/ScopedFileSizeLimit.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/RegistryStore.h"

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
        const std::optional<RegistryValue> read = fresh.ReadValue(RootKey::CurrentUser, kKey.toUpper(), name.toLower());
        ASSERT_TRUE(read) << name.toStdString();
        EXPECT_EQ(*read, value) << name.toStdString();
    }
    EXPECT_EQ(fresh.ValueNames(RootKey::CurrentUser, kKey).size(), std::size(values));
    EXPECT_TRUE(prefix.ReadFile("user.reg").contains("[Software\\\\Serravel\\\\Test]"));
    EXPECT_FALSE(prefix.ReadFile("system.reg").contains("Serravel"));
}

TEST(RegistryStore, KeysAreCreatedEnumeratedAndDeletedWithTheirSubtree)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().CreateKey(RootKey::LocalMachine, "Software\\A\\B\\C"));
    ASSERT_TRUE(Store().WriteValue(RootKey::LocalMachine, "Software\\A\\b", "v", RegistryValue::FromDword(1)));
    ASSERT_TRUE(Store().CreateKey(RootKey::LocalMachine, "\\Software\\a\\Z\\"));

    EXPECT_EQ(Store().SubkeyNames(RootKey::LocalMachine, "Software\\A"), QStringList({"B", "Z"}));
    EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "software\\a\\b\\c"));
    EXPECT_TRUE(Store().ValueExists(RootKey::LocalMachine, "Software\\A\\B", "V"));

    EXPECT_TRUE(Store().DeleteKey(RootKey::LocalMachine, "Software\\A\\B"));
    EXPECT_FALSE(Store().KeyExists(RootKey::LocalMachine, "Software\\A\\B\\C"));
    EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "Software\\A\\Z"));
    EXPECT_TRUE(Store().DeleteKey(RootKey::LocalMachine, "Software\\Missing")) << "a missing key counts as deleted";
    EXPECT_FALSE(Store().DeleteKey(RootKey::LocalMachine, ""));
    EXPECT_FALSE(Store().WriteValue(RootKey::LocalMachine, "\\", "lost", RegistryValue::FromDword(1)));

    EXPECT_FALSE(Store().DeleteValue(RootKey::LocalMachine, "Software\\A\\Z", "nothing"));
    RegistryStore fresh;
    EXPECT_FALSE(fresh.KeyExists(RootKey::LocalMachine, "Software\\A\\B"));
    EXPECT_TRUE(fresh.KeyExists(RootKey::LocalMachine, "Software\\A\\Z")) << "an empty key is saved too";
}

TEST(RegistryStore, ClassesRootReadsUserOverMachineAndWritesForTheUser)
{
    fixtures::TemporaryPrefix prefix;
    prefix.WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "", RegistryValue::FromString("machine"))
        .WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel", "Machine only", RegistryValue::FromDword(1))
        .WithValue(RootKey::LocalMachine, "Software\\Classes\\.kel\\FromMachine", "", RegistryValue::FromDword(1))
        .WithValue(RootKey::CurrentUser, "Software\\Classes\\.KEL", "", RegistryValue::FromString("user"));

    EXPECT_EQ(Store().ReadValue(RootKey::ClassesRoot, ".kel", "")->ToString(), "user");
    EXPECT_EQ(Store().ReadValue(RootKey::ClassesRoot, ".kel", "Machine only")->ToDword(), 1u);
    EXPECT_EQ(Store().SubkeyNames(RootKey::ClassesRoot, ".kel"), QStringList{"FromMachine"});

    ASSERT_TRUE(Store().WriteValue(RootKey::ClassesRoot, ".kep", "", RegistryValue::FromString("new")));
    EXPECT_TRUE(Store().KeyExists(RootKey::CurrentUser, "Software\\Classes\\.kep"));
    EXPECT_FALSE(Store().KeyExists(RootKey::LocalMachine, "Software\\Classes\\.kep"));

    ASSERT_TRUE(Store().DeleteKey(RootKey::ClassesRoot, ".kel"));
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
        EXPECT_FALSE(RegistryStore().ValueExists(RootKey::ClassesRoot, ".kel", name)) << name << " is gone on disk";
    }
}

TEST(RegistryStore, UsersAndCurrentConfigAreEmptyUntilWritten)
{
    fixtures::TemporaryPrefix prefix;
    for (RootKey root : {RootKey::Users, RootKey::CurrentConfig}) {
        EXPECT_TRUE(Store().SubkeyNames(root, "").isEmpty());
        ASSERT_TRUE(Store().WriteValue(root, "K", "v", RegistryValue::FromDword(7)));
        EXPECT_EQ(Store().ReadValue(root, "k", "V")->ToDword(), 7u);
    }
}

TEST(RegistryStore, SavingKeepsLinesItDoesNotModel)
{
    fixtures::TemporaryPrefix prefix;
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
    EXPECT_TRUE(saved.contains("[Software\\\\New] "));
}

TEST(RegistryStore, FollowsChangesOnDiskAndRefusesFilesItCannotRead)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
    prefix.WithRegistryFile("user.reg", "WINE REGISTRY Version 2\n\n[K] 1\n\"v\"=dword:00000002\n");
    EXPECT_EQ(Store().ReadValue(RootKey::CurrentUser, "K", "v")->ToDword(), 2u);

    const QByteArray garbage = "this is not a registry\n";
    prefix.WithRegistryFile("user.reg", garbage);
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
    EXPECT_FALSE(Store().ValueExists(RootKey::CurrentUser, "K", "w"));
    EXPECT_TRUE(Store().ValueExists(RootKey::CurrentUser, "K", "v"));
}

TEST(RegistryStore, AChangeSetThatCannotBeSavedWhollyLeavesEveryFileAsItWas)
{
    fixtures::TemporaryPrefix prefix;
    ASSERT_TRUE(Store().WriteValue(RootKey::CurrentUser, "K", "v", RegistryValue::FromDword(1)));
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
    for (RootKey root : {RootKey::CurrentUser, RootKey::Users, RootKey::LocalMachine}) {
        EXPECT_FALSE(Store().ValueExists(root, "K", "w")) << RootKeyName(root).toStdString();
        EXPECT_FALSE(Store().ValueExists(root, "K", "big")) << RootKeyName(root).toStdString();
    }
    EXPECT_TRUE(Store().ValueExists(RootKey::Users, "K", "v"));
}

} // namespace
