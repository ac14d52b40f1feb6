/*
 * Checks that OneLine turns a multi-line message into one line. Line breaks, whether CRLF or a
 * lone CR, and runs of blanks or tabs collapse, the ends are trimmed, and a text of only line
 * breaks becomes empty.
 */
#include "platform/StandardOutput.h"

#include <gtest/gtest.h>

namespace {

// A numbered text read alone in a journal: one line, whose sentences, list
// items and message number still stand apart.
TEST(StandardOutput, OneLineKeepsSentencesListItemsAndTheNumberApart)
{
    struct Case
    {
        const char *name;
        QString text;
        QString line;
    };
    // Traced from the cases: a break after a stop, a colon or a message number becomes one space,
    // as does a break before a message number. A break after any other text becomes ' — ', as
    // between the two file paths. A number glued to a stop gains a space, so 'verify.(Error'
    // becomes 'verify. (Error', but one inside a name such as 'x(Error 1).pst' is left alone.
    const Case cases[] = {
        {"ParagraphsAfterAStop", "First sentence.\r\n\r\nSecond sentence: here\r\n\r\n(Error 10274)",
         "First sentence. Second sentence: here (Error 10274)"},
        {"ParagraphWithoutAStop",
         "Programs are running in the Wine environment\r\n\r\n/home/u/.wine\r\n\r\nClose them. (Hint 10320)",
         "Programs are running in the Wine environment — /home/u/.wine — Close them. (Hint 10320)"},
        {"ListOfFiles",
         "could not be found:\r\n\r\nC:\\a.pst\r\nC:\\b.pst\r\n...\r\n\r\nPlease verify.(Error 22151)",
         "could not be found: C:\\a.pst — C:\\b.pst — ... Please verify. (Error 22151)"},
        {"CarriageReturnsAlone", "Error type: Exception\rNo space left on device\r\rThis happened.\r\n\r\n(Error 10282)",
         "Error type: Exception — No space left on device — This happened. (Error 10282)"},
        {"NumberAfterANumber", "Inner text (Error 2006)\r\nOuter text (Hint 10276)",
         "Inner text (Error 2006) Outer text (Hint 10276)"},
        {"BlanksAndTabs", "  a  b\tc \r\n", "a b c"},
        {"NumberInsideAName", "The file C:\\x(Error 1).pst is missing.", "The file C:\\x(Error 1).pst is missing."},
        {"OneLineAlready", "The backup is complete. (Hint 23120)", "The backup is complete. (Hint 23120)"},
        {"OnlyLineBreaks", "\r\n\r\n", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::OneLine(c.text).toStdString(), c.line.toStdString()) << c.name;
}

} // namespace
