#pragma once

#include "backup/BackupCategory.h"

#include <QString>
#include <QStringList>

namespace testmodel {

// A category for backup runs: it holds the files it is given, logs the
// hooks a run calls, and fails at the step it is told to.
class RunCategory final : public TBackupCategory
{
public:
    enum class FailAt { Nothing, BeforeBackup, WriteCategoryInfos, GetFileList, SecondArchivePath };

    struct Options
    {
        QString id;
        QString archiveFolder;
        QStringList files;
        // Files below this folder keep their sub-folders in the archive.
        QString root = {};
        FailAt failAt = FailAt::Nothing;
        bool readsRegistry = false;
        bool lockCheck = true;
    };

    RunCategory(ConstructionKey key, TAppProfile &profile, QStringList &log, Options options);

    bool ReadsRegistry() const override { return m_options.readsRegistry; }
    bool BeforeBackup() override;
    void WriteCategoryInfos(TFileInfoIni &description) override;
    QStringList GetFileList() override;
    QString GetArchivePath(const QString &file) const override;
    void CleanUpAfterBackup() override;
    bool AfterBackup() override;

protected:
    void SetIdentity() override;
    void InitForRestore() override {}
    void InitForBackup() override {}

private:
    QStringList &m_log;
    Options m_options;
    mutable int m_archivePaths = 0;
};

} // namespace testmodel
