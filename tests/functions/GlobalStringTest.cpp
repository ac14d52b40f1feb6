/*
 * Checks the program's string table and the GlobalString lookups built on it. The shipped table
 * must parse without problems and keep the corrected spelling, wording and spacing of its texts.
 * Small tables parsed from text in the tests cover the tab-separated source form and
 * LoadGlobalString's rules. Those rules are the error for a missing id, the cut of long texts,
 * formatting only when arguments are given, and the decorations.
 */
#include "functions/StringTable.h"
#include "functions/ZqGlobalStringIDs.h"

#include "fixtures/RecordingInteraction.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Returns the message of the Exception the action raises, or an empty text when it raises none, so
// a test expecting a message also fails when nothing is raised.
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
    // Problems lists the source lines the parser rejected. Joining them shows every one when the
    // test fails.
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
            // Words are escaped so they match literally, and \b limits the check to whole words,
            // in any case.
            const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)),
                                           QRegularExpression::CaseInsensitiveOption);
            EXPECT_FALSE(whole.match(table.Text(id)).hasMatch()) << id << ": " << word.toStdString();
        }
    }
    EXPECT_EQ(GlobalString(10758), "Backup method");
    EXPECT_EQ(GlobalString(10779), "Start manual backup");
    EXPECT_EQ(GlobalString(10781), "QuickBackup");
}

// Texts that once carried slips a reader trips over: a missing blank, a
// wrong plural, the program's own jargon.
TEST(StringTable, MendedTextsReadAsPlainEnglish)
{
    struct Mended
    {
        int id;
        const char *text;
    };
    const Mended texts[] = {
        {10278, "The program called upon a parameter file to execute an automatic backup. The target application %s "
                "is currently active. This can hinder the backup of data.\r\n\r\nClick OK to continue and CANCEL %s "
                "to end.\r\n\r\nIf the error is being generated in spite of %s not being active, inform the support "
                "team: support@varnholt-software.example. (Hint %u)"},
        {10303, "The chosen file does not generate a valid backup file; the file is possibly corrupt. Please try again. "
                "If you should encounter the error again, inform the support team: "
                "support@varnholt-software.example.\r\n\r\n%s\r\n\r\n(Error %u)"},
        {10304, "An error was encountered while attempting to read the chosen backup file; the file may be corrupt. "
                "Please try again. If you encounter the same error again, contact the support team at "
                "support@varnholt-software.example.\r\n\r\n%s\r\n\r\n(Error %u)"},
        {10379, "Please repeat the backup process to make sure that all data have been correctly backed up. Should you "
                "encounter an error, send a detailed email with an accurate description of the error to the support "
                "team: support@varnholt-software.example"},
        {10380, "Data backup has ended with a warning\r\n====================================\r\n\r\nThe data backup "
                "was successfully created, but some warnings were generated during the backup process. These have "
                "been indicated:\r\n\r\n"},
        {10381, "Missing files\r\n---------------------\r\nThe following files were found to be missing during "
                "processing as access to these files was not available. This can be due to various reasons:\r\n"},
        {10635, "For backup files (*%s) to open and parameter files (*%s) to run their automatic backup with a double "
                "click, these file extensions have to be registered with the system."},
        {10637, "File extension (*%s) already registered"},
        {10639, "File extension (*%s) already registered"},
        {22151, "An automatic backup can be executed by invoking a parameter file. Among the files that were selected, "
                "the following could not be found:\r\n\r\n%s\r\n\r\nPlease verify whether these files have been "
                "moved, deleted or renamed. In such a case, a new parameter file must be created to incorporate the "
                "changes made. (Error %u)"},
        {22152, "The Business Contact Manager services have not shut down correctly. This has hindered the correct "
                "backup of the BCM databank. If errors or problems are encountered in the backup, carry out the backup "
                "process again.\r\n\r\nIf you happen to encounter the error repeatedly, please contact our support "
                "team: support@varnholt-software.example. (Error %u)"},
        {22156, "The Business Contact Manager services have not shut down correctly. This has hindered the correct "
                "restoration of the BCM databank. If errors or problems are encountered in the file, carry out the "
                "restoration process again.\r\n\r\nIf you happen to encounter the error repeatedly, please contact our "
                "support team: support@varnholt-software.example. (Error %u)"},
        {23101, "This happened while the category was being prepared (step %d, file %d). Please give these numbers "
                "when you report the problem."},
    };
    // Each text must match exactly, placeholders included, since Format fills them later.
    for (const Mended &mended : texts)
        EXPECT_EQ(GlobalString(mended.id), QString::fromUtf8(mended.text)) << mended.id;
}

// A blank follows ";", ":" and "," and stands before "(", as in "file; the",
// "team: support@..." and "files (*.kel)"; web and mail addresses aside.
TEST(StringTable, BlanksFollowPunctuationAndPrecedeBrackets)
{
    // Addresses are removed first, so the colon in "https:" or "mailto:" does not count as a slip.
    const QRegularExpression address(QStringLiteral("\\b(https?|mailto):\\S+"));
    // A slip is ";", ":" or "," directly followed by a word character, or a "(" preceded by
    // something other than whitespace, "(" or "[".
    const QRegularExpression slip(QStringLiteral("[;:,](?=\\w)|[^\\s(\\[]\\("));
    const TStringTable &table = TStringTable::Program();
    for (const int id : table.Ids()) {
        const QString text = table.Text(id).remove(address);
        const QRegularExpressionMatch match = slip.match(text);
        EXPECT_FALSE(match.hasMatch()) << id << ": "
                                       << text.mid(qMax(0, match.capturedStart() - 20), 40).toStdString();
    }
}

TEST(StringTable, SourceForm)
{
    // Each line is an id, a tab and a text with escapes \t, \r, \n and \\. Comments and blank
    // lines are skipped. Rejected lines are recorded in Problems instead of raising.
    const TStringTable table = TStringTable::Parse(
        "# comment\n\n1\tTab\\there\\r\\nnext\\\\\r\n2\t\n3 no tab\n4\tbad \\q escape\n1\tagain\n70000\tout of range\n");
    // A repeated id keeps the later text.
    EXPECT_EQ(table.Text(1), "again");
    EXPECT_TRUE(table.Contains(2));
    EXPECT_EQ(table.Text(2), "");
    EXPECT_FALSE(table.Contains(3));
    EXPECT_FALSE(table.Contains(4));
    EXPECT_EQ(table.Problems().size(), 4);
    // A last line without a line break is still read.
    EXPECT_EQ(TStringTable::Parse("5\tTab\\there\\r\\n\\\\").Text(5), "Tab\there\r\n\\");
}

TEST(GlobalString, MissingOrEmptyIdRaisesWithItsNumber)
{
    const TStringTable table = TStringTable::Parse("7\t\n");
    // A missing id and an empty text raise the same message, which carries the requested number,
    // negative ones included.
    EXPECT_EQ(Message([] { GlobalString(65000); }), "Kein String mit ID 65000 vorhanden!\r\r0");
    EXPECT_EQ(Message([&] { LoadGlobalString(table, {}, 7, {}); }), "Kein String mit ID 7 vorhanden!\r\r0");
    EXPECT_EQ(Message([] { GlobalString(-1); }), "Kein String mit ID -1 vorhanden!\r\r0");
}

TEST(GlobalString, LongTextIsCutAfter2047Characters)
{
    const TStringTable table = TStringTable::Parse("9\t" + QByteArray(3000, 'x') + "%d\n");
    // The cut happens without any arguments, so the trailing placeholder is lost.
    EXPECT_EQ(LoadGlobalString(table, {}, 9, {}).size(), 2047);
}

TEST(GlobalString, FormattingOnlyWithArguments)
{
    const TStringTable table = TStringTable::Parse("10\t%d files\n11\t%s and %s\n");
    // Without arguments the text comes back verbatim, placeholders and all.
    EXPECT_EQ(LoadGlobalString(table, {}, 10, {}), "%d files");
    EXPECT_EQ(LoadGlobalString(table, {}, 10, {3}), "3 files");

    // Records the messages shown to the user, so a formatting failure can be seen without it
    // raising.
    fixtures::ScopedRecording recording;
    // On a formatting failure the raw text comes back without its decoration, and the user is
    // shown the Format error.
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
    // Arguments given for a text without placeholders are ignored.
    EXPECT_EQ(GlobalStringFmt(1060, {1}), "Error");
}

} // namespace
