#pragma once

#include "app/shell/BackupAppManager.h"

// The product: Serravel, backing up Outlook.
class TOLBackupAppManager : public TBackupAppManager
{
    Q_OBJECT

public:
    using TBackupAppManager::TBackupAppManager;

    // The extensions of the product's backup files and parameter files.
    static QString BackupFileExtension() { return QStringLiteral(".kel"); }
    static QString ParameterFileExtension() { return QStringLiteral(".kep"); }

    // The values key and parameter file of the product's Outlook add-in.
    const QString &AddInValuesKey() const { return m_addInValuesKey; }
    const QString &AddInParameterFile() const { return m_addInParameterFile; }

protected:
    void CreateSubManagers() override;
    void SetIdentity() override;
    void SetupMainForm() override;
    void LayoutForms() override;

private:
    QString m_addInValuesKey;
    QString m_addInParameterFile;
};
