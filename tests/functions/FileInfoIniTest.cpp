/*
 * Checks TFileInfoIni, a text format of sections whose values are written as a quoted "name:type"
 * head, an equals sign and a quoted text. SaveToText writes it and CreateFromText reads it. The
 * tests pin the exact written form and round trips for every type. They also cover wrapping at 80
 * columns with backslash continuations, the reader's tolerance of broken input, and the date forms
 * accepted on reading. The last groups cover overwrite, rename, delete and merge on sections and
 * values.
 */
#include "fixtures/ScopedTimeZone.h"
#include "functions/FileInfoIni.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds the opening of a value line up to the equals sign, so a test can check what follows the
// head.
QString Head(const QString &name, const QString &keyword)
{
    return u'"' + name + u':' + keyword + QStringLiteral("\"=");
}

// Writes the document to text and parses it back, so a test sees only what survives the text form.
TFileInfoIni RoundTrip(const TFileInfoIni &document)
{
    return TFileInfoIni::CreateFromText(document.SaveToText());
}

TEST(FileInfoIni, WritesTheExactTextForm)
{
    TFileInfoIni document;
    document.WriteString("General", "Comment", "He said \"hi\"\r\nC:\\Data", false);
    document.WriteBool("General", "Encrypted", true, false);
    document.WriteInteger("General", "Count", -12, false);
    document.WriteVersion("General", "AppVersion", TVersion(14, 0, 6029, 1000), false);
    document.WriteDate("General", "Created", platform::EncodeDateTime(2026, 12, 14, 9, 5, 7), false);
    document.WriteString("General", "Empty", "", false);
    document.AddSection("Nothing");
    document.WriteStrings("Files", "List", {"a\\b", "c"}, false);

    // Strings escape quotes, backslashes and line breaks with a backslash. A section ends with a
    // blank line, and a further line break separates it from the next section. A list is escaped
    // twice: each item's backslash is doubled and an escaped line break follows every item. The
    // value's own escaping then doubles every backslash again, so "a\b" ends as four backslashes.
    EXPECT_EQ(document.SaveToText().toStdString(),
              "[General]\r\n"
              "\"Comment:string\"=\"He said \\\"hi\\\"\\r\\nC:\\\\Data\"\r\n"
              "\"Encrypted:bool\"=\"1\"\r\n"
              "\"Count:int\"=\"-12\"\r\n"
              "\"AppVersion:version\"=\"14.0.6029.1000\"\r\n"
              "\"Created:date\"=\"14.12.2026 09:05:07\"\r\n"
              "\"Empty:string\"=\"\"\r\n"
              "\r\n\r\n"
              "[Nothing]\r\n"
              "\r\n\r\n"
              "[Files]\r\n"
              "\"List:string\"=\"a\\\\\\\\b\\\\r\\\\nc\\\\r\\\\n\"\r\n"
              "\r\n");
    // An empty document writes nothing at all, not even a blank line.
    EXPECT_EQ(TFileInfoIni().SaveToText(), "");
}

TEST(FileInfoIni, EveryTypeRoundTrips)
{
    // The 300 characters mix quotes, backslashes, line breaks and runs of blanks, which forces
    // several wrapped lines full of escapes.
    const QString longText = [] {
        QString text;
        while (text.size() < 300)
            text += QStringLiteral("quote \" backslash \\ line\r\nbreak   ");
        return text.left(300);
    }();
    // The head is a quote, 68 letters, a colon, "string", a quote and an equals sign: 1 + 68 + 1 +
    // 6 + 2 = 78. One letter more is the case the reader skips.
    const QString headLimitName(68, u'n'); // head of 78 characters with "string"

    TFileInfoIni document;
    document.WriteString("S", "Empty", "", false);
    document.WriteString("S", "Long", longText, false);
    document.WriteString("S", headLimitName, longText, false);
    document.WriteStrings("S", "List", {"one", "two\\three", "", "four"}, false);
    document.WriteBool("S", "Yes", true, false);
    document.WriteBool("S", "No", false, false);
    // Written as a difference because 2147483648 does not fit an int literal.
    document.WriteInteger("S", "Int", -2147483647 - 1, false);
    document.WriteVersion("S", "Version", TVersion(1, 2, 3, 4), false);
    const TDateTime when = platform::EncodeDateTime(1999, 1, 31, 23, 59, 58);
    document.WriteDate("S", "Date", when, false);
    // A value of type Other is stored with its text exactly as given.
    document.AddValue("S", {"Opaque", TFileInfoIniValueType::Other, "kept \\ as is"}, false);

    const TFileInfoIni read = RoundTrip(document);
    // Re-saving the parsed document must give back the same text, byte for byte.
    EXPECT_EQ(read.SaveToText(), document.SaveToText());
    EXPECT_EQ(read.ReadString("S", "Empty"), "");
    EXPECT_EQ(read.ReadString("S", "Long"), longText);
    EXPECT_EQ(read.ReadString("S", headLimitName), longText);
    EXPECT_EQ(read.ReadStrings("S", "List"), (QStringList{"one", "two\\three", "", "four"}));
    EXPECT_TRUE(read.ReadBool("S", "Yes"));
    EXPECT_FALSE(read.ReadBool("S", "No"));
    EXPECT_EQ(read.ReadInteger("S", "Int"), -2147483647 - 1);
    EXPECT_EQ(read.ReadVersion("S", "Version"), TVersion(1, 2, 3, 4));
    EXPECT_EQ(platform::ToQDateTime(read.ReadDate("S", "Date")), platform::ToQDateTime(when));
    EXPECT_EQ(read.GetSection(0)->GetValueType("Opaque"), TFileInfoIniValueType::Other);
    // ReadString gives an empty text for a value that is not of string type, even though the text
    // is kept.
    EXPECT_EQ(read.ReadString("S", "Opaque"), "");
}

TEST(FileInfoIni, WrapsAtEightyColumns)
{
    // The escaped quote sits far inside the text, so escapes land inside a wrapped line rather
    // than at its edge.
    const QString text = QString(150, u'x') + QStringLiteral("\\\"") + QString(150, u'y');
    // WriteValueLine gives one logical value as physical lines joined by CR LF.
    const QStringList lines = WriteValueLine({"V", TFileInfoIniValueType::String, text}).split("\r\n");
    ASSERT_GE(lines.size(), 4);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // Every line but the last is filled to exactly 80 columns and ends in the continuation
        // backslash. Continuation lines begin with a two-blank indent.
        EXPECT_EQ(lines[i].size(), 80) << i;
        EXPECT_TRUE(lines[i].endsWith(u'\\'));
        if (i > 0) {
            EXPECT_TRUE(lines[i].startsWith("  ")) << i;
        }
    }
    EXPECT_LE(lines.last().size(), 80);
    EXPECT_TRUE(lines.last().endsWith(u'"'));

    // A cut right before blanks of the text keeps them.
    const QString blanks = QString(66, u'a') + QString(20, u' ') + u'b';
    TFileInfoIni document;
    document.WriteString("S", "Blanks", blanks, false);
    // The blanks must come back in full, so the reader drops only the two-blank indent of a
    // continuation line.
    EXPECT_EQ(RoundTrip(document).ReadString("S", "Blanks"), blanks);
}

// Every line of the text is text on its own: a wrap never parts the halves of
// a character outside the basic plane, nor a letter from its accents.
TEST(FileInfoIni, WrapKeepsCharactersWhole)
{
    const struct
    {
        const char *name;
        QString tail;
    } tails[] = {
        {"emoji", QStringLiteral("\U0001F600\U0001F600\U0001F600")},
        {"emoji after an escape", QStringLiteral("\\\U0001F600\"\U0001F600")},
        {"combining accents", QStringLiteral("e\u0301\u0323a\u0301o\u0308\u0301")},
        {"accented emoji", QStringLiteral("\U0001F44D\U0001F3FD\U0001F600\u20E0")},
        {"accents longer than a line", QStringLiteral("a") + QString(100, QChar(0x0301))},
    };
    for (const auto &tail : tails) {
        // Lead lengths from 0 to 80 move the tail across a whole line width, so the wrap point
        // falls at every position inside the tail.
        for (int lead = 0; lead <= 80; ++lead) {
            SCOPED_TRACE(testing::Message() << tail.name << ", " << lead << " leading characters");
            // The trailing y's vary how much text follows the tail.
            const QString text = QString(lead, u'x') + tail.tail + QString(lead % 3, u'y');
            const QString line = WriteValueLine({"UserComment", TFileInfoIniValueType::String, text});
            for (const QString &physical : line.split("\r\n")) {
                // A line holding one half of a surrogate pair is not valid UTF-16.
                ASSERT_TRUE(physical.isValidUtf16()) << qPrintable(physical);
                // Position 2 is the first character after the indent. A non-spacing mark there
                // would mean an accent was cut from its letter.
                const bool startsWithAccent =
                    physical.size() > 2 && physical.at(2).category() == QChar::Mark_NonSpacing;
                // Only the tail of 100 accents is excused, because that many marks cannot fit on
                // one line.
                EXPECT_TRUE(!startsWithAccent || tail.tail.startsWith("a\u0301\u0301")) << qPrintable(physical);
            }
            TFileInfoIni document;
            document.WriteString("S", "UserComment", text, false);
            // A second value lets the test catch a broken first value spilling into the next line.
            document.WriteString("S", "OriginalFilename", text + ".pst", false);
            // Passing the text through UTF-8 would mangle any split surrogate, so this round trip
            // fails if a wrap parted one.
            const TFileInfoIni read = TFileInfoIni::CreateFromText(QString::fromUtf8(document.SaveToText().toUtf8()));
            EXPECT_EQ(read.ReadString("S", "UserComment"), text);
            EXPECT_EQ(read.ReadString("S", "OriginalFilename"), text + ".pst");
        }
    }
}

TEST(FileInfoIni, HeadOfSeventyNineCharactersIsSkippedOnReading)
{
    // 1 + 69 + 1 + 6 + 2 = 79 characters of head.
    const QString name(69, u'n'); // head of 79 characters
    const QString line = WriteValueLine({name, TFileInfoIniValueType::String, "value"});
    // With this head the writer breaks the line right after the equals sign, and the reader then
    // drops the whole value.
    EXPECT_TRUE(line.startsWith(Head(name, "string") + "\\\r\n"));
    TFileInfoIni document;
    document.WriteString("S", name, "value", false);
    EXPECT_FALSE(RoundTrip(document).GetSection(0)->ValueExists(name));
}

TEST(FileInfoIni, RandomTextsRoundTrip)
{
    // The alphabet holds the characters that matter to escaping, wrapping and the line grammar:
    // quotes, backslashes, line breaks, colons, equals signs and brackets.
    const QString alphabet = QStringLiteral("ab \\\"rn\r\n\t:=[]");
    // A fixed seed makes a failing round reproducible.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = random.bounded(400);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        TFileInfoIni document;
        document.WriteString("S", "Value", text, false);
        // A value after the random one shows whether a broken value swallowed the following line.
        document.WriteString("S", "Next", "after", false);
        const TFileInfoIni read = RoundTrip(document);
        QString expected = text;
        // Line breaks survive, but not their kind. A lone CR, a lone LF and a CR LF all read back
        // as CR LF.
        expected.replace(QRegularExpression("\r\n|\r|\n"), "\r\n");
        ASSERT_EQ(read.ReadString("S", "Value"), expected) << round;
        ASSERT_EQ(read.ReadString("S", "Next"), "after") << round;
    }
}

TEST(FileInfoIni, ReaderIgnoresWhatFitsNoRule)
{
    // The text starts with a value before any section, a header padded with blanks and ended by LF
    // alone, and a line ended by CR alone. It goes on with a name containing a blank, a junk line,
    // a repeated name and a value left open before the next header.
    const TFileInfoIni document = TFileInfoIni::CreateFromText(
        "\"Before:string\"=\"no section yet\"\r\n"
        "  [First]  \n"
        "\"Flag:Bool\"=\"1\"\r"
        "\"Bad Name:string\"=\"x\"\r\n"
        "\"Word:string\"=\"one\"\r\n"
        "junk\r\n"
        "\"Word:string\"=\"two\"\r\n"
        "\"Open:string\"=\"never closed\\\r\n"
        "[First]\r\n"
        "\"Other:int\"=\"12a\"\r\n"
        "\"Truth:bool\"=\"true\"\r\n"
        "\"Gone:string\"=\"interrupted\\\r\n"
        "\"Kept:string\"=\"stored\"\r\n");
    ASSERT_EQ(document.GetSectionCount(), 2);
    const TFileInfoIniSection &first = *document.GetSection(0);
    // Of all the lines in the first section, only one value is kept, and the repeated name keeps
    // the later text.
    EXPECT_EQ(first.Count(), 1);
    // Value names are matched without regard to case.
    EXPECT_EQ(first.ReadString("word"), "two");
    const TFileInfoIniSection &second = *document.GetSection(1);
    // Text that is not a whole number reads as 0, and "true" does not read as true.
    EXPECT_EQ(second.ReadInteger("Other"), 0);
    EXPECT_FALSE(second.ReadBool("Truth"));
    // A continuation followed by an ordinary value line ends the open value with the text read so
    // far. The next line is still read as its own value.
    EXPECT_EQ(second.ReadString("Gone"), "interrupted");
    EXPECT_EQ(second.ReadString("Kept"), "stored");
    // Lookups by name find the first of two sections of the same name.
    EXPECT_EQ(document.ReadString("FIRST", "Word"), "two");
}

TEST(FileInfoIni, ReadsDefaultsAndTypes)
{
    TFileInfoIni document;
    document.WriteInteger("S", "Number", 5, false);
    // Reading a value as the wrong type gives that type's default rather than converting.
    EXPECT_EQ(document.ReadString("S", "Number"), "");
    EXPECT_EQ(document.GetSection(0)->GetValueType("Missing"), TFileInfoIniValueType::Unknown);
    // A missing section gives 0.0, while a missing value in an existing section gives 1.0.
    EXPECT_EQ(document.ReadDate("Missing", "Date"), 0.0);
    EXPECT_EQ(document.ReadDate("S", "Date"), 1.0);
    EXPECT_EQ(document.ReadVersion("S", "Number"), TVersion());
    EXPECT_TRUE(document.ReadStrings("Missing", "List").isEmpty());
    // Indexes past the end give null rather than failing.
    EXPECT_EQ(document.GetSection(5), nullptr);
    EXPECT_EQ(document.GetSection(0)->GetValueByIndex(1), nullptr);
}

TEST(FileInfoIni, DatesOfOtherWriters)
{
    struct Case { const char *text; QDateTime expected; };
    // Time fields may use dots, and the time may be left out. With slashes, "14/12" can only be
    // day first and "12/31" only month first. Text that is no date reads as 31 December 1899.
    const Case cases[] = {
        {"14.12.2026 09:05:07", QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))},
        {"14.12.2026 09.05.07", QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))},
        {"14.12.2026", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
        {"14/12/2026 23:00:00", QDateTime(QDate(2026, 12, 14), QTime(23, 0))},
        {"12/31/2026 10:00:00", QDateTime(QDate(2026, 12, 31), QTime(10, 0))},
        {"no date", QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        TFileInfoIni document;
        document.AddValue("S", {"When", TFileInfoIniValueType::Date, c.text}, false);
        EXPECT_EQ(platform::ToQDateTime(document.ReadDate("S", "When")), c.expected) << c.text;
    }
}

TEST(FileInfoIni, DatesAreWallClockValuesAlsoAroundDaylightSavingChanges)
{
    // The time zone is switched for this test only, so that wall-clock times around the clock
    // changes exist in it.
    const fixtures::ScopedTimeZone berlin("Europe/Berlin");
    struct Case { QDate date; QTime time; const char *text; };
    // The first case is a time the clocks skip and the third a time that occurs twice. Both must
    // write and read back as the same wall-clock time.
    const Case cases[] = {
        {QDate(2024, 3, 31), QTime(2, 30), "31.03.2024 02:30:00"},     // skipped by the clocks
        {QDate(2024, 3, 31), QTime(1, 59, 59), "31.03.2024 01:59:59"},
        {QDate(2024, 10, 27), QTime(2, 30), "27.10.2024 02:30:00"},    // happens twice
        {QDate(2024, 7, 1), QTime(12, 0), "01.07.2024 12:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TDateTime written = platform::EncodeDateTime(c.date, c.time);
        TFileInfoIni document;
        document.WriteDate("S", "When", written, false);
        EXPECT_EQ(document.SaveToText(), QStringLiteral("[S]\r\n\"When:date\"=\"%1\"\r\n\r\n").arg(c.text));
        const platform::WallClock read = platform::DecodeDateTime(RoundTrip(document).ReadDate("S", "When"));
        EXPECT_EQ(read.date, c.date);
        EXPECT_EQ(read.time, c.time);
    }
    TFileInfoIni other;
    other.AddValue("S", {"When", TFileInfoIniValueType::Date, "31/03/2024 02:30:00"}, false);
    // The slash form from other writers also keeps the skipped time exactly.
    EXPECT_EQ(other.ReadDate("S", "When"), platform::EncodeDateTime(2024, 3, 31, 2, 30));
}

TEST(FileInfoIni, OverwriteRenameDeleteAndMerge)
{
    TFileInfoIni document;
    EXPECT_TRUE(document.WriteString("S", "A", "old", false));
    EXPECT_TRUE(document.WriteString("S", "B", "b", false));
    // Without overwrite, a name matching an existing one regardless of case makes WriteString
    // return false and keeps the old text.
    EXPECT_FALSE(document.WriteString("S", "a", "new", false));
    EXPECT_EQ(document.ReadString("S", "A"), "old");
    EXPECT_TRUE(document.WriteString("S", "a", "new", true));
    // Overwriting replaces the text in place, so the value stays first.
    EXPECT_EQ(document.GetSection(0)->GetValueByIndex(0)->Text, "new");

    TFileInfoIniSection &section = *document.GetSection(0);
    // A rename fails when the new name is already taken regardless of case, or when the old name
    // is missing.
    EXPECT_FALSE(section.RenameValue("A", "b"));
    EXPECT_FALSE(section.RenameValue("Missing", "C"));
    EXPECT_TRUE(section.RenameValue("A", "C"));
    EXPECT_EQ(section.GetValueByIndex(0)->Name, "C");

    document.AddSection("T");
    // Sections follow the same rules as values: case-insensitive names and no rename onto a taken
    // name.
    EXPECT_FALSE(document.RenameSection("S", "t"));
    EXPECT_FALSE(document.RenameSection("Missing", "U"));
    EXPECT_TRUE(document.RenameSection("S", "U"));
    EXPECT_FALSE(document.SectionExists("S"));
    EXPECT_EQ(document.ReadString("U", "C"), "new");
    EXPECT_EQ(document.GetSectionByName("V", false), nullptr);
    // Passing true creates the missing section and appends it.
    EXPECT_NE(document.GetSectionByName("V", true), nullptr);
    EXPECT_EQ(document.GetSectionCount(), 3);
    // Deleting matches the name regardless of case. Deleting a missing section does nothing.
    document.DeleteSection("v");
    document.DeleteSection("Missing");
    EXPECT_EQ(document.GetSectionCount(), 2);

    TFileInfoIni other;
    other.WriteString("X", "New", "x", false);
    other.WriteString("U", "C", "theirs", false);
    other.WriteString("U", "D", "d", false);
    // Without overwrite, Merge keeps existing texts and adds only missing values. A missing
    // section is appended at the end.
    document.Merge(other, false);
    EXPECT_EQ(document.ReadString("U", "C"), "new");
    EXPECT_EQ(document.ReadString("U", "D"), "d");
    EXPECT_EQ(document.GetSection(2)->Name, "X");
    document.Merge(other, true);
    EXPECT_EQ(document.ReadString("U", "C"), "theirs");
    // Merging with overwrite replaces texts but leaves the source document as it was.
    EXPECT_EQ(other.ReadString("U", "C"), "theirs");
}

TEST(FileInfoIni, SectionFromText)
{
    // Parses a single section from its header and value lines.
    const TFileInfoIniSection section =
        TFileInfoIniSection::CreateFromText("[Entry]\r\n\"Size:int\"=\"42\"\r\n");
    EXPECT_EQ(section.Name, "Entry");
    EXPECT_EQ(section.ReadInteger("Size"), 42);
    // On its own, a section writes only its lines, without the blank line that ends it inside a
    // document.
    EXPECT_EQ(TFileInfoIniSection("Lonely").SaveToText(), "[Lonely]\r\n");
    const TFileInfoIni empty = TFileInfoIni::CreateFromText("[Lonely]\r\n");
    ASSERT_EQ(empty.GetSectionCount(), 1);
    EXPECT_EQ(empty.GetSection(0)->Count(), 0);
}

} // namespace
