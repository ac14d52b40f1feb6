#pragma once

#include "functions/FileInfoIni.h"
#include "functions/ZqInterfacedObject.h"
#include "platform/DateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zip {
class TZipReader;
class TStream;
} // namespace zip

class TContentDirectory;

// Why an entry could not be extracted.
enum class TExtractFailure { None, NotInArchive, WrongPassword, BadCRC, Damaged };

// Values of an entry comment's section "StandardFileInfo", which only
// backups of other writers carry; empty and zero otherwise.
struct TContenFileInfo
{
    QString OriginalFilename;
    QString OrigFilePath;
    TDateTime SystemCreationDate = 0;
    TDateTime SystemChangeDate = 0;
    TDateTime ZipCreationDate = 0;
    TDateTime ZipChangeDate = 0;
};

// One entry of the archive.
struct TContentFile
{
    QString Name;
    // The folder part, ending in a backslash; "\" at the top level.
    QString Path;
    qint64 CompressedSize = 0;
    qint64 Size = 0;
    bool Encrypted = false;
    int ZipIndex = 0;
    quint32 CRC = 0;
    QString CommentText;
    TFileInfoIni Comment;
    TContenFileInfo StandardInfo;
    TContentDirectory *Directory = nullptr;
};

// One folder of the archive with the sizes of its own files and of its whole
// subtree. A node keeps its own name only: a deep archive costs memory in
// proportion to its names, not to the square of its depth. The tree finds a
// child by name through one index of its own, so a node holds no table.
class TContentDirectory
{
public:
    TContentDirectory(QString name, TContentDirectory *parent) : Name(std::move(name)), Parent(parent) {}
    TContentDirectory(const TContentDirectory &) = delete;
    TContentDirectory &operator=(const TContentDirectory &) = delete;

    QString Name;
    qint64 OwnCompressedSize = 0;
    qint64 CompressedSize = 0;
    qint64 OwnSize = 0;
    qint64 Size = 0;
    TContentDirectory *Parent = nullptr;
    std::vector<std::unique_ptr<TContentDirectory>> SubDirectories; // in creation order
    std::vector<std::unique_ptr<TContentFile>> Files;               // in archive order

    // The folder path inside the archive, ending in a backslash; empty for the root.
    QString Path() const;
};

// The folders and files of an opened backup archive with its content
// description. Read-only once built; queries ignore case and never raise.
class TBackupFileStructure : public TZqInterfacedObject
{
public:
    // Builds the tree from the directory the reader has loaded. The reader is
    // not owned and is used again for extractions. A directory whose entries
    // need more folders than FolderBudget allows is damaged or hostile: an
    // Exception says so.
    explicit TBackupFileStructure(zip::TZipReader &zip);
    // Windows' longest path; a longer entry name can never be restored.
    static constexpr qsizetype MaxEntryPathLength = 32767;
    // The folders a directory of entries whose names hold that many
    // characters may need. Every archive gets a number no backup reaches;
    // beyond it each folder must be paid for by 64 characters of names, so
    // that the tree, at some 300 bytes a folder, takes a few megabytes plus
    // a small multiple of the directory it mirrors.
    static qint64 FolderBudget(qint64 nameCharacters) { return 16384 + nameCharacters / 64; }

    ~TBackupFileStructure() override;

    const TContentDirectory &Root() const { return *m_root; }
    zip::TZipReader &Zip() const { return m_zip; }
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &password) { m_password = password; }
    qint64 ArchiveSize() const { return m_archiveSize; }
    qint64 TotalSize() const { return m_totalSize; }
    bool Encrypted() const { return m_encrypted; }
    TFileInfoIni &ContentDescription() { return m_contentDescription; }
    const TFileInfoIni &ContentDescription() const { return m_contentDescription; }
    // Entries whose names could lead a restore out of its folder ("..", a
    // drive, a leading separator, a NUL, a network path), are longer than
    // any path Windows can open (MaxEntryPathLength) or hold a component
    // Windows cannot hold (a control character, one of < > : " | ? *, a
    // device name such as CON or COM1, a trailing point or blank): kept out
    // of the tree, listed here as stored.
    const QStringList &UnusableEntries() const { return m_unusableEntries; }
    // The unusable entries a category would have restored, each name once:
    // those whose comment names its ID and, of those without one, the ones
    // stored below its archive folder.
    QStringList UnusableEntriesOf(const QString &categoryID, const QString &archiveFolder) const;
    // The tree's files and the unusable entries: what a restore takes or
    // refuses. The tree's folder entries count as neither.
    qsizetype FileEntryCount() const { return m_fileCount + m_unusableEntries.size(); }

    virtual bool FileExists(const QString &path) const;
    virtual bool DirectoryExists(const QString &path) const;
    virtual bool FindFile(const QString &path, const TContentFile *&file) const;
    virtual QStringList GetSubDirectories(const QString &path, bool recursive, bool namesOnly) const;
    virtual QStringList GetFiles(const QString &path, bool recursive) const;
    virtual qint64 GetDirectoryCompressedSize(const QString &path, bool ownOnly) const;
    virtual qint64 GetDirectorySize(const QString &path, bool ownOnly) const;
    virtual bool GetZipIndex(const QString &path, int &index) const;
    virtual qint64 GetFileCompressedSize(const QString &path) const;
    virtual qint64 GetFileSize(const QString &path) const;

    // The node of a folder path (leading and trailing backslashes ignored);
    // the empty path gives the root; null when a name is missing.
    const TContentDirectory *FindDirectory(const QString &path) const;
    // The files of a folder whose extension (with its point) is one of the
    // given ones, or all without extensions; the filter, the names-only form
    // and the maximum (0: none) apply to the folder itself, the recursion
    // adds every file below it as a full path.
    QStringList SearchFiles(const QStringList &extensions, const QString &folder, bool recursive, int maximum,
                            bool namesOnly) const;
    QStringList FindFilesByExtension(const QString &folder, const QString &extension, bool recursive, int maximum,
                                     bool namesOnly) const;
    // Full paths ending in one of the texts (without regard to case), the
    // tree scanned breadth-first.
    QStringList FindFilesEndingWithAny(const QStringList &texts) const;
    QStringList FindFilesEndingWith(const QString &text) const;
    QString FindFirstFileEndingWith(const QString &text) const;

    // Extracts the entry into the stream with `Password`. 1 when the entry
    // arrived intact; 0 when it is not in the tree or the extraction failed
    // (wrong password, bad CRC, damaged data), with the reason in `failure`.
    int ExtractToStream(zip::TStream &stream, const QString &path, TExtractFailure *failure = nullptr);

private:
    // A folder's child by its case-folded name.
    struct TFolderKey
    {
        const TContentDirectory *parent;
        QString name;
        bool operator==(const TFolderKey &) const = default;
    };
    friend size_t qHash(const TFolderKey &key, size_t seed) noexcept { return qHashMulti(seed, key.parent, key.name); }

    TContentDirectory &ForceDirectory(const QString &folder);
    const TContentDirectory *SubDirectory(const TContentDirectory &parent, const QString &name) const;
    void AddEntry(int index);

    std::unique_ptr<TContentDirectory> m_root;
    QHash<TFolderKey, TContentDirectory *> m_folders;
    qint64 m_folderBudget = 0;
    zip::TZipReader &m_zip;
    QString m_password;
    qint64 m_archiveSize = 0;
    qint64 m_totalSize = 0;
    qsizetype m_fileCount = 0;
    bool m_encrypted = false;
    TFileInfoIni m_contentDescription;
    QStringList m_unusableEntries;
    // The category each unusable entry's comment names; empty without one.
    QStringList m_unusableCategoryIDs;
};
