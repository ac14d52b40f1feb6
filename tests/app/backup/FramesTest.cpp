/*
 * Tests the Outlook backup frames on one sample machine whose default profile is looked up once
 * per suite. The category frame reaches its boxes by index 1 to 29. The tests check its box names,
 * its enabling from a profile, its quick selections and its captions for each Windows and Office
 * version. The status frame holds thirty labels indexed from 0. The data-file list is fed values
 * built by DataFile and checked for row order, tooltips and ticking by file list.
 */
#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/ZqGlyphLabel.h"
#include "backup/AppProfile.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookApplication.h"
#include "fixtures/SampleMachine.h"
#include "functions/Mnemonics.h"
#include "platform/Exception.h"
#include "samplemachine/SampleMachine.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Walks the boxes in index order, so the result lines up with the expected lists. Index 0 is
// skipped because GetCheckBox(0) throws.
QStringList CheckedNames(const TDataSelectionFrame &frame)
{
    QStringList names;
    for (int index = 1; index < 30; ++index)
        if (frame.IsCategoryChecked(index))
            names << frame.GetCheckBox(index)->objectName();
    return names;
}

class Frames : public testing::Test
{
protected:
    // The machine is created first and deleted last, so the application lives within it. Only the
    // default profile gets RecreateCategories. s_profile stays null when no profile name matches,
    // which the tests that use it assert against.
    static void SetUpTestSuite()
    {
        s_machine = new fixtures::SampleMachine;
        // release() hands ownership to the raw static pointer, which TearDownTestSuite deletes.
        s_outlook = TBackupTargetApplication::Create<TOutlookApplication>().release();
        for (int i = 0; i < s_outlook->Profiles().GetCount(); ++i) {
            TAppProfile &profile = s_outlook->Profiles().GetProfile(i);
            if (profile.Name() == QString::fromUtf16(samplemachine::DefaultProfile)) {
                profile.RecreateCategories();
                s_profile = &profile;
            }
        }
    }
    static void TearDownTestSuite()
    {
        // Deleted in the reverse order of creation.
        delete s_outlook;
        delete s_machine;
    }

    static fixtures::SampleMachine *s_machine;
    static TOutlookApplication *s_outlook;
    static TAppProfile *s_profile;
};

fixtures::SampleMachine *Frames::s_machine = nullptr;
TOutlookApplication *Frames::s_outlook = nullptr;
TAppProfile *Frames::s_profile = nullptr;

TEST_F(Frames, TheCategoryFrameReachesTwentyNineBoxesByCategoryIndex)
{
    TOLDataSelection1Frame frame;
    const QStringList expected{
        "MailAccountsCB",   "ExchangeAccountsCB", "FaxMobileCB",        "RSSFeedsCB",       "SenderSettingsCB",
        "WindowsContactsCB", "WindowsABookCB",    "OfflineABookCB",     "SignaturesCB",     "CategoriesCB",
        "TemplatesCB",      "NicknamesCB",        "FormsCB",            "SettingsCB",       "MenuBarCB",
        "OutlookBarCB",     "NavBarCB",           "WindowsCalendarCB",  "DictionaryCB",     "CorrectionListsCB",
        "PrinterSettingsCB", "VBAProjectsCB",     "FirefoxBMCB",        "IEFavoritesCB",    "CookieSettingsCB",
        "IESiteSettingsCB", "RibbonsCB",          "OneNoteNotebooksCB", "LookeenDataCB"};
    // Boxes are numbered from 1 while the expected list starts at 0, hence index - 1.
    for (int index = 1; index < 30; ++index)
        EXPECT_EQ(frame.GetCheckBox(index)->objectName(), expected[index - 1]) << index;
    EXPECT_THROW(frame.GetCheckBox(0), EAssertionFailed);
    EXPECT_THROW(frame.GetCheckBox(30), EAssertionFailed);
    EXPECT_EQ(frame.GetCheckBox(14)->text(), u"Program settings");

    // The array has 30 slots with slot 0 left null, so it can be indexed directly by category
    // index.
    TCheckBoxArray boxes;
    frame.GetCheckBoxArray(boxes);
    ASSERT_EQ(boxes.size(), 30u);
    EXPECT_EQ(boxes[0], nullptr);
    EXPECT_EQ(boxes[29], frame.GetCheckBox(29));
}

TEST_F(Frames, AProfileEnablesAndTicksTheCategoriesThatHaveFilesAndAllTicksOnlyThose)
{
    ASSERT_NE(s_profile, nullptr);
    TOLDataSelection1Frame frame;
    // A box is enabled and ticked exactly when the profile has that category and the category has
    // files. A missing category counts as having no files.
    frame.ShowProfileCategories(*s_profile);
    for (int index = 1; index < 30; ++index) {
        const bool hasFiles = s_profile->GetCategory(index) && s_profile->GetCategory(index)->HasFiles();
        EXPECT_EQ(frame.GetCheckBox(index)->isEnabled(), hasFiles) << index;
        EXPECT_EQ(frame.IsCategoryChecked(index), hasFiles) << index;
    }
    const QStringList shown = CheckedNames(frame);
    ASSERT_FALSE(shown.isEmpty());

    QTest::mouseClick(frame.SelectNoneBt, Qt::LeftButton);
    EXPECT_TRUE(CheckedNames(frame).isEmpty());
    // With box 1 disabled, Select All leaves it unticked. The expected list is therefore the
    // profile's ticked set minus MailAccountsCB, which assumes that Select All skips disabled
    // boxes.
    frame.GetCheckBox(1)->setEnabled(false);
    QTest::mouseClick(frame.SelectAllBt, Qt::LeftButton);
    QStringList expected = shown;
    expected.removeAll(QStringLiteral("MailAccountsCB"));
    EXPECT_EQ(CheckedNames(frame), expected);
}

TEST_F(Frames, QuickSelectionsTickOnlyTheirKindOfData)
{
    ASSERT_NE(s_profile, nullptr);
    TOLDataSelection1Frame frame;
    TBackupCategoryArray categories;
    // The array is filled from index 0, so categories[index] lines up with box index; the same
    // holds in the loop below.
    for (int index = 0; index < s_profile->CategoryCount(); ++index)
        categories.push_back(s_profile->GetCategory(index));
    frame.CheckMailData(categories);
    for (int index = 1; index < 30; ++index) {
        const TBackupCategory *category = categories[std::size_t(index)];
        EXPECT_EQ(frame.IsCategoryChecked(index), category && category->HasFiles() && category->IsMailData()) << index;
    }
    // A shorter array unticks the boxes beyond it.
    categories.resize(5);
    frame.CheckTargetAppData(categories);
    for (int index = 5; index < 30; ++index)
        EXPECT_FALSE(frame.IsCategoryChecked(index)) << index;

    // Every state is ticked first, so the unticking of boxes 1, 2, 3, 10 and 14 comes from
    // EnableAccountCategories(false). Box 9 staying ticked shows that it is not one of the boxes
    // this call touches.
    frame.SetCheckedStates(TBoolArray(30, true));
    frame.EnableAccountCategories(false);
    for (const int index : {1, 2, 3, 10, 14}) {
        EXPECT_FALSE(frame.GetCheckBox(index)->isEnabled()) << index;
        EXPECT_FALSE(frame.IsCategoryChecked(index)) << index;
    }
    EXPECT_TRUE(frame.IsCategoryChecked(9));
}

struct VersionCase
{
    const char *name;
    TWindowsVersion windows;
    TOfficeVersion office;
    QStringList captions; // of the boxes 7, 6, 18, 10 and 4
};

class VersionCaptions : public testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionCaptions, NameWhatTheSystemHolds)
{
    TOLDataSelection1Frame frame;
    frame.SetVersionCaptions(GetParam().windows, GetParam().office);
    QStringList captions;
    for (const int index : {7, 6, 18, 10, 4})
        captions << frame.GetCheckBox(index)->text();
    EXPECT_EQ(captions, GetParam().captions);
}

// The generator names each instance after its case, e.g.
// Systems/VersionCaptions.NameWhatTheSystemHolds/XpWithOutlook2007. A feature the system lacks
// gets a note in its caption. On XP, contacts and calendar say "from Win. Vista onwards". With
// Outlook XP, RSS says "from OL 2007 onwards".
INSTANTIATE_TEST_SUITE_P(
    Systems, VersionCaptions,
    testing::Values(VersionCase{"XpWithOutlook2007", wvXP, ov2007,
                                {"Windows Address book", "Windows Contacts (from Win. Vista onwards)",
                                 "Windows calendar (from Win. Vista onwards)", "Categories (from OL XP in PST-file)",
                                 "RSS Feeds"}},
                    VersionCase{"Windows7WithOutlookXp", wvWin7, ovXP,
                                {"Windows Address Book (till Win. XP)", "Windows Contact", "Windows Calendar",
                                 "Categories", "RSS Feeds (from OL 2007 onwards)"}}),
    [](const testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

TEST_F(Frames, TheStatusFrameHasThirtyGlyphLabelsInCategoryOrder)
{
    TOLStatusLabelFrame frame;
    // Unlike the category frame, this frame indexes from 0, with slot 0 being DatafilesLb; index
    // 30 is rejected.
    ASSERT_EQ(frame.LabelCount(), 30);
    EXPECT_EQ(frame.GetLabel(0)->objectName(), u"DatafilesLb");
    EXPECT_EQ(frame.GetLabel(14)->text(), u"Settings");
    EXPECT_EQ(frame.GetLabel(29)->objectName(), u"LookeenDataLb");
    EXPECT_THROW(frame.GetLabel(30), EAssertionFailed);
    frame.GetLabel(3)->SetGlyphStatus(TGlyphStatus::gsActive);
    EXPECT_EQ(frame.GetLabel(3)->GlyphStatus(), TGlyphStatus::gsActive);
    frame.DisableAll();
    for (int index = 0; index < 30; ++index)
        EXPECT_FALSE(frame.GetLabel(index)->isEnabled()) << index;
}

// SystemPath is read before paths is moved into Paths, because the moved-from list may no longer
// hold that first path. An empty list gives an empty SystemPath through value(0).
TOLDataFile DataFile(const QString &name, QStringList paths, bool isDefault = false)
{
    TOLDataFile file;
    file.DisplayName = name;
    file.Comment = name + QStringLiteral(" comment");
    file.SystemPath = paths.value(0);
    file.Paths = std::move(paths);
    file.IsDefault = isDefault;
    return file;
}

TEST(DataFileList, ShowsTheDefaultFileFirstAndTicksByFileList)
{
    TOLDatafilesListViewFrame frame;
    frame.SetShowDirectoryColumn(true);
    // Mail is passed second but marked default, so it must appear first; the other rows keep their
    // given order.
    frame.ShowDataFiles({DataFile("Archive", {"C:\\a.pst"}), DataFile("Mail", {"C:\\m.pst"}, true),
                         DataFile("Shared", {"C:\\s.mdf", "C:\\s.ldf"}), DataFile("Copy", {"C:\\s.mdf"})},
                        false);
    QTreeWidget &list = *frame.DataFilesLV;
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(list.topLevelItem(0)->text(0), u"Mail");
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.topLevelItem(1)->toolTip(2), u"Archive, Directory : C:\\a.pst");
    EXPECT_FALSE(frame.AnyChecked());

    // A file of two items ticks the first; a file named twice ticks both.
    EXPECT_EQ(frame.CheckByFileList(QStringLiteral("C:\\s.mdf\r\nC:\\x.pst\r\nC:\\m.pst\r\n")),
              QStringList{"C:\\x.pst"});
    // CheckByFileList returns the listed paths that matched no row, here only C:\x.pst.
    // CheckedFileLists joins the Paths of the ticked rows in row order. C:\s.mdf named once ticks
    // only Shared, the first row holding it, so Copy stays unticked.
    EXPECT_EQ(frame.CheckedFileLists(), (QStringList{"C:\\m.pst", "C:\\s.mdf", "C:\\s.ldf"}));
    // The second call replaces the earlier ticks: Mail is dropped. Naming s.mdf twice ticks Shared
    // and then Copy, giving s.mdf, s.ldf, s.mdf.
    frame.CheckByFileList(QStringLiteral("C:\\s.mdf\nC:\\s.mdf"));
    EXPECT_EQ(frame.CheckedFileLists(), (QStringList{"C:\\s.mdf", "C:\\s.ldf", "C:\\s.mdf"}));

    frame.SetShowDirectoryColumn(false);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_TRUE(list.topLevelItem(1)->toolTip(2).isEmpty());
    // Turning checkboxes off removes the check-state role itself, not just the ticks, so
    // AnyChecked is false although rows were ticked before.
    frame.SetCheckboxes(false);
    EXPECT_FALSE(frame.AnyChecked());
    EXPECT_FALSE(list.topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

} // namespace

namespace {

// Captions with an ampersand read with one blank on each side of it, on
// screen and to assistive technology; a mark of a keyboard shortcut goes.
TEST(Captions, KeepTheirAmpersandAndItsBlanks)
{
    TOLDataSelection1Frame frame;
    const std::pair<const char *, const char *> boxes[] = {
        {"FaxMobileCB", "Fax & Mobile Service accounts"},
        {"RibbonsCB", "Ribbons & Quick Access Menus"},
    };
    for (const auto &[name, caption] : boxes) {
        // Boxes are found by object name, so a renamed box fails the ASSERT here rather than the
        // caption check.
        auto *box = frame.findChild<QCheckBox *>(name);
        ASSERT_NE(box, nullptr) << name;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(caption)) << name;
    }
    // A doubled ampersand becomes one literal ampersand, while a single one that marks a shortcut
    // is dropped, wherever it stands in the text.
    EXPECT_EQ(WithoutMnemonics("Fax && Mobile Service accounts"), "Fax & Mobile Service accounts");
    EXPECT_EQ(WithoutMnemonics("N&o to All"), "No to All");
    EXPECT_EQ(WithoutMnemonics("&Profile:"), "Profile:");
}

} // namespace
