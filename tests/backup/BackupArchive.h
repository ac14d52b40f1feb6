#pragma once

#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace testmodel {

// One entry of a backup built for a test: its path in the archive, its data
// and its comment.
struct BackupEntry
{
    QString path;
    QByteArray data;
    QByteArray comment = {};
};

// Writes a backup file with the engine's writer (deflated entries, optional
// encryption) and fails the test when it cannot.
void WriteBackup(const QString &file, const std::vector<BackupEntry> &entries, const QByteArray &archiveComment,
                 const QByteArray &password = {}, zip::TEncryptStrength strength = zip::esPKStandard);

} // namespace testmodel
