#pragma once

#include "functions/ZqCommonTypes.h"

#include <QString>
#include <QStringList>

class QWidget;
class TBackupFileReader;

// The dialogs the restore asks the user through.

// Asks for the password of the opened, protected backup until the user
// enters the right one or cancels; `password` receives the last entry.
bool AskBackupPassword(const TBackupFileReader &reader, QWidget *owner, QString &password);

// Lets the user assign each backed-up Firefox profile to one of this
// computer's (-1: not restored); False when the user cancelled.
bool AssignFirefoxProfiles(const QStringList &backedUpProfiles, const QStringList &existingProfiles,
                           TSmallIntArray &assignment, QWidget *owner);

// Shows a restore's report.
void ShowRestoreReport(const QStringList &lines, QWidget *owner);
