#pragma once

#include "functions/ZqFormat.h"

#include <QString>

// The text formatted with the message arguments followed by the further
// arguments. A text that cannot be formatted is reported with message 2020
// and gives the empty text, so the broken message is not shown.
QString FormatMessageText(const QString &text, const FormatArgs &arguments, const FormatArgs &furtherArguments);

// Message boxes of numbered texts. The text ID is the last format argument,
// so texts can end in "(Error %u)". An empty text shows no box.
void ShowErrorMessage(int id);
void ShowErrorMessageFmt(int id, const FormatArgs &arguments);
void ShowInfoMessage(int id);
void ShowInfoMessageFmt(int id, const FormatArgs &arguments);
// Message `id` in another wording, the text `textId`, for where its usual
// advice cannot be followed: it keeps the message's number.
void ShowInfoMessageWithText(int id, int textId, const FormatArgs &arguments);

// True when the user chose OK; False otherwise and when no box was shown.
bool ConfirmMessage(int id);
bool ConfirmMessageFmt(int id, const FormatArgs &arguments);
