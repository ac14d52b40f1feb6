#pragma once

#include "functions/ZqFormat.h"
#include "platform/UserInteraction.h"

#include <QString>

#include <initializer_list>

// Modal results of the message dialogs.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;
constexpr int mrClose = 11;
constexpr int mrIgnoreAll = 12; // the program's own, beyond the platform's results

// The buttons of a message dialog, in the order they are laid out.
enum class TZqMsgDlgBtn {
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help,
    Close,
    IgnoreAll,
};
constexpr int ZqMsgDlgBtnCount = 13;

// A set of dialog buttons.
class TZqMsgDlgButtons
{
public:
    constexpr TZqMsgDlgButtons() = default;
    constexpr TZqMsgDlgButtons(std::initializer_list<TZqMsgDlgBtn> buttons)
    {
        for (TZqMsgDlgBtn button : buttons)
            m_bits |= Bit(button);
    }

    constexpr bool Contains(TZqMsgDlgBtn button) const { return (m_bits & Bit(button)) != 0; }

private:
    static constexpr unsigned Bit(TZqMsgDlgBtn button) { return 1u << static_cast<unsigned>(button); }

    unsigned m_bits = 0;
};

// The platform's message dialog types.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The button's name on the form, its caption and its modal result.
QString ButtonName(TZqMsgDlgBtn button);
QString ButtonCaption(TZqMsgDlgBtn button);
int ButtonModalResult(TZqMsgDlgBtn button);

// The caption of a dialog type; the application's title for the custom type.
QString DialogTypeCaption(TMsgDlgType type);

// The default button of a dialog that does not name one: OK, else Yes, else Retry.
TZqMsgDlgBtn DefaultButtonOf(TZqMsgDlgButtons buttons);

// Everything a message dialog shows, ready for the user-interaction service.
// The check box appears only with `remember`, the help link only with a help
// file (topic "index.html" when none is given).
platform::MessageDialogRequest MessageDialogRequestFor(const QString &text, TMsgDlgType type,
                                                       TZqMsgDlgButtons buttons, TZqMsgDlgBtn defaultButton,
                                                       int maxTextWidth, bool remember, int messageId,
                                                       bool checkBoxChecked, const QString &helpFile,
                                                       const QString &helpTopic);

// Shows a dialog that the user can tell not to show again. When the answer
// is remembered (value named by the message ID below the key, under
// HKEY_CURRENT_USER, is False), nothing is shown and the result is the
// modal result of `rememberedButton`. Otherwise the result is the chosen
// button's, and a ticked check box makes the answer remembered.
int MessageDlgRememberable(const QString &text, int messageId, TMsgDlgType type, TZqMsgDlgButtons buttons,
                           bool remember, const QString &registryKey, TZqMsgDlgBtn rememberedButton,
                           bool checkBoxChecked, const QString &helpFile, const QString &helpTopic);

// Rememberable dialogs by text ID; the answers live below the key in "Messages\".
// An empty key shows the dialog every time, without the check box.
void ShowInfoDlg(int id, const QString &registryKey, const QString &helpFile, const QString &helpTopic,
                 bool checkBoxChecked);
void ShowInfoDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                    const QString &helpTopic, bool checkBoxChecked);
bool ConfirmDlg(int id, const QString &registryKey, const QString &helpFile, const QString &helpTopic);
bool ConfirmDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                   const QString &helpTopic);
int RetryIgnoreDlgFmt(int id, const FormatArgs &arguments, const QString &registryKey, const QString &helpFile,
                      const QString &helpTopic);
