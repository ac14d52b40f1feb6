#pragma once

#include <QString>

#include <optional>

// How an automatic backup from a parameter file ended. The program returns
// it as its exit status, so a scheduler tells success from failure.
enum class TAutomaticRunStatus : int {
    Succeeded = 0,                // the backup finished without problems
    CouldNotStart = 1,            // the Wine prefix or Outlook is not usable, or the wizard did not open
    ParameterFileNotLoadable = 2, // missing, unreadable or of an invalid structure
    ProfileMissing = 3,           // the profile of the parameter file does not exist
    DataFilesMissing = 4,         // data files of the selection were not found
    CheckFailed = 5,              // a check of the settings failed (no data chosen, folder, password, ...)
    Cancelled = 6,                // the backup was cancelled, or the program closed before it ended
    BackupFailed = 7,             // the backup was not written or failed its test
    FinishedWithWarnings = 8,     // written, but a selected category was left out, or files were skipped or not found
};

// The outcome of a backup run that ended in the processor status (7 without
// problems, 8 errors in the test, 9 cancelled, 10 to 12 failed, 13 warnings).
TAutomaticRunStatus AutomaticRunStatusOfProcessor(quint8 processorStatus);

// The longest start delay a parameter-file start waits, in seconds.
inline constexpr int MaxStartDelaySeconds = 600;

// The start delay of a parameter-file start from the second command-line
// argument: none without one; a whole number gives that many seconds, held
// within 0 to MaxStartDelaySeconds; any other text 10 seconds. `note`
// receives why an argument was not taken as given (empty when it was).
int StartDelaySeconds(const std::optional<QString> &argument, QString *note = nullptr);
