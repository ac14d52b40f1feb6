#include "functions/StringTable.h"
#include "functions/ZqGlobalStringIDs.h"

#include "fixtures/RecordingInteraction.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Message(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

TEST(StringTable, ProgramTableReadsCleanly)
{
    const TStringTable &table = TStringTable::Program();
    EXPECT_TRUE(table.Problems().isEmpty()) << table.Problems().join(u'\n').toStdString();
    EXPECT_EQ(GlobalString(1060), "Error");
    EXPECT_EQ(GlobalString(1061), "Hint");
    EXPECT_EQ(GlobalString(1076), "Unknown");
    EXPECT_EQ(GlobalString(1078), "Version");
    EXPECT_EQ(GlobalString(1079), "Date");
}

// Misspellings that the texts once carried; a user saw each of them.
TEST(StringTable, TextsSpellTheirWordsRight)
{
    const QStringList misspellings = {
        "backp",       "QuickBakcup", "wich",     "atleast",      "automaticly", "vor backup",
        "deaktivated", "backuped",    "methode",  "availabilty",  "system-date", "being uses",
        "inspite",     "occured",     "choosen",  "correspondig", "edit fild",   "stettings",
        "sceduled",    "datat",       "AddOn",    "Navigations",  "parameterfile",
    };
    const TStringTable &table = TStringTable::Program();
    for (const int id : table.Ids()) {
        for (const QString &word : misspellings) {
            const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)),
                                           QRegularExpression::CaseInsensitiveOption);
            EXPECT_FALSE(whole.match(table.Text(id)).hasMatch()) << id << ": " << word.toStdString();
        }
    }
    EXPECT_EQ(GlobalString(10758), "Backup method");
    EXPECT_EQ(GlobalString(10779), "Start manual backup");
    EXPECT_EQ(GlobalString(10781), "QuickBackup");
}

TEST(StringTable, SourceForm)
{
    const TStringTable table = TStringTable::Parse(
        "# comment\n\n1\tTab\\there\\r\\nnext\\\\\r\n2\t\n3 no tab\n4\tbad \\q escape\n1\tagain\n70000\tout of range\n");
    EXPECT_EQ(table.Text(1), "again");
    EXPECT_TRUE(table.Contains(2));
    EXPECT_EQ(table.Text(2), "");
    EXPECT_FALSE(table.Contains(3));
    EXPECT_FALSE(table.Contains(4));
    EXPECT_EQ(table.Problems().size(), 4);
    EXPECT_EQ(TStringTable::Parse("5\tTab\\there\\r\\n\\\\").Text(5), "Tab\there\r\n\\");
}

TEST(GlobalString, MissingOrEmptyIdRaisesWithItsNumber)
{
    const TStringTable table = TStringTable::Parse("7\t\n");
    EXPECT_EQ(Message([] { GlobalString(65000); }), "Kein String mit ID 65000 vorhanden!\r\r0");
    EXPECT_EQ(Message([&] { LoadGlobalString(table, {}, 7, {}); }), "Kein String mit ID 7 vorhanden!\r\r0");
    EXPECT_EQ(Message([] { GlobalString(-1); }), "Kein String mit ID -1 vorhanden!\r\r0");
}

TEST(GlobalString, LongTextIsCutAfter2047Characters)
{
    const TStringTable table = TStringTable::Parse("9\t" + QByteArray(3000, 'x') + "%d\n");
    EXPECT_EQ(LoadGlobalString(table, {}, 9, {}).size(), 2047);
}

TEST(GlobalString, FormattingOnlyWithArguments)
{
    const TStringTable table = TStringTable::Parse("10\t%d files\n11\t%s and %s\n");
    EXPECT_EQ(LoadGlobalString(table, {}, 10, {}), "%d files");
    EXPECT_EQ(LoadGlobalString(table, {}, 10, {3}), "3 files");

    fixtures::ScopedRecording recording;
    EXPECT_EQ(LoadGlobalString(table, gsdColon, 11, {"one"}), "%s and %s");
    ASSERT_EQ(recording.messages().size(), 1);
    EXPECT_TRUE(recording.messages().first().startsWith("Fehler bei der String-Formatierung:\r\r"));
    EXPECT_TRUE(recording.messages().first().contains("No argument for format"));
}

TEST(GlobalString, Decorations)
{
    const TStringTable table = TStringTable::Parse("1\tversion\n2\t\xc3\xa4nderung\n3\tName\n");
    struct Case { TGlobalStringDecorations decorations; int id; QString expected; };
    const Case cases[] = {
        {gsdUpperFirst | gsdColon, 1, "Version:"},
        {gsdUpperFirst | gsdColon, 2, QString::fromUtf8("\xc3\xa4nderung:")},
        {gsdColon, 3, "Name:"},
        {gsdBlank, 3, "Name "},
        {gsdColon | gsdBlank | gsdQuoted, 3, "\"Name: \""},
        {gsdColon | gsdQuoted, 1, "\"version:\""},
        {{}, 1, "version"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoadGlobalString(table, c.decorations, c.id, {}), c.expected) << c.expected.toStdString();
    EXPECT_EQ(GlobalStringDecorated(gsdColon, 1079), "Date:");
    EXPECT_EQ(GlobalStringFmt(1060, {1}), "Error");
}

} // namespace
