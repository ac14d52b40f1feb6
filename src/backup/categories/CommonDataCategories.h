#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

// The data of Windows and the web browsers that every Outlook profile backs
// up beside Outlook's own.

class TBCWindowsContacts final : public TCSMFFileCategory
{
public:
    using TCSMFFileCategory::TCSMFFileCategory;

protected:
    void SetIdentity() override;
};

// The file the registry names; a computer without one gets the restored
// file in "WAB-Restore" of the personal documents folder.
class TBCWindowsAddressBook : public TSingleFileCategory
{
public:
    using TSingleFileCategory::TSingleFileCategory;

    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;
    QStringList RestoreRoots() const override;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The first calendar file found; the user chooses what is restored.
class TBCWinCalendars final : public TSelectionFileCategory
{
public:
    using TSelectionFileCategory::TSelectionFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
    void InitForRestore() override;
};

class TBCIEFavorites : public TCSMFFileCategory
{
public:
    using TCSMFFileCategory::TCSMFFileCategory;

protected:
    void SetIdentity() override;
};

// One key below HKEY_CURRENT_USER; the restore writes only below it.
class TIESettingsCategory : public TBasicRegistryCategory
{
public:
    using TBasicRegistryCategory::TBasicRegistryCategory;

    TRegistryKeys RestoreKeys() const override;

protected:
    void InitForBackup() override;
    virtual QString SettingsKey() const = 0;
};

class TBCIECookieSettings final : public TIESettingsCategory
{
public:
    using TIESettingsCategory::TIESettingsCategory;

protected:
    void SetIdentity() override;
    QString SettingsKey() const override;
};

class TBCIESiteSettings final : public TIESettingsCategory
{
public:
    using TIESettingsCategory::TIESettingsCategory;

protected:
    void SetIdentity() override;
    QString SettingsKey() const override;
};
