/*
 * Shows message dialogs through the platform's user-interaction service, with answers that can be
 * remembered in the registry. The Buttons table, indexed by TZqMsgDlgBtn, gives each button's
 * name, caption and modal result. MessageDialogRequestFor turns a set of buttons into an ordered
 * request with default and cancel positions. MessageDlgRememberable first looks for a stored
 * answer under HKEY_CURRENT_USER and then shows the request, storing the answer when the check box
 * is ticked. The ShowInfo, Confirm and RetryIgnore wrappers format a global text by ID and pass a
 * "Messages\" subkey below the caller's key.
 */
#include "functions/ZqDialogs.h"

#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"

#include <QCoreApplication>

#include <array>

namespace {

// The name and caption ID of a button, and the modal result the dialog returns for it.
struct ButtonInfo
{
    const char *name;
    int captionId;
    int modalResult;
};

// In the order of TZqMsgDlgBtn.
constexpr std::array<ButtonInfo, ZqMsgDlgBtnCount> Buttons{{
    {"Yes", 65314, mrYes},
    {"No", 65315, mrNo},
    {"OK", 65316, mrOk},
    {"Cancel", 65317, mrCancel},
    {"Abort", 65319, mrAbort},
    {"Retry", 65320, mrRetry},
    {"Ignore", 65321, mrIgnore},
    {"All", 65322, mrAll},
    {"NoToAll", 65323, mrNoToAll},
    {"YesToAll", 65324, mrYesToAll},
    {"Help", 65318, mrNone},
    {"Close", 65325, mrClose},
    {"IgnoreAll", 65221, mrIgnoreAll},
}};

constexpr int DontShowAgainCaption = 65219;
constexpr int HelpLinkCaption = 65220;
constexpr int DefaultMaxTextWidth = 500;
const QString MessagesSubkey = QStringLiteral("Messages\\");

// Indexes Buttons by the enum's value, so the table must keep TZqMsgDlgBtn's order.
const ButtonInfo &InfoOf(TZqMsgDlgBtn button)
{
    return Buttons[static_cast<std::size_t>(button)];
}

platform::DialogIcon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return platform::DialogIcon::Warning;
    case TMsgDlgType::mtError:
        return platform::DialogIcon::Error;
    case TMsgDlgType::mtInformation:
        return platform::DialogIcon::Information;
    case TMsgDlgType::mtConfirmation:
        return platform::DialogIcon::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return platform::DialogIcon::None;
}

// The button that Escape stands for. The OK fallback may be absent from the set (for example
// Retry, Ignore, IgnoreAll), and then no position is set in the request.
TZqMsgDlgBtn CancelButtonOf(TZqMsgDlgButtons buttons)
{
    if (buttons.Contains(TZqMsgDlgBtn::Cancel))
        return TZqMsgDlgBtn::Cancel;
    if (buttons.Contains(TZqMsgDlgBtn::No))
        return TZqMsgDlgBtn::No;
    return TZqMsgDlgBtn::OK;
}

// The key of the remembered answers below the caller's key; empty turns remembering off.
QString MessagesKeyOf(const QString &registryKey)
{
    // Example: "Software\App" gives "Software\App\Messages\"; an empty key stays empty, so
    // MessageDlgRememberable does not remember.
    return registryKey.isEmpty() ? QString() : AddTrailingBackslash(registryKey) + MessagesSubkey;
}

int RememberableDlg(int id, const FormatArgs &arguments, TMsgDlgType type, TZqMsgDlgButtons buttons,
                    const QString &registryKey, TZqMsgDlgBtn rememberedButton, bool checkBoxChecked,
                    const QString &helpFile, const QString &helpTopic)
{
    // An empty formatted text returns mrNone without showing a dialog, which ConfirmDlgFmt reads
    // as "not confirmed".
    const QString text = FormatMessageText(GlobalString(id), arguments, FormatArgs{id});
    if (text.isEmpty())
        return mrNone;
    return MessageDlgRememberable(text, id, type, buttons, true, MessagesKeyOf(registryKey), rememberedButton,
                                  checkBoxChecked, helpFile, helpTopic);
}

} // namespace

QString ButtonName(TZqMsgDlgBtn button)
{
    return QString::fromLatin1(InfoOf(button).name);
}

QString ButtonCaption(TZqMsgDlgBtn button)
{
    return GlobalString(InfoOf(button).captionId);
}

int ButtonModalResult(TZqMsgDlgBtn button)
{
    return InfoOf(button).modalResult;
}

QString DialogTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return GlobalString(65342);
    case TMsgDlgType::mtError:
        return GlobalString(65343);
    case TMsgDlgType::mtInformation:
        return GlobalString(65312);
    case TMsgDlgType::mtConfirmation:
        return GlobalString(65313);
    case TMsgDlgType::mtCustom:
        break;
    }
    // The custom type has no caption text of its own, so the application's name is used.
    return QCoreApplication::applicationName();
}

TZqMsgDlgBtn DefaultButtonOf(TZqMsgDlgButtons buttons)
{
    if (buttons.Contains(TZqMsgDlgBtn::OK))
        return TZqMsgDlgBtn::OK;
    if (buttons.Contains(TZqMsgDlgBtn::Yes))
        return TZqMsgDlgBtn::Yes;
    // Retry is returned even when it is not in the set; then no included button matches and the
    // request's default position stays unset.
    return TZqMsgDlgBtn::Retry;
}

platform::MessageDialogRequest MessageDialogRequestFor(const QString &text, TMsgDlgType type,
                                                       TZqMsgDlgButtons buttons, TZqMsgDlgBtn defaultButton,
                                                       int maxTextWidth, bool remember, int messageId,
                                                       bool checkBoxChecked, const QString &helpFile,
                                                       const QString &helpTopic)
{
    platform::MessageDialogRequest request;
    request.messageId = messageId;
    request.caption = DialogTypeCaption(type);
    request.text = text;
    request.icon = IconOf(type);
    request.maxTextWidth = maxTextWidth;
    const TZqMsgDlgBtn cancelButton = CancelButtonOf(buttons);
    // Walks the enum in order, so the buttons appear in TZqMsgDlgBtn order whatever order the
    // caller listed them in. The default and cancel positions count only included buttons.
    // Example: for {OK, Cancel}, OK is at 0 and Cancel at 1.
    for (int index = 0; index < ZqMsgDlgBtnCount; ++index) {
        const auto button = static_cast<TZqMsgDlgBtn>(index);
        if (!buttons.Contains(button))
            continue;
        // The position is taken before appending, so it equals the index the button is about to
        // get.
        if (button == defaultButton)
            request.defaultButton = static_cast<int>(request.buttons.size());
        if (button == cancelButton)
            request.cancelButton = static_cast<int>(request.buttons.size());
        request.buttons.append({ButtonName(button), ButtonCaption(button), ButtonModalResult(button)});
    }
    if (remember) {
        request.withDontShowAgain = true;
        request.dontShowAgainCaption = GlobalString(DontShowAgainCaption);
        request.dontShowAgainChecked = checkBoxChecked;
    }
    if (!helpFile.isEmpty()) {
        request.helpFile = helpFile;
        // A help file without a topic links to "index.html".
        request.helpTopic = helpTopic.isEmpty() ? QStringLiteral("index.html") : helpTopic;
        request.helpLinkCaption = GlobalString(HelpLinkCaption);
    }
    return request;
}

int MessageDlgRememberable(const QString &text, int messageId, TMsgDlgType type, TZqMsgDlgButtons buttons,
                           bool remember, const QString &registryKey, TZqMsgDlgBtn rememberedButton,
                           bool checkBoxChecked, const QString &helpFile, const QString &helpTopic)
{
    // An empty text with a nonzero ID shows the global text of that ID instead.
    const QString shownText = text.isEmpty() && messageId != 0 ? GlobalString(messageId) : text;
    // Remembering needs all four: the caller asks for it, a nonzero ID names the registry value, a
    // key exists, and the remembered button is one the dialog offers.
    const bool remembers =
        remember && messageId != 0 && !registryKey.isEmpty() && buttons.Contains(rememberedButton);
    // A help file that does not exist is dropped, so no help link is shown.
    const QString shownHelpFile = FileExistsQuiet(helpFile) ? helpFile : QString();
    const QString key = AddTrailingBackslash(registryKey);
    const QString valueName = QString::number(messageId);

    // A stored answer skips the dialog entirely. Example: if the user ticked the box and clicked
    // Cancel on a confirmation, this call returned mrCancel, but later calls return mrOk, the
    // remembered button's result, without asking.
    if (remembers && !RegReadBool(HKEY_CURRENT_USER, key, valueName, true, false))
        return ButtonModalResult(rememberedButton);

    const platform::MessageDialogRequest request =
        MessageDialogRequestFor(shownText, type, buttons, DefaultButtonOf(buttons), DefaultMaxTextWidth, remembers,
                                messageId, checkBoxChecked, shownHelpFile, helpTopic);
    const platform::MessageDialogAnswer answer = platform::Interaction().ShowMessageDialog(request);
    // Only a ticked box on a dialog that offered it writes the value; an unticked box never clears
    // an answer already stored.
    if (remembers && answer.dontShowAgainChecked)
        RegWriteBool(HKEY_CURRENT_USER, key, valueName, false);
    return answer.modalResult;
}

void ShowInfoDlg(int id, const QString &registryKey, const QString &helpFile, const QString &helpTopic,
                 bool checkBoxChecked)
{
    ShowInfoDlgFmt(id, FormatArgs{}, registryKey, helpFile, helpTopic, checkBoxChecked);
}

void ShowInfoDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                    const QString &helpTopic, bool checkBoxChecked)
{
    // An information dialog offers only OK, so a remembered answer returns mrOk.
    RememberableDlg(id, arguments, TMsgDlgType::mtInformation, {TZqMsgDlgBtn::OK}, registryKey, TZqMsgDlgBtn::OK,
                    checkBoxChecked, helpFile, helpTopic);
}

bool ConfirmDlg(int id, const QString &registryKey, const QString &helpFile, const QString &helpTopic)
{
    return ConfirmDlgFmt(id, FormatArgs{}, registryKey, helpFile, helpTopic);
}

bool ConfirmDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                   const QString &helpTopic)
{
    // Every result other than mrOk is false, including mrCancel, Escape and mrNone from an empty
    // text.
    return RememberableDlg(id, arguments, TMsgDlgType::mtConfirmation, {TZqMsgDlgBtn::OK, TZqMsgDlgBtn::Cancel},
                           registryKey, TZqMsgDlgBtn::OK, false, helpFile, helpTopic) == mrOk;
}

int RetryIgnoreDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                      const QString &helpTopic)
{
    // A remembered answer here is Ignore (mrIgnore); Retry and IgnoreAll are never remembered.
    return RememberableDlg(id, arguments, TMsgDlgType::mtWarning,
                           {TZqMsgDlgBtn::Retry, TZqMsgDlgBtn::Ignore, TZqMsgDlgBtn::IgnoreAll}, registryKey,
                           TZqMsgDlgBtn::Ignore, false, helpFile, helpTopic);
}
