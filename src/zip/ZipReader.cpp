/*
 * Reads a zip archive's directory and entries for a caller that drives it through settings,
 * indexed entry queries and event callbacks. Entry queries go through m_view, which is either the
 * loaded entry list or a sorted view over the same items, so an index always means a position in
 * the current sort order. Comments are loaded lazily: a query opens the archive stream, reads the
 * bytes at the stored positions and then seeks back, so that a read already under way is not
 * disturbed. Multi-volume archives are reached through GetNextDisk, which builds or asks for each
 * volume's file name and reopens the stream on it.
 */
#include "zip/ZipReader.h"
#include "zip/ZipTestAhead.h"

#include "platform/UserInteraction.h"
#include "zip/ZipBytes.h"
#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include <QFileInfo>

namespace zip {

namespace {

QString WithoutTrailingBackslash(QString folder)
{
    if (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

} // namespace

TZipReader::ArchiveUse::~ArchiveUse()
{
    // A multi-volume archive stays on its volume; reading later would need it again.
    if (m_reader.m_multiMode == mmNone)
        m_reader.CloseArchiveStream();
}

TZipReader::TZipReader(QObject *owner) : QObject(owner)
{
    // The reader's OEMConvert setting is handed to the entry it fills, so that names are converted
    // the same way while they are read.
    m_currentEntry.OEMConvert = OEMConvert;
}

TZipReader::~TZipReader()
{
    // Closes the stream and releases the directory before the QObject base goes away.
    ResetArchive();
}

void TZipReader::Assign(const TZipReader &source)
{
    if (&source == this)
        return;
    // Goes through SetZipName rather than copying the field, so a changed name also drops the
    // loaded directory and closes the stream, and a name ending in '?' raises here as it does
    // there.
    SetZipName(source.m_zipName);
    m_destDir = source.m_destDir;
    m_rootDir = source.m_rootDir;
    SortMode = source.SortMode;
    RecreateDirs = source.RecreateDirs;
    OverwriteMode = source.OverwriteMode;
    FilesList = source.FilesList;
    RelativePathList = source.RelativePathList;
    DoAll = source.DoAll;
    IncompleteZipMode = source.IncompleteZipMode;
    KeepZipOpen = source.KeepZipOpen;
    DoProcessMessages = source.DoProcessMessages;
    RetainAttributes = source.RetainAttributes;
    ReplaceReadOnly = source.ReplaceReadOnly;
    OnStartUnZipInfo = source.OnStartUnZipInfo;
    OnFilePercentDone = source.OnFilePercentDone;
    OnTotalPercentDone = source.OnTotalPercentDone;
    OnStartUnZip = source.OnStartUnZip;
    OnEndUnZip = source.OnEndUnZip;
    OnPromptForOverwrite = source.OnPromptForOverwrite;
    OnSkippingFile = source.OnSkippingFile;
    OnBadPassword = source.OnBadPassword;
    OnBadCRC = source.OnBadCRC;
    OnInCompleteZip = source.OnInCompleteZip;
    OnGetNextDisk = source.OnGetNextDisk;
    OnUnZipComplete = source.OnUnZipComplete;
    OnGetNextBuffer = source.OnGetNextBuffer;
    OnFileNameForSplitPart = source.OnFileNameForSplitPart;
}

void TZipReader::SetZipName(const QString &name)
{
    // Names differing only in case count as the same archive, so the loaded directory and the open
    // stream are kept.
    if (name.compare(m_zipName, Qt::CaseInsensitive) == 0)
        return;
    // This engine opens no file dialogs: a name asking for one counts as a
    // dialog the user canceled.
    if (name.endsWith(QLatin1Char('?')))
        throw EUserCanceled(ZipText(ZS_CanceledZipName));
    m_zipName = name;
    // The base name ends at the first dot of the file name part only, so dots in folders are kept:
    // "C:\a.b\x.tar.zip" gives file name "x.tar.zip", dot 1, and base "C:\a.b\" plus "x", that is
    // "C:\a.b\x". A name without a dot in its file part is used whole.
    const QString fileName = ExtractFileName(name);
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    m_baseName = dot < 0 ? name : name.left(name.size() - fileName.size() + dot);
    // Everything read from the former archive is dropped, so the next query opens and reads the
    // new one.
    FreeDirectory();
    m_archiveStamp = {};
    m_endCentral.Reset();
    m_rebuildMark = false;
    CloseArchiveStream(true);
}

void TZipReader::SetDestDir(const QString &folder)
{
    if (folder == QLatin1String("?"))
        throw EUserCanceled(ZipText(ZS_CanceledDestDir));
    // Only one trailing backslash is removed: "D:\out\" becomes "D:\out".
    m_destDir = WithoutTrailingBackslash(folder);
}

void TZipReader::SetRootDir(const QString &folder)
{
    m_rootDir = folder;
    // An empty root stays empty, so it adds no separator to the one-element RelativePathList.
    if (!m_rootDir.isEmpty() && !m_rootDir.endsWith(QLatin1Char('\\')))
        m_rootDir += QLatin1Char('\\');
    RelativePathList = QStringList{m_rootDir};
}

int TZipReader::EntryCount() const
{
    return m_view ? m_view->Count() : 0;
}

TZipHeaderInfo &TZipReader::ViewEntry(int index) const
{
    // Checked against the current view, so an index past the end, or any index with no directory
    // loaded, raises EListError.
    if (index < 0 || index >= EntryCount())
        throw EListError(ZipTextFmt(ZS_IndexOutOfRange, index));
    return *m_view->Items(index);
}

const TZipHeaderInfo &TZipReader::EntryInfo(int index) const
{
    return ViewEntry(index);
}

QString TZipReader::EntryFileName(int index) const
{
    return ViewEntry(index).EntryName();
}

QString TZipReader::EntryPath(int index) const
{
    return ViewEntry(index).EntryDirectory();
}

QString TZipReader::EntryFullPath(int index) const
{
    return ViewEntry(index).FullName();
}

TDateTime TZipReader::EntryDateTime(int index) const
{
    const TDateTime value = DosDateTimeToDateTime(ViewEntry(index).ModifDateTime);
    // A DOS stamp that converts to 0.0 is reported as the current time instead.
    return value == 0.0 ? platform::Now() : value;
}

std::uint32_t TZipReader::EntryCrc32(int index) const
{
    return ViewEntry(index).CRC32;
}

qint64 TZipReader::EntryCompressedSize(int index) const
{
    return ViewEntry(index).GetCompressedSize();
}

qint64 TZipReader::EntryUncompressedSize(int index) const
{
    return ViewEntry(index).GetUncompressedSize();
}

bool TZipReader::EntryEncrypted(int index) const
{
    return ViewEntry(index).IsEncrypted();
}

QByteArray TZipReader::EntryComment(int index)
{
    const TZipHeaderInfo &entry = ViewEntry(index);
    // A zero length in the directory means no comment, and the archive is not opened for it.
    if (entry.FileCommentLength == 0)
        return {};
    if (!entry.EntryComment().isEmpty())
        return entry.EntryComment();
    // Opening may read a changed archive again, so the entry is looked up afterwards.
    const ArchiveUse use(*this);
    OpenArchiveStream();
    TZipHeaderInfo &current = ViewEntry(index);
    // The length and cache are checked again on the looked-up entry, since opening may have filled
    // it already.
    if (current.FileCommentLength > 0 && current.EntryComment().isEmpty()) {
        const qint64 position = m_archive->Position();
        ReadEntryCommentNow(*m_archive, current);
        m_archive->Seek(position, soBeginning);
    }
    return current.EntryComment();
}

void TZipReader::ReadEntryCommentNow(TStream &stream, TZipHeaderInfo &entry)
{
    char fixed[kCentralHeaderFixedSize];
    stream.Seek(entry.CentralHeaderPos, soBeginning);
    // A short read leaves the entry's comment unset, so a later query tries again.
    if (stream.Read(fixed, sizeof fixed) != kCentralHeaderFixedSize)
        return;
    TLittleEndianReader in(fixed, sizeof fixed);
    // Skips to the name length field at offset 28 of the fixed central header; the extra field and
    // comment lengths follow at 30 and 32.
    in.Skip(28);
    const std::uint16_t nameLength = in.U16();
    const std::uint16_t extraLength = in.U16();
    const std::uint16_t commentLength = in.U16();
    stream.Seek(nameLength + extraLength, soCurrent);
    QByteArray comment(commentLength, Qt::Uninitialized);
    // The comment is cut to the bytes actually read, and a negative result from Read gives an
    // empty comment.
    comment.resize(std::max<qint64>(0, stream.Read(comment.data(), commentLength)));
    // A comment loaded from disk is not an edit, so the end record's Modified flag is put back as
    // it was before SetEntryComment.
    const bool modified = m_endCentral.Modified;
    entry.SetEntryComment(comment);
    m_endCentral.Modified = modified;
}

void TZipReader::SetEntryComment(int index, const QByteArray &comment)
{
    ViewEntry(index).SetEntryComment(comment);
    m_endCentral.Modified = true;
}

QByteArray TZipReader::ArchiveComment()
{
    // A zero length says "no comment" only once a view is loaded; without one the archive is
    // opened first, since the length may just not be read yet.
    if ((m_endCentral.CommentLength == 0 && m_view) || m_zipName.isEmpty())
        return {};
    if (!m_endCentral.Comment().isEmpty())
        return m_endCentral.Comment();
    const ArchiveUse use(*this);
    OpenArchiveStream();
    if (m_endCentral.CommentLength > 0 && m_endCentral.Comment().isEmpty()) {
        const qint64 position = m_archive->Position();
        ReadArchiveCommentNow(*m_archive);
        m_archive->Seek(position, soBeginning);
    }
    return m_endCentral.Comment();
}

void TZipReader::ReadArchiveCommentNow(TStream &stream)
{
    stream.Seek(m_endCentral.CommentPos, soBeginning);
    QByteArray comment(m_endCentral.CommentLength, Qt::Uninitialized);
    comment.resize(std::max<qint64>(0, stream.Read(comment.data(), comment.size())));
    const bool modified = m_endCentral.Modified;
    m_endCentral.SetComment(comment);
    // The stored length follows the bytes actually read, so a truncated archive gives a shorter
    // comment and not a length that cannot be filled.
    m_endCentral.CommentLength = static_cast<std::uint16_t>(comment.size());
    m_endCentral.Modified = modified;
}

void TZipReader::SetArchiveComment(const QByteArray &comment)
{
    m_endCentral.SetComment(comment);
    m_endCentral.Modified = true;
}

bool TZipReader::EntrySelected(int index) const
{
    return ViewEntry(index).Selected;
}

void TZipReader::SetEntrySelected(int index, bool selected)
{
    TZipHeaderInfo &entry = ViewEntry(index);
    // The count changes only when the flag does, so selecting an entry twice adds one.
    if (entry.Selected == selected)
        return;
    entry.Selected = selected;
    m_selectedCount += selected ? 1 : -1;
}

void TZipReader::FreeDirectory()
{
    // The view may point into either container, so it is cleared before they are released.
    m_view = nullptr;
    m_sortedView.reset();
    m_entries.reset();
    m_selectedCount = 0;
}

void TZipReader::ResetArchive()
{
    CloseArchiveStream(true);
    FreeDirectory();
    m_endCentral.Reset();
    m_archiveStamp = {};
    m_rebuildMark = false;
    m_volumeCount = 1;
    m_multiMode = mmNone;
    m_zipName.clear();
    m_baseName.clear();
    m_testAhead.reset();
}

int TZipReader::HandleMessage(int messageId, const QString &text, const QString &caption, std::uint32_t flags)
{
    if (OnHandleMessage) {
        // Whatever the handler leaves in `result` is returned; a handler that sets nothing answers
        // 0.
        int result = 0;
        OnHandleMessage(*this, messageId, text, caption, flags, result);
        return result;
    }
    // The low four bits of the flags hold the button set; only OK/Cancel is shown as a box with a
    // choice, and any answer other than IDCANCEL counts as IDOK.
    if ((flags & 0x0F) == MB_OKCANCEL) {
        platform::MessageBoxRequest box;
        box.messageId = messageId;
        box.caption = caption;
        box.text = text;
        box.withCancel = true;
        return platform::Interaction().ShowMessageBox(box) == IDCANCEL ? IDCANCEL : IDOK;
    }
    // The interaction service asks no Yes/No questions, so such a question
    // gets the answer that changes nothing.
    platform::Interaction().ShowMessage(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    switch (flags & 0x0F) {
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

void TZipReader::CheckCancel()
{
    if (!DoProcessMessages)
        return;
    PumpPendingMessages();
    if (m_cancel) {
        // The request is cleared before raising, so the next operation does not end at once.
        m_cancel = false;
        throw EUserCanceled(ZipText(ZS_UserAborted));
    }
}

TZipReader::TArchiveStamp TZipReader::ArchiveFileStamp() const
{
    const QFileInfo info(HostFileName(m_zipName));
    // A missing file yields an empty stamp rather than an error.
    if (!info.exists())
        return {};
    return {platform::FromQDateTime(info.lastModified()), info.size()};
}

void TZipReader::ApplySortMode(TZipSortMode mode)
{
    m_sortedView.reset();
    m_view = m_entries.get();
    SortMode = mode;
    if (mode == ByNone || !m_entries)
        return;
    // The sorted view holds the same item pointers as m_entries, so selection and comment changes
    // made through either show in both.
    m_sortedView = std::make_unique<TSortedZip>(dupAccept, false);
    m_sortedView->SortMode = mode;
    m_sortedView->SetCapacity(m_entries->Count());
    for (int i = 0; i < m_entries->Count(); ++i)
        m_sortedView->Add(m_entries->Items(i));
    m_view = m_sortedView.get();
}

QString TZipReader::PartFileName(int partNumber, TSplitPartType type) const
{
    QString name = m_baseName;
    if (OnFileNameForSplitPart) {
        OnFileNameForSplitPart(const_cast<TZipReader &>(*this), name, partNumber, type);
        return name;
    }
    // Padding does not cut longer numbers: with bmClassic part 7 gives ".007" and part 1234
    // ".1234"; otherwise part 3 gives ".z03" and the last part ".zip".
    const QString number = QString::number(partNumber);
    if (BlockMode == bmClassic)
        return name + QLatin1Char('.') + number.rightJustified(3, QLatin1Char('0'));
    if (type == spLast)
        return name + QStringLiteral(".zip");
    return name + QStringLiteral(".z") + number.rightJustified(2, QLatin1Char('0'));
}

TStream *TZipReader::GetNextDisk(int nextDisk)
{
    // The previous volume's stream is closed before the next name is built or asked for.
    m_archive.reset();
    QString name = m_zipName;
    if (m_multiMode == mmBlocks) {
        TSplitPartType type = spMiddle;
        // Volume numbers here start at 1, as m_currentVolume = nextDisk - 1 below relies on.
        if (m_busy && nextDisk == m_volumeCount)
            type = spLast;
        else if (nextDisk == 1)
            type = spFirst;
        name = PartFileName(nextDisk, type);
    } else {
        // Repeats until a name that exists is given or the user cancels; a wrong disk label also
        // asks again.
        for (;;) {
            name = m_zipName;
            if (OnGetNextDisk) {
                OnGetNextDisk(*this, nextDisk, name);
            } else if (m_multiMode == mmSpan) {
                const QString prompt = ZipText(ZS_InsertDisk) + QString::number(nextDisk) + ZipText(ZS_OfMultiDiskSet);
                if (HandleMessage(ZS_InsertDisk, prompt, QString(), MB_OKCANCEL) == IDCANCEL)
                    name.clear();
            }
            if (name.isEmpty())
                throw EUserCanceled(QStringLiteral("User canceled loading new disk."));
            // Only removable media carry the volume numbers in their labels.
            const QString root = m_zipName.left(3).toUpper();
            const bool labelled = m_multiMode == mmSpan && GetCheckDiskLabels() && m_zipName.size() > 1 &&
                                  m_zipName[1] == QLatin1Char(':') && IsRemovableDrive(root);
            // Disk 2 needs a label ending in "002".
            if (labelled &&
                !ReadVolumeLabel(root).endsWith(QString::number(nextDisk).rightJustified(3, QLatin1Char('0'))))
                continue;
            if (FileExists(name))
                break;
        }
    }
    m_archive = std::make_unique<TLFNFileStream>(name, m_streamBufferSize, false, fmOpenRead | fmShareDenyNone);
    m_currentVolume = nextDisk - 1;
    // The opened volume's name becomes the archive name, and its stamp is taken again.
    m_zipName = name;
    m_archiveStamp = ArchiveFileStamp();
    return m_archive.get();
}

} // namespace zip
