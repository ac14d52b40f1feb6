#pragma once

#include "../../backup/CreatorCategories.h"
#include "../../backup/TestTargetModel.h"

#include "backup/BackupFileCreator.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace creatorinterop {

// A backup run over a small "C:" tree of the current prefix with the
// engine's own writer: the mail category keeps the folders below its root,
// the copies category is flat, the notes category holds one file.
class CreatorRun
{
public:
    CreatorRun();

    // Writes the tree below the prefix's drive_c; the large file makes
    // writing take a while.
    static void WriteTree(qint64 largeFileSize = 0);

    std::unique_ptr<TBackupFileCreator> MakeCreator(const QString &targetFolder, const QString &password);

    QStringList steps;

private:
    testmodel::Log m_log;
    std::unique_ptr<testmodel::TestApplication> m_application;
    std::unique_ptr<testmodel::TestProfile> m_profile;
    std::vector<std::unique_ptr<testmodel::RunCategory>> m_categories;
};

} // namespace creatorinterop
