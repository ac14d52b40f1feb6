/*
 * Shows message boxes for numbered texts. Each public function picks a caption text, an icon and
 * whether Cancel is offered, then calls ShowMessageBox. ShowMessageBox looks up the text, formats
 * it through FormatMessageText and hands the box to the platform's interaction layer. A text that
 * fails to format is reported as message 2020, which goes through the same path.
 */
#include "functions/ZqMessageFunctions.h"

#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/UserInteraction.h"

namespace {

// Text IDs of the two box captions and of the report shown when a message text cannot be
// formatted.
constexpr int ErrorCaption = 1060;
constexpr int HintCaption = 1061;
constexpr int FormattingError = 2020;

int ShowMessageBox(int id, int textId, const FormatArgs &arguments, int captionId, platform::DialogIcon icon,
                   bool withCancel)
{
    // The message ID is appended as the last argument, so a text can quote its own number; for
    // ShowInfoMessageWithText that is the ID of the message, not of the text shown.
    const QString text = FormatMessageText(GlobalString(textId), arguments, FormatArgs{id});
    // The text is empty after a format failure that was already reported, or when it formats to
    // nothing; then no box is shown and 0 is returned.
    if (text.isEmpty())
        return 0;
    return platform::Interaction().ShowMessageBox({id, GlobalString(captionId), text, icon, withCancel});
}

int ShowMessageBox(int id, const FormatArgs &arguments, int captionId, platform::DialogIcon icon, bool withCancel)
{
    // The usual case: the message's own text.
    return ShowMessageBox(id, id, arguments, captionId, icon, withCancel);
}

QString MessageOf(const std::exception &error)
{
    // Own exceptions carry a QString message; for others, what() is decoded from the local 8-bit
    // encoding.
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->Message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

QString FormatMessageText(const QString &text, const FormatArgs &arguments, const FormatArgs &furtherArguments)
{
    FormatArgs joined = arguments;
    joined.insert(joined.end(), furtherArguments.begin(), furtherArguments.end());
    try {
        // Catches any std::exception from Format, not only EConvertError.
        return Format(text, joined);
    } catch (const std::exception &error) {
        ShowErrorMessageFmt(FormattingError, FormatArgs{text, MessageOf(error)});
        return QString();
    }
}

void ShowErrorMessage(int id)
{
    ShowErrorMessageFmt(id, FormatArgs{});
}

void ShowErrorMessageFmt(int id, const FormatArgs &arguments)
{
    // Errors get the warning icon and only an OK button.
    ShowMessageBox(id, arguments, ErrorCaption, platform::DialogIcon::Warning, false);
}

void ShowInfoMessage(int id)
{
    ShowInfoMessageFmt(id, FormatArgs{});
}

void ShowInfoMessageFmt(int id, const FormatArgs &arguments)
{
    ShowMessageBox(id, arguments, HintCaption, platform::DialogIcon::Information, false);
}

void ShowInfoMessageWithText(int id, int textId, const FormatArgs &arguments)
{
    ShowMessageBox(id, textId, arguments, HintCaption, platform::DialogIcon::Information, false);
}

bool ConfirmMessage(int id)
{
    return ConfirmMessageFmt(id, FormatArgs{});
}

bool ConfirmMessageFmt(int id, const FormatArgs &arguments)
{
    // Only a result of 1 counts as confirmed; any other result, including the 0 given when no box
    // was shown, is false.
    return ShowMessageBox(id, arguments, HintCaption, platform::DialogIcon::Warning, true) == 1;
}
