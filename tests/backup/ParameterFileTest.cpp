/*
 * Tests how TParameterFile loads and saves parameter files, comparing its bytes with layouts
 * assembled by fixtures::kep::Layout inside a temporary prefix. Golden layouts are loaded, checked
 * field by field, saved again, and must come back unchanged byte for byte. Other tests check the
 * smallest value types on writing, the extension rule, load failures with their results and
 * messages, damaged or cut-off files, an owner without categories, a password protected per user,
 * that a failed save keeps the old file, and that the run counter counts from the file itself.
 */
#include "backup/ParameterFile.h"
#include "fixtures/ParameterFileBytes.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace kep = fixtures::kep;

// The owner's category count. The default layout carries this many flags, and a file with 29 or 31
// flags is refused.
constexpr int kCategories = 30;

TParameterFileOwner Owner()
{
    return {TVersion(2, 1, 0, 25), "Outlook", kCategories, ".kep"};
}

TBasicBackupInfo Settings(QString password = {})
{
    // Encryption is on exactly when a password is given.
    return {"Outlook", "Backup %d", "C:\\Backups", "Weekly", !password.isEmpty(), password, {}};
}

TBoolArray AllCategories()
{
    return TBoolArray(kCategories, true);
}

// Where the run counter's payload byte stands in a file as the program writes it.
qsizetype RunCountByte()
{
    // The offset is the size of every field before the run counter, plus one byte, which lands on
    // the counter's single Int8 value byte in a freshly saved file.
    const kep::Layout l;
    return (l.format + l.programID + l.programVersion + l.targetID).size() + 1;
}

// The bytes of a file as the program writes it for these settings, up to its password value.
QByteArray BeforePassword(bool encrypt)
{
    // The written fields up to and including the encryption flag. The password value comes next.
    const kep::Layout l;
    return l.format + l.programID + l.programVersion + l.targetID + *l.runCount + l.profileID + l.backupFileName +
           l.targetFolder + l.userComment + kep::Bool(encrypt);
}

class ParameterFile : public testing::Test
{
protected:
    // Paths lie below files/ in the prefix; HostPath gives the real path on disk.
    QString Path(const QString &name) const { return m_prefix.HostPath("files/" + name); }

    QString Write(const QString &name, const QByteArray &bytes) const
    {
        m_prefix.WithFile("files/" + name, bytes);
        return Path(name);
    }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a missing file compares as empty instead
        // of failing the helper.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::unique_ptr<TParameterFile> Load(const QString &path)
    {
        // Loads without a message box; callers check LoadResult themselves.
        auto file = std::make_unique<TParameterFile>(Owner());
        file->LoadFromFile(path, false);
        return file;
    }

    // Saves what the file holds under another name.
    static QByteArray Resave(const TParameterFile &file, const QString &path)
    {
        // A separate copy is saved because SaveToFile moves the saving object's FilePath to the
        // new path, as the smallest-types test shows, and the file passed in would lose its own
        // path.
        TParameterFile copy(Owner());
        copy.LoadFromFile(file.FilePath(), false);
        copy.SaveToFile(path, file.Settings(), file.FileSelections(), file.CategorySelection());
        return Read(path);
    }

    // Mutable so that const helpers such as Write can add files.
    mutable fixtures::TemporaryPrefix m_prefix;
};

// One golden layout: its bytes, the format version text expected after loading, the run count,
// settings and selections.
struct GoldenCase
{
    const char *name;
    kep::Layout layout;
    QString format;
    int runCount;
    TBasicBackupInfo settings;
    TFileSelections selections;
};

class GoldenParameterFile : public ParameterFile, public testing::WithParamInterface<GoldenCase>
{
};

// Every golden layout has category 1 switched off, so each one must load as all categories but
// that one.
TEST_P(GoldenParameterFile, LoadsAndSavesRoundTrip)
{
    const GoldenCase &c = GetParam();
    const QString path = Write("golden.kep", c.layout.Bytes());
    const std::unique_ptr<TParameterFile> file = Load(path);

    ASSERT_EQ(file->LoadResult(), plrLoaded);
    EXPECT_EQ(file->FormatVersion().GetText(), c.format);
    EXPECT_EQ(file->BackupProgramID(), "Kel");
    EXPECT_EQ(file->BackupProgramVersion(), "2.1.0.25");
    EXPECT_EQ(file->TargetProgramID(), "Outlook");
    EXPECT_EQ(file->RunCount(), c.runCount);
    EXPECT_EQ(file->Settings(), c.settings);
    EXPECT_EQ(file->FileSelections(), c.selections);
    TBoolArray flags = AllCategories();
    flags[1] = false;
    EXPECT_EQ(file->CategorySelection(), flags);

    const QByteArray saved = Resave(*file, Path("saved.kep"));
    const std::unique_ptr<TParameterFile> again = Load(Path("saved.kep"));
    ASSERT_EQ(again->LoadResult(), plrLoaded);
    EXPECT_EQ(again->FormatVersion().GetText(), "2.0.0.0");
    EXPECT_EQ(again->RunCount(), c.runCount);
    EXPECT_EQ(again->Settings(), c.settings);
    EXPECT_EQ(again->FileSelections(), c.selections);
    EXPECT_EQ(again->CategorySelection(), flags);
    // Equal bytes from the second save make the written form a fixed point of loading and saving.
    EXPECT_EQ(Resave(*again, Path("again.kep")), saved) << "save, load, save changes no byte";
}

// Run count 5 as Int8, category 1 switched off, and one selection for category 3 "Signatures"
// whose two items are stored as CRLF-terminated lines.
kep::Layout GoldenLayout()
{
    kep::Layout layout;
    layout.runCount = kep::Int8(5);
    layout.flags[1] = false;
    layout.selections = {{kep::Int8(3), kep::Ansi("Signatures"), kep::Int8(2), kep::Ansi("Work\r\nHome\r\n")}};
    return layout;
}

// The loaded form of GoldenLayout's selection: the trailing line break yields no empty third item.
const TFileSelections kGoldenSelections{{3, "Signatures", 2, {"Work", "Home"}}};

GoldenCase WithQuickBackupName()
{
    kep::Layout layout = GoldenLayout();
    layout.quickBackupName = kep::Ansi("Friday");
    TBasicBackupInfo settings = Settings();
    settings.QuickBackupName = "Friday";
    return {"Format2WithQuickBackupName", layout, "2.0.0.0", 5, settings, kGoldenSelections};
}

GoldenCase WithoutQuickBackupName()
{
    kep::Layout layout = GoldenLayout();
    layout.quickBackupName.reset();
    return {"Format2WithoutQuickBackupName", layout, "2.0.0.0", 5, Settings(), kGoldenSelections};
}

GoldenCase BeforeRunCounter()
{
    kep::Layout layout = GoldenLayout();
    layout.format = kep::Ansi("1.4.0.0");
    layout.runCount.reset();
    layout.quickBackupName.reset();
    return {"Format1_4WithoutRunCounter", layout, "1.4.0.0", 0, Settings(), kGoldenSelections};
}

// A password stored as a plain Ansi string loads as it stands.
GoldenCase ClearPassword()
{
    kep::Layout layout = GoldenLayout();
    layout.encrypt = kep::Bool(true);
    layout.password = kep::Ansi("secret");
    return {"ClearPassword", layout, "2.0.0.0", 5, Settings("secret"), kGoldenSelections};
}

// The same values in wider types. 70000 needs Int32, and items separated by a lone "\n" and a lone
// "\r" still split into two.
GoldenCase WideAndUtf8Strings()
{
    kep::Layout layout = GoldenLayout();
    layout.programID = kep::Wide("Kel");
    layout.profileID = kep::Wide("Outlook");
    layout.backupFileName = kep::Utf8("Backup %d");
    layout.targetFolder = kep::Wide("C:\\Daten\\M\u00fcller");
    layout.userComment = kep::Utf8("W\u00f6chentlich \u20ac");
    layout.runCount = kep::Int32(70000);
    layout.categoryCount = kep::Int32(kCategories);
    layout.quickBackupName = kep::LongAnsi("Friday");
    layout.selections = {{kep::Int16(3), kep::Utf8("Signatures"), kep::Int32(2), kep::Utf8("W\u00f6rk\nHome\r")}};
    TBasicBackupInfo settings = Settings();
    settings.TargetFolder = "C:\\Daten\\M\u00fcller";
    settings.UserComment = "W\u00f6chentlich \u20ac";
    settings.QuickBackupName = "Friday";
    return {"WideAndUtf8Strings", layout, "2.0.0.0", 70000, settings, {{3, "Signatures", 2, {"W\u00f6rk", "Home"}}}};
}

INSTANTIATE_TEST_SUITE_P(Layouts, GoldenParameterFile,
                         testing::Values(WithQuickBackupName(), WithoutQuickBackupName(), BeforeRunCounter(),
                                         ClearPassword(), WideAndUtf8Strings()),
                         [](const testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

// SaveToFile picks the smallest type for each value: run count 0 becomes Int8 and the quick backup
// name Ansi, which gives GoldenLayout with run count 0. Hex strings make a difference easy to
// read.
TEST_F(ParameterFile, WritesTheLayoutInItsSmallestTypes)
{
    TParameterFile file(Owner());
    TBoolArray flags = AllCategories();
    flags[1] = false;
    TBasicBackupInfo settings = Settings();
    settings.QuickBackupName = "Friday";
    file.SaveToFile(Path("written"), settings, kGoldenSelections, flags);

    kep::Layout expected = GoldenLayout();
    expected.runCount = kep::Int8(0);
    expected.quickBackupName = kep::Ansi("Friday");
    EXPECT_EQ(Read(Path("written.kep")).toHex(), expected.Bytes().toHex());
    EXPECT_EQ(file.FilePath(), Path("written.kep"));
}

// The extension is added unless the name ends in ".kep" with exactly that case, so "upper.KEP"
// becomes "upper.KEP.kep". Missing folders on the way are created.
TEST_F(ParameterFile, AppendsTheExtensionUnlessTheNameEndsInItExactly)
{
    const struct
    {
        const char *name;
        const char *saved;
    } cases[] = {{"plain", "plain.kep"}, {"same.kep", "same.kep"}, {"upper.KEP", "upper.KEP.kep"},
                 {"other.txt", "other.txt.kep"}, {"nested/folders/deep", "nested/folders/deep.kep"}};
    for (const auto &c : cases) {
        TParameterFile file(Owner());
        file.SaveToFile(Path(c.name), Settings(), {}, AllCategories());
        EXPECT_TRUE(QFile::exists(Path(c.saved))) << c.name;
        EXPECT_EQ(file.FilePath(), Path(c.saved));
    }
}

// Each case is loaded twice, first without a message and then with one, and both loads must give
// the same result. A folder named like the file counts as missing, and 29 categories against the
// owner's 30 count as invalid.
TEST_F(ParameterFile, LoadFailuresGiveTheirResultAndMessage)
{
    kep::Layout twentyNine;
    twentyNine.categoryCount = kep::Int8(29);
    twentyNine.flags = QList<bool>(29, true);
    const QString invalid = Write("29.kep", twentyNine.Bytes());
    const QString folder = Path("folder.kep");
    QDir().mkpath(folder);

    const struct
    {
        QString path;
        TParameterFileLoadResult result;
        QString message;
    } cases[] = {
        {invalid, plrInvalidStructure,
         "The parameter file has an invalid structure and cannot be loaded. It may be damaged or belong to "
         "another program:\r\n\r\n" + invalid + "\r\n\r\n(Error 10273)"},
        {Path("missing.kep"), plrFileMissing,
         "The parameter file was not found:\r\n\r\n" + Path("missing.kep") + "\r\n\r\n(Error 10274)"},
        {folder, plrFileMissing, "The parameter file was not found:\r\n\r\n" + folder + "\r\n\r\n(Error 10274)"},
    };
    for (const auto &c : cases) {
        // ScopedRecording collects the message boxes shown while it lives.
        fixtures::ScopedRecording recording;
        TParameterFile file(Owner());
        file.LoadFromFile(c.path, false);
        EXPECT_EQ(file.LoadResult(), c.result) << c.path.toStdString();
        EXPECT_TRUE(recording.recorder().boxes.isEmpty()) << "no message unless asked";

        file.LoadFromFile(c.path, true);
        EXPECT_EQ(file.LoadResult(), c.result);
        ASSERT_EQ(recording.recorder().boxes.size(), 1);
        EXPECT_EQ(recording.recorder().boxes[0].text, c.message);
    }
}

TEST_F(ParameterFile, AFileThatCannotBeOpenedGivesResult8)
{
    // Root can open the file whatever its permissions, so the test would not fail the open.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens every file";
    const QString path = Write("locked.kep", kep::Layout().Bytes());
    // An empty permission set takes away read access.
    QFile::setPermissions(path, QFileDevice::Permissions());
    fixtures::ScopedRecording recording;
    TParameterFile file(Owner());
    file.LoadFromFile(path, true);
    EXPECT_EQ(file.LoadResult(), plrCannotOpen);
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    EXPECT_EQ(recording.recorder().boxes[0].text,
              "The parameter file cannot be opened. Ensure that you may read it and that it is not in use by "
              "another program:\r\n\r\n" + path + "\r\n\r\n(Error 10275)");
}

TEST_F(ParameterFile, DamagedStructuresGiveResult6)
{
    const auto with = [](auto change) {
        kep::Layout layout;
        change(layout);
        return layout.Bytes();
    };
    const kep::Selection selection{kep::Int8(3), kep::Ansi("Signatures"), kep::Int8(1), kep::Ansi("Work\r\n")};
    // selectionsKept is the number of selections read before the fault. Only the item-count case
    // reaches its one selection before failing.
    const struct
    {
        const char *name;
        QByteArray bytes;
        size_t selectionsKept;
    } cases[] = {
        {"29 flags", with([](kep::Layout &l) { l.categoryCount = kep::Int8(29); l.flags.resize(29); }), 0},
        {"31 flags", with([](kep::Layout &l) { l.categoryCount = kep::Int8(31); l.flags.resize(31); }), 0},
        {"fewer flags than counted", with([](kep::Layout &l) { l.flags.resize(29); }), 0},
        {"more selections than flags", with([](kep::Layout &l) { l.selectionCount = kep::Int8(31); }), 0},
        {"negative selection count", with([](kep::Layout &l) { l.selectionCount = kep::Int8(-1); }), 0},
        {"category index past the flags",
         with([&](kep::Layout &l) { l.selections = {selection}; l.selections[0].categoryIndex = kep::Int8(30); }), 0},
        {"item count not the number of lines",
         with([&](kep::Layout &l) { l.selections = {selection}; l.selections[0].itemCount = kep::Int8(2); }), 1},
        {"encryption flag not a Boolean", with([](kep::Layout &l) { l.encrypt = kep::Int8(1); }), 0},
        {"password of another type", with([](kep::Layout &l) { l.password = kep::Int8(1); }), 0},
        {"password blob cut off",
         with([](kep::Layout &l) { l.password = kep::Binary({}).left(1) + QByteArray::fromHex("e8030000") + "abc"; }),
         0},
        {"program ID not a string", with([](kep::Layout &l) { l.programID = kep::Bool(true); }), 0},
        {"empty file", {}, 0},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<TParameterFile> file = Load(Write("damaged.kep", c.bytes));
        EXPECT_EQ(file->LoadResult(), plrInvalidStructure) << c.name;
        EXPECT_EQ(file->FileSelections().size(), c.selectionsKept) << c.name;
    }

    // Every strict prefix of a valid file is refused, from zero bytes up to one byte short.
    kep::Layout valid = GoldenLayout();
    const QByteArray bytes = valid.Bytes();
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(Load(Write("cut.kep", bytes.left(length)))->LoadResult(), plrInvalidStructure) << length;
}

// Without a profile (a prefix without Outlook) the program knows no
// categories: a sound file still loads, with its own count, so that only a
// damaged one is called damaged.
TEST_F(ParameterFile, AnOwnerWithoutCategoriesTakesTheFilesCount)
{
    // With no categories known, the owner takes the count stored in the file, so the sound golden
    // file loads 30 flags. Fewer flags than counted, or a count far beyond the flags present, is
    // still invalid.
    const auto load = [this](const QByteArray &bytes) {
        TParameterFile file({TVersion(2, 1, 0, 25), "Outlook", 0, ".kep"});
        file.LoadFromFile(Write("unknown.kep", bytes), false);
        return file;
    };
    const TParameterFile sound = load(GoldenLayout().Bytes());
    EXPECT_EQ(sound.LoadResult(), plrLoaded);
    EXPECT_EQ(sound.CategorySelection().size(), std::size_t(kCategories));

    kep::Layout fewerFlags = GoldenLayout();
    fewerFlags.flags.resize(29);
    kep::Layout hugeCount = GoldenLayout();
    hugeCount.categoryCount = kep::Int32(0x7fffffff);
    for (const QByteArray &damaged : {QByteArray(), fewerFlags.Bytes(), hugeCount.Bytes()})
        EXPECT_EQ(load(damaged).LoadResult(), plrInvalidStructure) << damaged.size();
}

// The byte after the encryption flag must be 0x0A, the binary value that follows the flag. The
// password must not appear in the file in any of the three encodings tried, and it loads back
// intact for the same user.
TEST_F(ParameterFile, StoresThePasswordProtectedForTheUser)
{
    const QString password = "Geheim\u20ac!";
    TParameterFile file(Owner());
    file.SaveToFile(Path("secret.kep"), Settings(password), {}, AllCategories());
    const QByteArray bytes = Read(Path("secret.kep"));

    const QByteArray before = BeforePassword(true);
    ASSERT_TRUE(bytes.startsWith(before));
    EXPECT_EQ(bytes.at(before.size()), char(0x0A)) << "a binary value follows the encryption flag";
    for (const QByteArray &clear : {password.toUtf8(), QByteArray("Geheim"), kep::Wide("Geheim").mid(5)})
        EXPECT_FALSE(bytes.contains(clear));

    const std::unique_ptr<TParameterFile> loaded = Load(Path("secret.kep"));
    EXPECT_EQ(loaded->LoadResult(), plrLoaded);
    EXPECT_EQ(loaded->Settings().Password, password);
    EXPECT_FALSE(loaded->PasswordUnreadable());
}

// XDG_DATA_HOME is pointed at an empty folder, so the key that protected the password cannot be
// found. The password loads as empty, EncryptBackup stays on, and one hint box is shown.
TEST_F(ParameterFile, AnotherUsersPasswordLoadsEmptyWithAHintAndIsKept)
{
    TParameterFile original(Owner());
    original.SaveToFile(Path("theirs.kep"), Settings("theirs"), {}, AllCategories());
    const QByteArray bytes = Read(Path("theirs.kep"));

    QTemporaryDir otherHome;
    fixtures::ScopedEnvironment otherUser("XDG_DATA_HOME", QFile::encodeName(otherHome.path()));
    fixtures::ScopedRecording recording;
    TParameterFile file(Owner());
    file.LoadFromFile(Path("theirs.kep"), true);
    EXPECT_EQ(file.LoadResult(), plrLoaded);
    EXPECT_TRUE(file.PasswordUnreadable());
    EXPECT_EQ(file.Settings().Password, "");
    EXPECT_TRUE(file.Settings().EncryptBackup);
    ASSERT_EQ(recording.recorder().boxes.size(), 1);
    EXPECT_EQ(recording.recorder().boxes[0].text,
              "The backup password stored in the parameter file cannot be read by this user on this computer. The "
              "settings were loaded without the password; please enter it again and save the parameter "
              "file:\r\n\r\n" + Path("theirs.kep") + "\r\n\r\n(Hint 10289)");

    // IncrementRunCount rewrites the file: the counter goes from 0 to 1, still in one Int8 byte,
    // so the length stays the same and only that byte differs, while the unreadable blob is kept.
    file.IncrementRunCount();
    QByteArray counted = bytes;
    counted[RunCountByte()] = 1;
    EXPECT_EQ(Read(Path("theirs.kep")).toHex(), counted.toHex()) << "the unreadable blob is kept";

    // Saving with a new password replaces the kept blob with one this user can read.
    file.SaveToFile(Path("theirs.kep"), Settings("mine"), {}, AllCategories());
    EXPECT_EQ(Load(Path("theirs.kep"))->Settings().Password, "mine");
}

// A legacy file with a clear Ansi password is rewritten by IncrementRunCount with the password
// protected. It reloads as "secret" with run count 1.
TEST_F(ParameterFile, AClearPasswordIsWrittenBackProtected)
{
    kep::Layout legacy;
    legacy.encrypt = kep::Bool(true);
    legacy.password = kep::Ansi("secret");
    const std::unique_ptr<TParameterFile> file = Load(Write("legacy.kep", legacy.Bytes()));
    ASSERT_EQ(file->Settings().Password, "secret");

    file->IncrementRunCount();
    const QByteArray saved = Read(file->FilePath());
    EXPECT_FALSE(saved.contains("secret"));
    QByteArray before = BeforePassword(true);
    before[RunCountByte()] = 1;
    ASSERT_TRUE(saved.startsWith(before));
    EXPECT_EQ(saved.at(before.size()), char(0x0A));
    const std::unique_ptr<TParameterFile> again = Load(file->FilePath());
    EXPECT_EQ(again->Settings().Password, "secret");
    EXPECT_EQ(again->RunCount(), 1);
}

TEST_F(ParameterFile, AFailedSaveKeepsTheOldFile)
{
    TParameterFile file(Owner());
    file.SaveToFile(Path("kept.kep"), Settings(), {}, AllCategories());
    const QByteArray old = Read(Path("kept.kep"));

    // The key cannot be made where a file stands in for the data folder.
    const QString notAFolder = Write("not-a-folder", "x");
    // With XDG_DATA_HOME naming a regular file, the key cannot be created, so SaveToFile throws
    // before it replaces the old file.
    fixtures::ScopedEnvironment brokenHome("XDG_DATA_HOME", QFile::encodeName(notAFolder));
    try {
        file.SaveToFile(Path("kept.kep"), Settings("new"), {}, AllCategories());
        FAIL() << "saved without protecting the password";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "The backup password cannot be protected for the current user, so the parameter "
                                   "file was not saved. Ensure that the program can create its key file in your "
                                   "data folder.");
    }
    EXPECT_EQ(Read(Path("kept.kep")), old);

    // A target folder below a regular file cannot be created either. After both failures, only the
    // two files written by the test remain in the folder.
    EXPECT_THROW(file.SaveToFile(notAFolder + "/inside", Settings(), {}, AllCategories()), Exception)
        << "a folder that cannot be made";
    EXPECT_EQ(QDir(Path("")).entryList(QDir::Files), QStringList({"kept.kep", "not-a-folder"}))
        << "no temporary file is left";
}

// 127 is the largest Int8, so 128 is rewritten as Int16. The expected bytes also hold the quick
// backup name as an empty Wide value.
TEST_F(ParameterFile, IncrementRunCountSavesUnderTheStoredPath)
{
    kep::Layout layout = GoldenLayout();
    layout.runCount = kep::Int8(127);
    const std::unique_ptr<TParameterFile> file = Load(Write("count.kep", layout.Bytes()));
    ASSERT_EQ(file->RunCount(), 127);
    file->IncrementRunCount();

    layout.runCount = kep::Int16(128);
    layout.quickBackupName = kep::Wide({});
    EXPECT_EQ(Read(Path("count.kep")).toHex(), layout.Bytes().toHex());
    EXPECT_EQ(Load(Path("count.kep"))->RunCount(), 128);
}

// Two runs that loaded the file at the same start each raise the counter the
// file holds when they count, not the one they loaded.
TEST_F(ParameterFile, RunsThatLoadedTheSameFileEachCount)
{
    // The first increment writes 1 to the file. The second reads that 1, although it loaded 0, and
    // writes 2.
    TParameterFile saved(Owner());
    saved.SaveToFile(Path("shared.kep"), Settings(), {}, AllCategories());
    const std::unique_ptr<TParameterFile> first = Load(Path("shared.kep"));
    const std::unique_ptr<TParameterFile> second = Load(Path("shared.kep"));

    first->IncrementRunCount();
    second->IncrementRunCount();

    EXPECT_EQ(second->RunCount(), 2);
    EXPECT_EQ(Load(Path("shared.kep"))->RunCount(), 2);
}

// IndexOfCategoryItems returns the first selection whose ID matches exactly in case, so the second
// "Signatures" at index 2 is never returned, and "signatures" or an empty ID gives -1. The saved
// selections load back unchanged.
TEST_F(ParameterFile, FindsCategoryItemsByExactID)
{
    TParameterFile file(Owner());
    file.SaveToFile(Path("items"), Settings(),
                    {{3, "Signatures", 1, {"Work"}}, {5, "Stationery", 0, {}}, {7, "Signatures", 1, {"Home"}}},
                    AllCategories());
    EXPECT_EQ(file.IndexOfCategoryItems("Signatures"), 0);
    EXPECT_EQ(file.IndexOfCategoryItems("Stationery"), 1);
    EXPECT_EQ(file.IndexOfCategoryItems("signatures"), -1);
    EXPECT_EQ(file.IndexOfCategoryItems(""), -1);
    EXPECT_EQ(Load(file.FilePath())->FileSelections(), file.FileSelections());
}

} // namespace
