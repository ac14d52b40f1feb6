/*
 * Tests parsing, printing and comparing of the four-part version type, the mappings to Office and
 * Windows version values and their texts, the file info list, and interface lookup through
 * TZqInterfacedObject. Table-driven cases trace edge inputs. The file list test builds files
 * inside a temporary prefix and reaches them through a C: drive path.
 */
#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqCommonTypes.h"
#include "functions/ZqInterfacedObject.h"
#include "fixtures/TemporaryPrefix.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, ParsesAndPrints)
{
    struct Case { const char *text; const char *expected; };
    // Missing parts become 0, a non-numeric part becomes 0, parts after the fourth are dropped,
    // and leading zeros are ignored. A part as large as 4294967295 reads as 0.
    const Case cases[] = {
        {"", "0.0.0.0"},       {"3", "3.0.0.0"},          {"1.5", "1.5.0.0"},
        {"1.x.2.3", "1.0.2.3"}, {"1.2.3.4.5", "1.2.3.4"}, {"01.002.0.0", "1.2.0.0"},
        {"2.1.0.25", "2.1.0.25"}, {"4294967295.1", "0.1.0.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TVersion::CreateFromText(c.text).GetText(), c.expected) << c.text;
    EXPECT_EQ(TVersion::CreateFromText("2.1.0.25").GetShortText(), "2.1");
    TVersion version(9, 9, 9, 9);
    // SetText replaces all four parts, so the parts the text leaves out go back to 0 rather than
    // keeping 9.
    version.SetText("4.5");
    EXPECT_EQ(version, TVersion(4, 5, 0, 0));
}

TEST(Version, Compares)
{
    struct Case { const char *first; const char *second; int depth; int expected; };
    const Case cases[] = {
        {"2.5.0.0", "2.4.9.9", 0, 1}, {"2.5.0.0", "2.4.9.9", 2, 1}, {"2.5.0.0", "2.4.9.9", 1, 0},
        {"2.4.0.1", "2.4.0.0", 2, 0}, {"2.4.0.1", "2.4.0.0", 0, 1}, {"2.4.0.0", "2.4.0.1", 0, 2},
        {"1.0.0.0", "2.0.0.0", 7, 2}, {"3.1.4.1", "3.1.4.1", 0, 0}, {"2.10", "2.9", 2, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareVersions(TVersion::CreateFromText(c.first), TVersion::CreateFromText(c.second), c.depth),
                  c.expected)
            << c.first << " " << c.second << " " << c.depth;
        EXPECT_EQ(CompareVersionText(TVersion::CreateFromText(c.first), c.second, c.depth), c.expected);
    }
    EXPECT_TRUE(TVersion(1, 5, 0, 0).IsAtLeast("1.5.0.0"));
    EXPECT_FALSE(TVersion(1, 4, 9, 9).IsAtLeast("1.5"));
    // The comparison is numeric per part, so minor 10 passes against 9.99.
    EXPECT_TRUE(TVersion(1, 10, 0, 0).IsAtLeast("1.9.99"));
}

TEST(OfficeVersion, MappingsAndTexts)
{
    // The mapping follows the major version alone (9, 12 and 14 here, whatever the later parts
    // are); 8, 15 and no version at all give ovUnknown.
    EXPECT_EQ(OfficeVersionOf(TVersion(12, 0, 0, 0)), ov2007);
    EXPECT_EQ(OfficeVersionOf(TVersion(9, 0, 0, 0)), ov2000);
    EXPECT_EQ(OfficeVersionOf(TVersion(14, 0, 6029, 1000)), ov2010);
    EXPECT_EQ(OfficeVersionOf(TVersion(8, 0, 0, 0)), ovUnknown);
    EXPECT_EQ(OfficeVersionOf(TVersion(15, 0, 0, 0)), ovUnknown);
    EXPECT_EQ(OfficeVersionOf(std::nullopt), ovUnknown);

    EXPECT_EQ(OfficeVersionName(ov2010v13), "Office 2010 v13");
    EXPECT_EQ(OfficeVersionName(ovUnknown), "Unknown");
    // ovNone gives empty texts, while ovUnknown has a name but no number.
    EXPECT_EQ(OfficeVersionName(ovNone), "");
    EXPECT_EQ(OfficeVersionNumber(ov98), "8.0");
    EXPECT_EQ(OfficeVersionNumber(ov2010), "14.0");
    EXPECT_EQ(OfficeVersionNumber(ovUnknown), "");
    EXPECT_EQ(OfficeVersionNumber(ovNone), "");
}

TEST(WindowsVersion, IdentifiersAndTexts)
{
    EXPECT_EQ(WindowsVersionText(wvXP, true), "wvXP");
    EXPECT_EQ(WindowsVersionText(wvXP, false), "Windows XP");
    EXPECT_EQ(WindowsVersionText(wvOther, false), "Unknown");
    EXPECT_EQ(WindowsVersionText(wvWin7, true), "wvWin7");
    // The identifier text is matched without regard to case; the display name is not accepted and
    // gives wvOther.
    EXPECT_EQ(WindowsVersionOfText("wvxp"), wvXP);
    EXPECT_EQ(WindowsVersionOfText("WVWIN7"), wvWin7);
    EXPECT_EQ(WindowsVersionOfText("Windows XP"), wvOther);
    EXPECT_EQ(WindowsVersionOfText("wvOther"), wvOther);
    // Every value from wvOther to wvWin7 must survive the trip through its identifier text.
    for (int v = wvOther; v <= wvWin7; ++v)
        EXPECT_EQ(WindowsVersionOfText(WindowsVersionText(TWindowsVersion(v), true)), v);
}

TEST(FileInfoList, SortByDateNewestFirst)
{
    TFileInfoList list;
    // The days are added out of order (1, 3, 2), so the sort must reorder them to 3, 2, 1.
    for (int day : {1, 3, 2}) {
        TFileInfo info;
        info.FileName = QString::number(day);
        info.FileDate = platform::EncodeDateTime(2026, 5, day);
        list.Add(info);
    }
    list.SortByDate();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0).FileName, "3");
    EXPECT_EQ(list.GetItem(1).FileName, "2");
    EXPECT_EQ(list.GetItem(2).FileName, "1");
}

TEST(FileInfoList, AddsFilesAndEmptyRecordsForMissingOnes)
{
    // Files are written under drive_c/backups and searched as "C:\Backups\". The recursive search
    // picks up sub/c.kel, and the mask skips b.txt.
    fixtures::TemporaryPrefix prefix;
    for (const char *name : {"a.kel", "b.txt", "sub/c.kel"})
        prefix.WithFile(QStringLiteral("drive_c/backups/") + name, "12345");

    TFileInfoList list;
    list.AddFiles("C:\\Backups\\", "*.kel", true);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).FilePath, "C:\\Backups\\a.kel");
    EXPECT_EQ(list.GetItem(0).Folder, "C:\\Backups\\");
    EXPECT_EQ(list.GetItem(0).Extension, ".kel");
    // Each file holds five bytes, and the date is only checked to be a real one.
    EXPECT_EQ(list.GetItem(0).Size, 5);
    EXPECT_GT(list.GetItem(0).FileDate, 40000.0);
    EXPECT_EQ(list.GetItem(1).FileName, "c.kel");

    // A missing file still adds an entry, with an empty path, size 0 and date 0.
    list.AddFile("C:\\Backups\\missing.kel");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(2).FilePath, "");
    EXPECT_EQ(list.GetItem(2).Size, 0);
    EXPECT_EQ(list.GetItem(2).FileDate, 0.0);
}

struct IGreeting
{
    virtual ~IGreeting() = default;
    virtual QString Greet() const = 0;
};

// QueryInterface on a base reference finds IGreeting through the derived object, while a plain
// TZqInterfacedObject gives nullptr.
struct Greeter : TZqInterfacedObject, IGreeting
{
    QString Greet() const override { return "hi"; }
};

TEST(ZqInterfacedObject, QueryInterface)
{
    Greeter greeter;
    TZqInterfacedObject &base = greeter;
    ASSERT_NE(base.QueryInterface<IGreeting>(), nullptr);
    EXPECT_EQ(base.QueryInterface<IGreeting>()->Greet(), "hi");
    TZqInterfacedObject plain;
    EXPECT_EQ(plain.QueryInterface<IGreeting>(), nullptr);
}

} // namespace
