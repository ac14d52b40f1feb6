/*
 * Tests the report dialog: how WrapReportText splits text, how AddLine and AddWrappedText store
 * it, how the window shows long lines wrapped while Lines() keeps them whole, and how saving
 * writes the file. ReportSaving swaps the save-file dialog for a list of scripted answers and
 * records each request's filter. The recorder answers and logs the replace question.
 * SaveThroughTheWindow clicks Save once per answer and then OK, so each scripted answer is used by
 * exactly one Save click.
 */
#include "app/dialogs/ReportDlg.h"
#include "app/dialogs/SaveFileDialog.h"
#include "fixtures/ModalScript.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/TemporaryPrefix.h"
#include "functions/ZqDialogs.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fixtures::Child;
using fixtures::ModalScript;

// Message id under which the replace question is recorded in shownIds.
constexpr int ReplaceFileQuestion = 22500;

TEST(ReportDlg, WrapsLongLinesAfterABlankWithinSeventyFiveColumns)
{
    // 39 letters, a blank at column 40, then 36 more letters make 76 characters, one over the 75
    // allowed. The split therefore falls after the blank, giving pieces of 40 and 36 characters.
    const QString blankAt40 = QString(39, u'a') + u' ' + QString(36, u'b');
    // Exactly 75 characters fit and stay one piece.
    EXPECT_EQ(WrapReportText(QString(75, u'x')), QStringList{QString(75, u'x')});
    EXPECT_EQ(WrapReportText(blankAt40), (QStringList{QString(39, u'a') + u' ', QString(36, u'b')}));
    // Both CR LF and a bare LF end a line before any wrapping.
    EXPECT_EQ(WrapReportText(QStringLiteral("one\r\ntwo\nthree")), (QStringList{"one", "two", "three"}));

    // Words of a long sentence: pieces end in their blank, the blank after a
    // cut is dropped, and no word is split.
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QStringList sentence = WrapReportText(words.join(u' '));
    ASSERT_GT(sentence.size(), 3);
    for (const QString &line : sentence.mid(0, sentence.size() - 1)) {
        // The bound is one over 75 to allow for the blank each piece ends in.
        EXPECT_LE(line.size(), 76);
        EXPECT_TRUE(line.endsWith(u' '));
    }
    // Rejoining the pieces and splitting on blanks gives back the exact word list, so no word was
    // split or lost.
    EXPECT_EQ(sentence.join(QString()).split(u' ', Qt::SkipEmptyParts), words);

    // A run without a blank is cut at the window's width; nothing is lost.
    const QString run = QString(100, u'r') + QStringLiteral(" tail");
    const QStringList cut = WrapReportText(run);
    // 100 letters with no blank: the first piece is cut at exactly 75.
    EXPECT_EQ(cut.first().size(), 75);
    // Blanks are removed before comparing because the blank after a cut is dropped.
    EXPECT_EQ(cut.join(QString()).remove(u' '), QString(run).remove(u' '));
}

TEST(ReportDlg, AddLineKeepsTheTextAndAddWrappedTextWraps)
{
    TReportDlg report;
    const QString longLine = QString(50, u'a') + u' ' + QString(50, u'b');
    report.AddLine(longLine);
    report.AddWrappedText(longLine);
    // AddLine stores the 101 characters as given; AddWrappedText splits them after the blank at
    // position 51 into two pieces.
    EXPECT_EQ(report.Lines(), (QStringList{longLine, QString(50, u'a') + u' ', QString(50, u'b')}));
    EXPECT_TRUE(report.Form().ReportMemo->isReadOnly());
    // A fixed-pitch font keeps the report's columns aligned.
    EXPECT_TRUE(report.Form().ReportMemo->font().fixedPitch());
}

TEST(ReportDlg, PathsBreakAfterASeparatorAndNeverAfterADriveColon)
{
    struct Case { const char *what; QString line; QStringList pieces; };
    // The first line breaks right after a backslash. In the second, "/home/someone/" plus the
    // 71-character run exceeds 75, so the run stands alone. In the third, 73 letters plus "C:"
    // would just fit in 75, but a cut after a drive colon is refused, so the cut moves before the
    // letter.
    const Case cases[] = {
        {"a data-file line breaks between folders",
         QStringLiteral("The data file \"Outlook\" was restored to \"C:\\users\\someone\\Documents\\"
                        "Outlook-Dateien\\Outlook.pst\"."),
         {QStringLiteral("The data file \"Outlook\" was restored to \"C:\\users\\someone\\Documents\\"),
          QStringLiteral("Outlook-Dateien\\Outlook.pst\".")}},
        {"a host path breaks at its slashes",
         QStringLiteral("/home/someone/") + QString(70, u'a') + QStringLiteral("/b.pst"),
         {QStringLiteral("/home/someone/"), QString(70, u'a') + u'/', QStringLiteral("b.pst")}},
        {"a run without either is not cut after a drive letter's colon",
         QString(73, u'r') + QStringLiteral("C:") + QString(10, u'x'),
         {QString(73, u'r'), QStringLiteral("C:") + QString(10, u'x')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapReportText(c.line), c.pieces) << c.what;
}

// A sentence or a path the report takes unchanged is read without scrolling
// sideways, wrapped within the report's columns; the report's lines (what
// it saves) stay whole.
TEST(ReportDlg, TheWindowShowsLongLinesWrappedAndKeepsThemWhole)
{
    TReportDlg report;
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString sentence = words.join(u' ');
    const QString dataFile = QStringLiteral("The data file \"Personal Folders\" was restored to \"D:\\Outlook "
                                            "Files\\Archive of the year 2024 and before\\Personal Folders (2).pst\".");
    const QString path = QStringLiteral("C:\\") + QString(200, u'p') + QStringLiteral(".pst");
    for (const QString &line : {sentence, dataFile, path})
        report.AddLine(line);
    QStringList shown;
    int sidewaysRange = -1;
    int rows = 0;
    ModalScript user({[&](QDialog &form) {
        auto *memo = Child<QPlainTextEdit>(form, "ReportMemo");
        // A maximum of 0 means the window never scrolls sideways.
        sidewaysRange = memo->horizontalScrollBar()->maximum();
        shown = memo->toPlainText().split(u'\n');
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            rows += block.layout()->lineCount();
        QTest::mouseClick(Child<QPushButton>(form, "okButton"), Qt::LeftButton);
    }});
    report.Execute(QStringLiteral("Report"));
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(sidewaysRange, 0);
    EXPECT_GT(shown.size(), 6);
    EXPECT_EQ(rows, shown.size()) << "every shown line fits the window";
    // Matches a line ending in a single letter and a colon, preceded by the line start or a
    // non-letter, i.e. a cut right after a drive letter.
    const QRegularExpression afterDriveColon(QStringLiteral("(^|[^A-Za-z])[A-Za-z]:$"));
    for (const QString &line : shown) {
        EXPECT_LE(line.size(), 76) << line.toStdString();
        EXPECT_FALSE(line.endsWith(u' ')) << "a blank at the edge wraps onto an empty row: " << line.toStdString();
        EXPECT_FALSE(afterDriveColon.match(line).hasMatch()) << line.toStdString();
    }
    // The same text is shown in the same order, blanks aside.
    EXPECT_EQ(shown.join(QString()).remove(u' '), QString(sentence + dataFile + path).remove(u' '));
    // Lines(), which is what gets saved, still holds the three lines unwrapped.
    EXPECT_EQ(report.Lines(), (QStringList{sentence, dataFile, path}));
}

class ReportSaving : public testing::Test
{
protected:
    ReportSaving()
        : m_previous(SetSaveFileDialogFunction([this](const TSaveFileRequest &request) {
            filters << request.filter;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        }))
    {
    }
    ~ReportSaving() override { SetSaveFileDialogFunction(std::move(m_previous)); }

    // Shows the report, clicks Save once per answer of the save dialog, then OK.
    void SaveThroughTheWindow(TReportDlg &report, int saves)
    {
        QList<ModalScript::Step> steps;
        for (int i = 0; i < saves; ++i)
            steps << [](QDialog &form) {
                QTest::mouseClick(Child<QPushButton>(form, "saveButton"), Qt::LeftButton);
            };
        steps << [](QDialog &form) { QTest::mouseClick(Child<QPushButton>(form, "okButton"), Qt::LeftButton); };
        ModalScript user(steps);
        report.Execute(QStringLiteral("Report"));
        // Finished confirms that every Save step and the OK step ran.
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(user.unplanned, 0);
    }

    QString PathOf(const QString &name) const { return m_folder.filePath(name); }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        // The marker makes a missing file show up in a failed comparison instead of comparing as
        // empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    QTemporaryDir m_folder;
    QStringList answers;
    QStringList filters;

private:
    TSaveFileDialogFunction m_previous;
};

TEST_F(ReportSaving, WritesTheChosenNameWithTxtAsAnsiTextWithCrLf)
{
    TReportDlg report;
    report.AddLine(QStringLiteral("Gr\u00fc\u00dfe"));
    report.AddLine(QStringLiteral("second"));
    // A line the window shows wrapped is saved whole.
    const QByteArray longLine = QByteArray(50, 'a') + " C:\\" + QByteArray(50, 'b');
    report.AddLine(QString::fromLatin1(longLine));
    // "report" gets .txt appended, and "report.txt" gets it appended again, producing
    // report.txt.txt, so the extension is added even when the name already ends in .txt.
    answers = {PathOf("report"), PathOf("report.txt")};
    SaveThroughTheWindow(report, 2);

    EXPECT_EQ(filters.value(0), "*.txt|*.txt");
    // Characters that Windows-1252 holds are written one byte each, lines end in CR LF, and the
    // long line is written whole.
    EXPECT_EQ(Read(PathOf("report.txt")), QByteArray("Gr\xfc\xdf" "e\r\nsecond\r\n") + longLine + "\r\n");
    EXPECT_EQ(Read(PathOf("report.txt.txt")), Read(PathOf("report.txt")));
    // Neither target existed, so no replace question was shown.
    EXPECT_TRUE(m_recording.recorder().shownIds.isEmpty()) << "no file was in the way";
}

TEST_F(ReportSaving, AsksBeforeReplacingTheFileItReallyWrites)
{
    QFile existing(PathOf("report.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    // A file named exactly as answered; it must stay untouched because the save goes to that name
    // with .txt added.
    QFile plain(PathOf("report"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not the target");
    plain.close();

    TReportDlg report;
    report.AddLine(QStringLiteral("\u041e\u0442\u0447\u0451\u0442")); // beyond Windows-1252
    fixtures::RecordingInteraction &user = m_recording.recorder();
    // The replace question is answered Cancel the first time and OK the second time.
    user.answers = {{mrCancel, false}, {mrOk, false}};
    answers = {PathOf("report"), PathOf("report")};
    SaveThroughTheWindow(report, 2);

    ASSERT_EQ(user.shownIds, (QList<int>{ReplaceFileQuestion, ReplaceFileQuestion}));
    // The question may be recorded as a message box or as a dialog; whichever list holds it
    // supplies the text.
    const QString asked = user.boxes.isEmpty() ? user.dialogs.value(0).text : user.boxes.value(0).text;
    EXPECT_TRUE(asked.contains(PathOf("report.txt"))) << asked.toStdString();
    EXPECT_EQ(Read(PathOf("report")), "not the target");
    // Replaced on the second try, as UTF-16 so the Cyrillic text survives.
    const QByteArray saved = Read(PathOf("report.txt"));
    // FF FE is the little-endian UTF-16 byte-order mark; the bytes after it are decoded as UTF-16
    // code units, two bytes each.
    EXPECT_TRUE(saved.startsWith("\xff\xfe"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(saved.constData() + 2), (saved.size() - 2) / 2),
              QStringLiteral("\u041e\u0442\u0447\u0451\u0442\r\n"));
}

} // namespace
