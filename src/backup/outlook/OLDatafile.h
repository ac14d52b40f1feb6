#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One Outlook data file: personal folders (.pst), offline folders (.ost) or
// a Business Contact Manager database (an .mdf file with its log).
struct TOLDataFile
{
    enum : quint8 { Unknown = 0, PersonalFolders = 1, OfflineFolders = 2, Database = 3 };

    quint8 FileType = Unknown;
    // Backup: the full path; from a backup: the archive path, for a database
    // the archive file names joined by "   +   ".
    QString Name;
    // The path on the backed-up computer; for a database a display text
    // (folder + base name + ".mdf + .ldf"), never a file.
    QString SystemPath;
    QString DisplayName;
    QString Comment;
    QString Description;
    // The files of the data file: one, or for a database the .mdf and its log.
    QStringList Paths;
    // The profile section that describes the store, and its service identifier.
    QString GUID1;
    QString GUID2;
    bool IsDefault = false;
    // From a backup: the uncompressed size of its entries.
    qint64 Size = 0;
};

using TOLDataFileArray = std::vector<TOLDataFile>;

enum TOLDatafileRestoreAction : quint8 {
    raNoRestore = 0,
    raUnzip = 1,
    raInsert = 2,
    raInsertAsDefault = 3,
    raReplaceExisting = 4,
};

// The restore decision for one backed-up data file. `TargetPath` is the
// `SystemPath` of the data file to replace, or else the chosen folder + the
// file name part of the backed-up file's `SystemPath`.
struct TOlDataFileRestoreInfo
{
    TOLDatafileRestoreAction RestoreAction = raNoRestore;
    const TOLDataFile *DataFile = nullptr;
    QString TargetPath;
};

using TOlDataFileRestoreInfos = std::vector<TOlDataFileRestoreInfo>;

// The texts of the data-file restore-mapping table, in the order the
// translation hands them over.
struct TODRMTexts
{
    QString DataFilesCaption;
    QString ActionCaption;
    QString TargetCaption;
    QString PSTHeadline;
    QString PSTDescription;
    QString OSTHeadline;
    QString OSTDescription;
    QString DatabaseHeadline;
    QString DatabaseDescription;
    QString NoRestore;
    QString Unzip;
    QString Insert;
    QString InsertAsDefault;
    QString ReplaceExisting;
    QString NoTargetFile;
    QString SelectTargetFile;
    // The numbered text shown when a row that overwrites has no file chosen.
    qint32 IncompleteSelectionMessage = 0;
    QString OriginalPathCaption;
    QString FileSizeCaption;
    QString CommentCaption;
};

// The table's texts from the program's numbered texts.
TODRMTexts LoadODRMTexts();
