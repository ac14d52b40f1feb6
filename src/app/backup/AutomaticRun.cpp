/*
 * Turns the end state of an unattended backup into the program's exit status, and reads a start
 * delay from a command-line argument. The delay is clamped, and an optional note says why the
 * given text was not used as is.
 */
#include "app/backup/AutomaticRun.h"

#include "functions/ZqFormat.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int DefaultStartDelaySeconds = 10;
constexpr int StartDelayNotANumber = 22240;
constexpr int StartDelayOutOfRange = 22241;

} // namespace

TAutomaticRunStatus AutomaticRunStatusOfProcessor(quint8 processorStatus)
{
    // Only processor statuses 7, 9 and 13 have an outcome of their own; every other value,
    // including 8 and 10 to 12, counts as a failed backup.
    switch (processorStatus) {
    case 7:
        return TAutomaticRunStatus::Succeeded;
    case 9:
        return TAutomaticRunStatus::Cancelled;
    case 13:
        return TAutomaticRunStatus::FinishedWithWarnings;
    default:
        return TAutomaticRunStatus::BackupFailed;
    }
}

int StartDelaySeconds(const std::optional<QString> &argument, QString *note)
{
    if (note)
        note->clear();
    if (!argument)
        return 0;
    const QString text = argument->trimmed();
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    if (!wholeNumber.match(text).hasMatch()) {
        if (note)
            *note = Format(GlobalString(StartDelayNotANumber), FormatArgs{*argument, DefaultStartDelaySeconds});
        return DefaultStartDelaySeconds;
    }
    // Digits beyond any integer still mean "long": they are held at the maximum.
    bool fits = false;
    const qlonglong seconds = text.toLongLong(&fits);
    // Example: "99999999999999999999" does not fit, so the delay becomes 600. "-5" fits and is
    // clamped to 0, which differs from -5 and sets the note.
    const int held = !fits ? (text.startsWith(u'-') ? 0 : MaxStartDelaySeconds)
                           : int(std::clamp<qlonglong>(seconds, 0, MaxStartDelaySeconds));
    if (note && (!fits || held != seconds))
        *note = Format(GlobalString(StartDelayOutOfRange), FormatArgs{*argument, MaxStartDelaySeconds, held});
    return held;
}
