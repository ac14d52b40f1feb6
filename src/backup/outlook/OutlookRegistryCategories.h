#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

#include <QString>
#include <QStringList>

// Outlook's settings in the registry keys of its Office version. A restore
// moves settings saved under one Office version into the keys of the version
// installed here.
class TOLRegistryCategory : public TBasicRegistryCategory
{
public:
    using TBasicRegistryCategory::TBasicRegistryCategory;

    // The number of the profile's Office version ("14.0"); empty when none is known.
    const QString &OfficeVersionText() const { return m_officeVersionText; }

    bool ReadsRegistry() const override { return true; }

    // The category's keys below the target's Office key, whether they exist
    // there yet or not; none when the target has no known Office version.
    TRegistryKeys RestoreKeys() const override;
    // Points every Office key of the file at the target's Office version.
    int PrepareImport(const QString &regFile) override;
    bool FinishRestore() override;

protected:
    void Identify(const QString &categoryID, int captionID, const QString &regFileName);
    void InitForBackup() override;

    // The keys below the Office key, in export order.
    QStringList m_officeSubKeys;
    // Back up only the keys that exist.
    bool m_onlyExistingKeys = false;

private:
    // The Office version number of the target category; empty when it is not
    // one that names an Office key.
    QString TargetOfficeVersionText() const;

    QString m_officeVersionText;
};

class TOLCategories : public TOLRegistryCategory
{
public:
    using TOLRegistryCategory::TOLRegistryCategory;

protected:
    void SetIdentity() override;
};

class TOLSettings : public TOLRegistryCategory
{
public:
    using TOLRegistryCategory::TOLRegistryCategory;

protected:
    void SetIdentity() override;
};
