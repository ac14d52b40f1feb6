#pragma once

#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TBackupTargetApplication;

// The settings of one backup run.
struct TBasicBackupInfo
{
    QString ProfileID;
    QString BackupFileName; // may hold a date pattern the backup manager expands
    QString TargetFolder;
    QString UserComment;
    bool EncryptBackup = false;
    QString Password;
    QString QuickBackupName; // empty for a parameter file, the display name of a saved quick backup

    bool operator==(const TBasicBackupInfo &) const = default;
};

// The entries the user chose inside one selection category.
struct TFileSelection
{
    int CategoryIndex = 0;
    QString CategoryID;
    int ItemCount = 0;
    QStringList Items;

    bool operator==(const TFileSelection &) const = default;
};
using TFileSelections = std::vector<TFileSelection>;

// What a parameter file needs of the program around it.
struct TParameterFileOwner
{
    TVersion ProgramVersion;
    QString TargetAppID;   // "Outlook"
    int CategoryCount = 0; // the target application's number of categories
    QString Extension = QStringLiteral(".kep");

    static TParameterFileOwner Of(const TBackupTargetApplication &application, const TVersion &programVersion,
                                  const QString &extension);
};

// Outcome of LoadFromFile.
enum TParameterFileLoadResult : quint8 {
    plrNone = 0,
    plrLoaded = 1,
    plrInvalidStructure = 6,
    plrFileMissing = 7,
    plrCannotOpen = 8,
};

// The choices of one backup run, saved as a parameter file (".kep") so that
// automatic and quick backups can repeat them without the wizard.
class TParameterFile
{
public:
    explicit TParameterFile(TParameterFileOwner owner);

    // Appends the extension unless the name ends in it exactly, stores the
    // path and the choices, and writes the file beside the old one before
    // renaming it into place. Raises Exception when the folder or the file
    // cannot be written or the password cannot be protected; the old file is
    // then unchanged.
    void SaveToFile(const QString &fileName, const TBasicBackupInfo &settings,
                    const TFileSelections &fileSelections, const TBoolArray &categorySelection);

    // Counts one more run in the file under its stored path: the file's
    // current counter is read, raised and written back under a lock, so runs
    // of one file at the same time each count, and what else the file holds
    // now stays. Raises Exception with the reason alone (the caller names
    // the file) when the file cannot be read, locked or written, or no longer
    // holds a parameter file; it is then unchanged.
    void IncrementRunCount();

    // Never raises; the outcome is in LoadResult. With showMessages, a
    // failure shows its message, as does a password that cannot be read.
    void LoadFromFile(const QString &fileName, bool showMessages);
    // Shows the message of the last load's failure, or of its unreadable
    // password, naming the file as shownName (what the user gave).
    void ShowLoadMessage(const QString &shownName) const;

    // The first file selection of the category; -1 when there is none.
    int IndexOfCategoryItems(const QString &categoryID) const;

    const TVersion &FormatVersion() const { return m_formatVersion; }
    const QString &BackupProgramID() const { return m_backupProgramID; }
    const QString &BackupProgramVersion() const { return m_backupProgramVersion; }
    const QString &TargetProgramID() const { return m_targetProgramID; }
    int RunCount() const { return m_runCount; }
    const QString &FilePath() const { return m_filePath; }
    const TBasicBackupInfo &Settings() const { return m_settings; }
    const TBoolArray &CategorySelection() const { return m_categorySelection; }
    const TFileSelections &FileSelections() const { return m_fileSelections; }
    TParameterFileLoadResult LoadResult() const { return m_loadResult; }
    // The loaded file held a protected password this user cannot read; the
    // password is then empty.
    bool PasswordUnreadable() const { return m_passwordUnreadable; }

private:
    // The choices as saved, in the current format.
    QByteArray Serialize();
    // The protected password; empty for an empty password.
    QByteArray ProtectedPassword() const;
    TParameterFileLoadResult Parse(const QByteArray &bytes);

    TParameterFileOwner m_owner;
    TVersion m_formatVersion;
    QString m_backupProgramID;
    QString m_backupProgramVersion;
    QString m_targetProgramID;
    int m_runCount = 0;
    QString m_filePath;
    TBasicBackupInfo m_settings;
    TBoolArray m_categorySelection;
    TFileSelections m_fileSelections;
    TParameterFileLoadResult m_loadResult = plrNone;
    bool m_passwordUnreadable = false;
    // The protected password as loaded and the password it gave.
    QString m_loadedPassword;
    QByteArray m_loadedPasswordBlob;
};
