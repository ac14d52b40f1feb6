#pragma once

#include "backup/outlook/OLAccountRewrite.h"

// The target's account facts, read from the registry below its accounts key.
TOLAccountRestoreTarget ReadAccountRestoreTarget(const QString &accountsRegKey);

struct TOLAccountImport
{
    TOLAccountRewrite Rewrite;
    // Imported, and for profile storage the target's account list and next
    // number written.
    bool Imported = false;
};

// Moves the accounts of a restored .reg file, as the import reads it, into
// the target (see `RewriteAccountsForTarget`), saves the file and imports it.
// A file whose accounts do not fit the target, or that the import cannot
// read, is neither changed nor imported.
TOLAccountImport ImportAccountRegFile(const QString &regFile, const QString &backupAccountsRegKey,
                                      TOfficeVersion backupVersion, const QString &targetAccountsRegKey);
