/*
 * Builds a folder tree from the entries of an open ZIP reader and answers path queries and
 * extractions against it. The constructor reads the archive comment as the content description,
 * then files every entry. Entries are split into folder and name, with their sizes summed up the
 * chain of folders. Entries whose names a restore could not use are kept aside with their category
 * IDs instead. Folders are found through one map keyed by parent node and case-folded name, so all
 * lookups ignore case. Extraction borrows the reader's skip and CRC handlers for one call and puts
 * them back afterwards.
 */
#include "backup/BackupFileStructure.h"

#include "backup/BackupFileFormat.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Exception.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipReader.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <deque>

namespace {

const QString StandardFileInfo = QStringLiteral("StandardFileInfo");

// A device name Windows reserves in every folder, also before an extension:
// the part before the first point, without trailing blanks.
bool IsReservedDeviceName(const QString &component)
{
    // Matches the part before the first point, so "nul.txt" and "CON  .log" both count as device
    // names.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|(COM|LPT)[1-9\u00B9\u00B2\u00B3]) *$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(component.section(u'.', 0, 0)).hasMatch();
}

// A name Windows cannot hold: a control character or one of its reserved
// characters, a device name, or a trailing point or blank (which Windows
// drops, so the file would land under another name).
bool IsForbiddenOnWindows(const QString &component)
{
    static const QString reserved = QStringLiteral("<>:\"|?*");
    for (const QChar c : component)
        if (c.unicode() < 0x20 || reserved.contains(c))
            return true;
    // A ".." component ends with a point, so parent references are refused here too.
    return component.endsWith(u'.') || component.endsWith(u' ') || IsReservedDeviceName(component);
}

// An entry name that a restore could follow out of its target folder or
// that cannot be a file name on Windows, in any of its components.
bool IsUnusableName(const QString &name)
{
    // A name over the limit is refused before it is split, so nothing about it reaches the tree.
    if (name.size() > TBackupFileStructure::MaxEntryPathLength)
        return true;
    // A leading separator would make the entry an absolute path rather than one below the target
    // folder.
    if (name.startsWith(u'\\') || name.startsWith(u'/'))
        return true;
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    // Both separators are used here because names may still hold either; empty components from
    // doubled separators are skipped rather than rejected.
    const QStringList components = name.split(separator, Qt::SkipEmptyParts);
    return std::any_of(components.cbegin(), components.cend(), IsForbiddenOnWindows);
}

// The components of a folder path, without the empty ones a leading or
// trailing backslash leaves.
QStringList FolderNames(const QString &path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

void SplitEntryPath(const QString &path, QString &folder, QString &name)
{
    // With no backslash, lastIndexOf gives -1, so folder is empty and name is the whole path.
    // "a\b\c.txt" gives folder "a\b\" and name "c.txt"; "a\b\" gives an empty name.
    const qsizetype separator = path.lastIndexOf(u'\\');
    folder = path.left(separator + 1);
    name = path.mid(separator + 1);
}

} // namespace

QString TContentDirectory::Path() const
{
    QStringList names;
    // Walks up to the root, which has no parent and contributes no name. A node "b" under "a"
    // yields "a\b\", and the root itself yields an empty string.
    for (const TContentDirectory *node = this; node->Parent; node = node->Parent)
        names.append(node->Name);
    if (names.isEmpty())
        return {};
    std::reverse(names.begin(), names.end());
    return names.join(u'\\') + u'\\';
}

TBackupFileStructure::TBackupFileStructure(zip::TZipReader &zip)
    : m_root(std::make_unique<TContentDirectory>(QStringLiteral("ZipRoot"), nullptr)), m_zip(zip)
{
    m_contentDescription = TFileInfoIni::CreateFromText(QString::fromUtf8(m_zip.ArchiveComment()));
    m_archiveSize = GetFileSize64(m_zip.ZipName());
    // The budget comes from the total length of all entry names, summed before any entry is added,
    // so it bounds the number of folders ForceDirectory may create.
    qint64 nameCharacters = 0;
    for (int index = 0; index < m_zip.EntryCount(); ++index)
        nameCharacters += m_zip.EntryFullPath(index).size();
    m_folderBudget = FolderBudget(nameCharacters);
    for (int index = 0; index < m_zip.EntryCount(); ++index)
        AddEntry(index);
}

TBackupFileStructure::~TBackupFileStructure()
{
    // Level by level instead of recursively, so a deep tree cannot exhaust the stack.
    std::vector<std::unique_ptr<TContentDirectory>> nodes;
    // Each node's children are moved into this flat vector before the node is released. Every node
    // is therefore destroyed with only empty child pointers.
    nodes.push_back(std::move(m_root));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (auto &child : nodes[i]->SubDirectories)
            nodes.push_back(std::move(child));
}

void TBackupFileStructure::AddEntry(int index)
{
    const bool encrypted = m_zip.EntryEncrypted(index);
    // One encrypted entry marks the whole archive as encrypted.
    if (encrypted)
        m_encrypted = true;
    // Forward slashes become backslashes before the name check and the split, so the tree only
    // ever uses backslashes.
    const QString fullPath = m_zip.EntryFullPath(index).replace(u'/', u'\\');
    if (IsUnusableName(fullPath)) {
        m_unusableEntries.append(fullPath);
        // The category ID comes from the entry's own comment, so UnusableEntriesOf can attribute
        // the entry even though it never enters the tree.
        m_unusableCategoryIDs.append(TFileInfoIni::CreateFromText(QString::fromUtf8(m_zip.EntryComment(index)))
                                         .ReadString(BackupFormat::BasicInfos, BackupFormat::CategoryID));
        return;
    }
    QString folder;
    QString name;
    SplitEntryPath(fullPath, folder, name);
    if (folder.isEmpty())
        folder = QStringLiteral("\\");
    TContentDirectory &directory = ForceDirectory(folder);
    // A folder entry holds no data: its node is all there is of it.
    if (name.isEmpty())
        return;

    auto file = std::make_unique<TContentFile>();
    file->Name = name;
    file->Path = folder;
    file->ZipIndex = index;
    file->Directory = &directory;
    file->CompressedSize = m_zip.EntryCompressedSize(index);
    file->Size = m_zip.EntryUncompressedSize(index);
    file->Encrypted = encrypted;
    file->CRC = m_zip.EntryCrc32(index);
    file->CommentText = QString::fromUtf8(m_zip.EntryComment(index));
    file->Comment = TFileInfoIni::CreateFromText(file->CommentText);
    if (const TFileInfoIniSection *info = file->Comment.GetSectionByName(StandardFileInfo)) {
        file->StandardInfo.OriginalFilename = info->ReadString(QStringLiteral("OriginalFilename"));
        file->StandardInfo.OrigFilePath = info->ReadString(QStringLiteral("OrigFilePath"));
        file->StandardInfo.SystemCreationDate = info->ReadDate(QStringLiteral("SystemCreationDate"));
        file->StandardInfo.SystemChangeDate = info->ReadDate(QStringLiteral("SystemChangeDate"));
        file->StandardInfo.ZipCreationDate = info->ReadDate(QStringLiteral("ZipCreationDate"));
        file->StandardInfo.ZipChangeDate = info->ReadDate(QStringLiteral("ZipChangeDate"));
    }

    // The own totals count only files directly in this folder. The loop below adds the sizes to
    // this folder and every ancestor up to and including the root.
    zip::AddDeclaredSize(directory.OwnCompressedSize, file->CompressedSize);
    zip::AddDeclaredSize(directory.OwnSize, file->Size);
    for (TContentDirectory *node = &directory; node; node = node->Parent) {
        zip::AddDeclaredSize(node->CompressedSize, file->CompressedSize);
        zip::AddDeclaredSize(node->Size, file->Size);
    }
    zip::AddDeclaredSize(m_totalSize, file->Size);
    directory.Files.push_back(std::move(file));
    ++m_fileCount;
}

TContentDirectory &TBackupFileStructure::ForceDirectory(const QString &folder)
{
    TContentDirectory *node = m_root.get();
    for (const QString &name : FolderNames(folder)) {
        // operator[] inserts a null slot for a new key, so the map size already includes the
        // folder about to be made when the budget is checked. "Docs" and "docs" under one parent
        // share the node, named by the first spelling seen.
        TContentDirectory *&child = m_folders[{node, name.toCaseFolded()}];
        if (!child) {
            // Throwing here makes the constructor fail, and TBackupFileReader::Open turns that
            // into DescriptionFailed.
            if (m_folders.size() > m_folderBudget)
                throw Exception(QStringLiteral("The archive needs more folders than its directory can hold: it is "
                                               "damaged or was made to exhaust memory."));
            node->SubDirectories.push_back(std::make_unique<TContentDirectory>(name, node));
            child = node->SubDirectories.back().get();
        }
        node = child;
    }
    return *node;
}

const TContentDirectory *TBackupFileStructure::SubDirectory(const TContentDirectory &parent,
                                                            const QString &name) const
{
    // A name not present under that parent yields a null pointer, which FindDirectory reports as
    // not found.
    return m_folders.value({&parent, name.toCaseFolded()});
}

const TContentDirectory *TBackupFileStructure::FindDirectory(const QString &path) const
{
    const TContentDirectory *node = m_root.get();
    // An empty path or "\" has no components and resolves to the root.
    for (const QString &name : FolderNames(path)) {
        node = SubDirectory(*node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

QStringList TBackupFileStructure::UnusableEntriesOf(const QString &categoryID, const QString &archiveFolder) const
{
    QStringList entries;
    QSet<QString> named;
    for (qsizetype i = 0; i < m_unusableEntries.size(); ++i) {
        const QString &owner = m_unusableCategoryIDs[i];
        // An entry that carries a category ID belongs by that ID, ignoring case. An entry without
        // one belongs by a prefix match on the archive folder, and never when that folder is
        // empty.
        const bool belongs = owner.isEmpty()
                                 ? !archiveFolder.isEmpty() && m_unusableEntries[i].startsWith(archiveFolder, Qt::CaseInsensitive)
                                 : owner.compare(categoryID, Qt::CaseInsensitive) == 0;
        // The set keeps each entry name once while preserving the order of first appearance.
        if (belongs && !named.contains(m_unusableEntries[i])) {
            named.insert(m_unusableEntries[i]);
            entries.append(m_unusableEntries[i]);
        }
    }
    return entries;
}

bool TBackupFileStructure::FindFile(const QString &path, const TContentFile *&file) const
{
    QString folder;
    QString name;
    SplitEntryPath(path, folder, name);
    const TContentDirectory *directory = FindDirectory(folder);
    if (!directory)
        return false;
    // Files are scanned linearly in entry order; the first name that matches case-insensitively
    // wins.
    for (const auto &candidate : directory->Files) {
        if (candidate->Name.compare(name, Qt::CaseInsensitive) == 0) {
            file = candidate.get();
            return true;
        }
    }
    return false;
}

bool TBackupFileStructure::FileExists(const QString &path) const
{
    const TContentFile *file = nullptr;
    return FindFile(path, file);
}

bool TBackupFileStructure::DirectoryExists(const QString &path) const
{
    return FindDirectory(path) != nullptr;
}

QStringList TBackupFileStructure::GetSubDirectories(const QString &path, bool recursive, bool namesOnly) const
{
    QStringList result;
    const TContentDirectory *directory = FindDirectory(path);
    if (!directory)
        return result;
    // Each folder followed by its own subtree, walked with a stack of its own
    // rather than the call stack.
    struct Pending
    {
        const TContentDirectory *node;
        QString path;
    };
    std::vector<Pending> pending;
    const auto pushChildren = [&](const TContentDirectory &parent, const QString &parentPath) {
        // Children are pushed in reverse, so popping from the back visits them in their original
        // order. The result is a pre-order listing in which each folder precedes its subtree.
        for (auto child = parent.SubDirectories.rbegin(); child != parent.SubDirectories.rend(); ++child)
            pending.push_back({child->get(), namesOnly ? QString() : parentPath + (*child)->Name + u'\\'});
    };
    // With namesOnly the paths are left empty and only node names are appended.
    pushChildren(*directory, namesOnly ? QString() : directory->Path());
    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        result.append(namesOnly ? next.node->Name : next.path);
        if (recursive)
            pushChildren(*next.node, next.path);
    }
    return result;
}

QStringList TBackupFileStructure::GetFiles(const QString &path, bool recursive) const
{
    return SearchFiles({}, path, recursive, 0, false);
}

qint64 TBackupFileStructure::GetDirectoryCompressedSize(const QString &path, bool ownOnly) const
{
    const TContentDirectory *directory = FindDirectory(path);
    return !directory ? 0 : ownOnly ? directory->OwnCompressedSize : directory->CompressedSize;
}

qint64 TBackupFileStructure::GetDirectorySize(const QString &path, bool ownOnly) const
{
    const TContentDirectory *directory = FindDirectory(path);
    return !directory ? 0 : ownOnly ? directory->OwnSize : directory->Size;
}

bool TBackupFileStructure::GetZipIndex(const QString &path, int &index) const
{
    const TContentFile *file = nullptr;
    const bool found = FindFile(path, file);
    // Index 0 is also a valid entry, so callers must rely on the return value, not on the index.
    index = found ? file->ZipIndex : 0;
    return found;
}

qint64 TBackupFileStructure::GetFileCompressedSize(const QString &path) const
{
    const TContentFile *file = nullptr;
    return FindFile(path, file) ? file->CompressedSize : 0;
}

qint64 TBackupFileStructure::GetFileSize(const QString &path) const
{
    const TContentFile *file = nullptr;
    return FindFile(path, file) ? file->Size : 0;
}

QStringList TBackupFileStructure::SearchFiles(const QStringList &extensions, const QString &folder, bool recursive,
                                              int maximum, bool namesOnly) const
{
    QStringList result;
    const TContentDirectory *directory = FindDirectory(folder);
    if (!directory)
        return result;
    int taken = 0;
    for (const auto &file : directory->Files) {
        // A maximum of zero or less sets no limit on the starting folder's files.
        if (maximum > 0 && taken >= maximum)
            break;
        if (!extensions.isEmpty()) {
            const qsizetype dot = file->Name.lastIndexOf(u'.');
            // The extension includes the point and starts at the last one: "a.tar.gz" gives ".gz".
            // A name without a point has an empty extension, which matches only if the list holds
            // an empty string.
            const QString extension = dot < 0 ? QString() : file->Name.mid(dot);
            if (!extensions.contains(extension, Qt::CaseInsensitive))
                continue;
        }
        result.append(namesOnly ? file->Name : file->Path + file->Name);
        ++taken;
    }
    if (!recursive)
        return result;
    // Every file below, folder by folder in the order of a depth-first walk.
    std::vector<const TContentDirectory *> pending;
    // Same reversed push as in GetSubDirectories, so subfolders are visited depth-first in their
    // stored order.
    const auto pushChildren = [&pending](const TContentDirectory &parent) {
        for (auto child = parent.SubDirectories.rbegin(); child != parent.SubDirectories.rend(); ++child)
            pending.push_back(child->get());
    };
    pushChildren(*directory);
    while (!pending.empty()) {
        const TContentDirectory *node = pending.back();
        pending.pop_back();
        for (const auto &file : node->Files)
            result.append(file->Path + file->Name);
        pushChildren(*node);
    }
    return result;
}

QStringList TBackupFileStructure::FindFilesByExtension(const QString &folder, const QString &extension,
                                                       bool recursive, int maximum, bool namesOnly) const
{
    // An empty extension becomes an empty list, which disables the extension filter.
    return SearchFiles(extension.isEmpty() ? QStringList() : QStringList{extension}, folder, recursive, maximum,
                       namesOnly);
}

QStringList TBackupFileStructure::FindFilesEndingWithAny(const QStringList &texts) const
{
    QStringList result;
    // A queue, not a stack, so the whole tree is walked level by level starting at the root.
    std::deque<const TContentDirectory *> pending{m_root.get()};
    while (!pending.empty()) {
        const TContentDirectory *directory = pending.front();
        pending.pop_front();
        for (const auto &file : directory->Files) {
            const QString path = file->Path + file->Name;
            for (const QString &text : texts) {
                if (path.endsWith(text, Qt::CaseInsensitive)) {
                    result.append(path);
                    // Stops at the first matching suffix, so a file matching several texts is
                    // listed once.
                    break;
                }
            }
        }
        for (const auto &child : directory->SubDirectories)
            pending.push_back(child.get());
    }
    return result;
}

QStringList TBackupFileStructure::FindFilesEndingWith(const QString &text) const
{
    return FindFilesEndingWithAny({text});
}

QString TBackupFileStructure::FindFirstFileEndingWith(const QString &text) const
{
    const QStringList found = FindFilesEndingWith(text);
    return found.isEmpty() ? QString() : found.first();
}

int TBackupFileStructure::ExtractToStream(zip::TStream &stream, const QString &path, TExtractFailure *failure)
{
    TExtractFailure reason = TExtractFailure::None;
    int extracted = 0;
    const TContentFile *file = nullptr;
    if (!FindFile(path, file)) {
        reason = TExtractFailure::NotInArchive;
    } else {
        // The engine reports a wrong password and a bad CRC per entry; either
        // means the stream does not hold the entry's data.
        const auto previousSkip = m_zip.OnSkippingFile;
        const auto previousCrc = m_zip.OnBadCRC;
        m_zip.OnSkippingFile = [&reason](zip::TZipReader &, zip::TSkipReason skipReason, const QString &, int,
                                         bool &) {
            // A wrong password is reported on its own; any other skip reason counts as damage.
            reason = skipReason == zip::srBadPassword ? TExtractFailure::WrongPassword : TExtractFailure::Damaged;
        };
        m_zip.OnBadCRC = [&reason](zip::TZipReader &, std::uint32_t, std::uint32_t, int) {
            reason = TExtractFailure::BadCRC;
        };
        // The reader's password is set from the stored one before every extraction, so a password
        // set since the last call takes effect.
        m_zip.Password = zip::ZipPassword(m_password);
        try {
            extracted = m_zip.ExtractIndexToStream(file->ZipIndex, &stream);
        } catch (const std::exception &) {
            reason = TExtractFailure::Damaged;
        }
        m_zip.OnSkippingFile = previousSkip;
        m_zip.OnBadCRC = previousCrc;
        // An extraction that wrote nothing and reported nothing is still treated as damaged.
        if (extracted == 0 && reason == TExtractFailure::None)
            reason = TExtractFailure::Damaged;
    }
    if (reason != TExtractFailure::None)
        extracted = 0;
    if (failure)
        *failure = reason;
    return extracted;
}
