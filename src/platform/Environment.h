#pragma once

#include <QString>

namespace platform {

// A Windows environment variable of the prefix's user, as a program in the
// prefix sees it: the user's environment key, the volatile environment, the
// machine's environment key, then Wine's defaults ("USERPROFILE" is
// C:\users\<login>, "SYSTEMDRIVE" C:, "PROGRAMFILES" C:\Program Files, ...).
// Names compare without regard to case; empty when the variable is unknown.
QString EnvironmentVariable(const QString &name);

// Replaces every %NAME% of a known variable by its value; unknown ones and a
// lone percent sign stay as written.
QString ExpandEnvironmentStrings(const QString &text);

} // namespace platform
