/*
 * Loads an archive's directory into the reader. OpenArchiveStream opens ZipName and calls
 * ReadDirectory when no directory is loaded or the file's time or size changed. ReadDirectory
 * finds the end record in the archive or in a ".zfc" file of the same name, and ReadCentralHeaders
 * reads each central header into m_entries, switching volumes for a multi-volume archive. When no
 * end record is found under izAssumeBad, or a central header fails to read or duplicates another,
 * RebuildFromLocalHeaders scans for local headers instead and sets m_rebuildMark, which refuses a
 * second rebuild. The damage flags are then set, declared sizes are checked and the sort mode is
 * applied.
 */
#include "zip/ZipReader.h"

#include "zip/ZipBytes.h"
#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipLib.h"
#include "zip/ZipTexts.h"

#include <algorithm>
#include <array>

namespace zip {

namespace {

// A self-extracting archive's program part is passed over by the rebuild.
constexpr qint64 kSelfExtractorSize = 14000;
// The rebuild scan moves on by this many bytes per read. Each read takes six bytes more, so a
// signature that straddles two blocks is still found.
constexpr qint64 kRebuildScanBlock = 10240;
// The rebuild skips this many bytes after the data of an entry whose header announces a data
// descriptor.
constexpr qint64 kDataDescriptorSize = 16;

} // namespace

void TZipReader::OpenArchiveStream()
{
    if (!m_archive)
        m_archive = std::make_unique<TLFNFileStream>(m_zipName, m_streamBufferSize, FlushFilesOnClose,
                                                     fmOpenRead | fmShareDenyWrite);
    // A file rewritten since the last read gets a fresh directory. Otherwise the loaded one is
    // reused.
    if (!m_entries || ArchiveFileStamp() != m_archiveStamp)
        ReadDirectory();
}

void TZipReader::CloseArchiveStream(bool force)
{
    // Forcing lets a retry after EIncompleteZip open the file anew even with KeepZipOpen.
    if (force || !KeepZipOpen)
        m_archive.reset();
}

void TZipReader::LoadArchiveDirectory()
{
    m_cancel = false;
    m_repaired = false;
    BusyScope busy(*this);
    // Each EIncompleteZip closes the file. With a handler assigned, the loop tries again, and
    // ReadDirectory asks the handler again, so it can pick another mode. Without a handler the
    // method returns with an empty directory.
    for (;;) {
        try {
            OpenArchiveStream();
            break;
        } catch (const EIncompleteZip &) {
            CloseArchiveStream(true);
            if (!OnInCompleteZip)
                return;
        } catch (...) {
            // Any other failure leaves no half-read directory behind before it passes on.
            ResetArchive();
            throw;
        }
    }
    CloseArchiveStream();
}

void TZipReader::ReadDirectory()
{
    BusyScope busy(*this);
    // The stamp is taken first, so a later OpenArchiveStream compares against the file as it was
    // read.
    m_archiveStamp = ArchiveFileStamp();
    FreeDirectory();
    m_endCentral.Reset();
    m_incomplete = false;
    m_inconsistent = false;
    m_commentCut = false;

    const auto locate = [this](TStream &stream) {
        // An end record whose directory starts on a later disk than its own cannot be used.
        return m_endCentral.LocateAndRead(stream) && m_endCentral.GetCentralDirDisk() <= m_endCentral.GetThisDisk();
    };
    bool found = locate(*m_archive);
    std::unique_ptr<TLFNFileStream> directoryFile;
    if (!found) {
        const QString directoryName = ChangeFileExt(m_zipName, QStringLiteral(".zfc"));
        if (FileExists(directoryName)) {
            directoryFile = std::make_unique<TLFNFileStream>(directoryName, m_streamBufferSize, false,
                                                             fmOpenRead | fmShareDenyWrite);
            found = locate(*directoryFile);
            if (!found)
                directoryFile.reset();
        }
    }
    if (!found) {
        // The handler may change the configured mode for this load only.
        TIncompleteZipMode mode = IncompleteZipMode;
        if (OnInCompleteZip)
            OnInCompleteZip(*this, mode);
        switch (mode) {
        case izAssumeNotAZip: throw ENotAZipFile(ZipText(ZS_NotAValidZip));
        case izAssumeMulti: throw EIncompleteZip(ZipText(ZS_IncompleteZip));
        case izAssumeBad:
            if (!RebuildFromLocalHeaders(*m_archive)) {
                ResetArchive();
                throw EBadZipFile(ZipText(ZS_NotAValidZip));
            }
            break;
        }
    }

    // What the end record says, before a rebuild replaces it.
    const qint64 declaredEntries = found ? m_endCentral.GetTotalEntries() : -1;
    m_inconsistent = found && m_endCentral.Zip64Disagrees();
    // For example, a comment at 1000 with length 50 in a 1030-byte file ends at 1050, past the end
    // of the file, so the comment was cut.
    m_commentCut = found && !directoryFile && m_endCentral.CommentPos + m_endCentral.CommentLength > m_archive->Size();
    m_inconsistent = m_inconsistent || m_commentCut;
    const bool fromDirectoryFile = directoryFile != nullptr;
    const std::uint32_t thisDisk = m_endCentral.GetThisDisk();
    m_currentVolume = fromDirectoryFile ? 0 : static_cast<int>(thisDisk);
    // Disk zero holds the whole archive. A later disk number means several volumes: a name on a
    // removable drive letter spans disks, and any other name is split into block files.
    if (thisDisk == 0) {
        m_multiMode = mmNone;
    } else if (m_multiMode == mmNone) {
        const bool driveRoot = m_zipName.size() > 1 && m_zipName[1] == QLatin1Char(':');
        m_multiMode = driveRoot && IsRemovableDrive(m_zipName.left(3).toUpper()) ? mmSpan : mmBlocks;
    }

    TStream *stream = fromDirectoryFile ? static_cast<TStream *>(directoryFile.get()) : m_archive.get();
    if (!m_entries) {
        m_entries = std::make_unique<TSortedZip>(dupError);
        m_view = m_entries.get();
    }
    // Volumes are counted from the end record's disk, which is the last one.
    m_volumeCount = static_cast<int>(thisDisk) + 1;
    if (m_endCentral.GetTotalEntries() > 0) {
        const auto directoryDisk = static_cast<int>(m_endCentral.GetCentralDirDisk());
        // GetNextDisk counts from one, so directory disk 2 opens volume 3.
        if (!fromDirectoryFile && m_multiMode != mmNone && directoryDisk != m_currentVolume)
            stream = GetNextDisk(directoryDisk + 1);
        const qint64 directoryOffset = fromDirectoryFile ? 0 : m_endCentral.GetCentralDirOffset();
        // A directory said to begin beyond the file is none: the archive is
        // damaged, and its entries are looked for from the file's end on,
        // where nothing is found, so they are rebuilt from the local headers.
        const bool beyondTheFile = directoryOffset < 0 || directoryOffset > stream->Size();
        m_inconsistent = m_inconsistent || beyondTheFile;
        stream->Seek(beyondTheFile ? stream->Size() : directoryOffset, soBeginning);
        ReadCentralHeaders(stream, fromDirectoryFile);
    }
    // After a rebuild the archive is incomplete when the end record declared more entries than
    // were found, for example 10 declared and 7 rebuilt. A declared count of -1 (no end record)
    // never counts as incomplete.
    if (m_rebuildMark) {
        m_incomplete = declaredEntries > m_entries->Count();
    } else if (found && m_multiMode == mmNone && !fromDirectoryFile) {
        // With no entries, nothing was read, so the directory should end at its own offset.
        const qint64 end = m_endCentral.GetTotalEntries() > 0 ? stream->Position() : m_endCentral.GetCentralDirOffset();
        m_inconsistent = m_inconsistent || !DirectoryFitsEndRecord(*stream, end);
    } else if (m_multiMode == mmBlocks && !fromDirectoryFile) {
        m_incomplete = !AllPartsPresent();
    }

    // Comment positions in the directory file mean nothing in the archive, so
    // its comments are read now, as those of a multi-volume archive are.
    if ((m_multiMode != mmNone || fromDirectoryFile) && m_endCentral.CommentLength > 0) {
        if (fromDirectoryFile) {
            ReadArchiveCommentNow(*directoryFile);
        } else {
            if (m_currentVolume != static_cast<int>(thisDisk))
                stream = GetNextDisk(static_cast<int>(thisDisk) + 1);
            ReadArchiveCommentNow(*stream);
        }
    }
    // Reading headers or comments may have switched volumes. Later switches count again from the
    // end record's disk.
    m_currentVolume = fromDirectoryFile ? 0 : static_cast<int>(m_endCentral.GetThisDisk());
    // Sizes are checked before sorting, so an archive with overflowing totals is reset before any
    // view is built.
    CheckDeclaredSizes();
    ApplySortMode(SortMode);
}

void TZipReader::CheckDeclaredSizes()
{
    qint64 compressed = 0;
    qint64 uncompressed = 0;
    try {
        for (int index = 0; index < m_entries->Count(); ++index) {
            const TZipHeaderInfo &entry = *m_entries->Items(index);
            AddDeclaredSize(compressed, entry.GetCompressedSize());
            AddDeclaredSize(uncompressed, entry.GetUncompressedSize());
        }
    } catch (const EBadZipFile &) {
        // An overflowing total leaves no directory loaded.
        ResetArchive();
        throw;
    }
}

void TZipReader::ReadCentralHeaders(TStream *&stream, bool fromDirectoryFile)
{
    const bool multiVolume = m_multiMode != mmNone && !fromDirectoryFile;
    const bool commentsNow = m_multiMode != mmNone || fromDirectoryFile;
    // Only a single-volume archive can be rebuilt. The rebuild refills m_entries and points the
    // directory offset at the end of the local data. Reading then starts over there and matches
    // any central headers it finds to the rebuilt entries.
    const auto restartAfterRebuild = [&] {
        if (m_multiMode != mmNone || !RebuildFromLocalHeaders(*m_archive)) {
            ResetArchive();
            throw EBadZipFile(ZipText(ZS_NotAValidZip));
        }
        stream = m_archive.get();
        stream->Seek(m_endCentral.GetCentralDirOffset(), soBeginning);
    };

    // A rebuilt list is already filled, so room is reserved only on the first pass.
    if (!m_rebuildMark)
        ReserveEntries(*stream);
    TZipHeaderInfo *previous = nullptr;
    std::uint16_t previousExtraLength = 0;
    for (qint64 i = 0; i < m_endCentral.GetTotalEntries(); ++i) {
        CheckCancel();
        auto record = std::make_unique<TZipHeaderInfo>();
        record->OEMConvert = OEMConvert;
        TNextVolumeCallback nextVolume;
        if (multiVolume && !m_rebuildMark)
            nextVolume = [this](TZipHeaderInfo &, TStream *&current) { current = GetNextDisk(m_currentVolume + 2); };
        bool read = record->ReadCentralHeader(stream, nextVolume);
        // A failed read right after an entry with an extra field is tried again as if that field
        // were absent. Its length is zeroed and the stream steps back by that many bytes.
        if (!read && previous && previousExtraLength > 0) {
            previous->ExtraFieldLength = 0;
            stream->Seek(-static_cast<qint64>(previousExtraLength), soCurrent);
            read = record->ReadCentralHeader(stream, nextVolume);
        }
        if (!read) {
            if (m_rebuildMark)
                return;
            restartAfterRebuild();
            // Setting -1 makes the increment start again at zero with the rebuilt count.
            i = -1;
            previous = nullptr;
            previousExtraLength = 0;
            continue;
        }

        TZipHeaderInfo *entry = nullptr;
        // A matched record supplies the central header's details, but the local header offset
        // found by the scan is kept. An unmatched record is dropped when the iteration ends.
        if (m_rebuildMark) {
            int index = 0;
            if (m_entries->Search(record.get(), index)) {
                entry = m_entries->Items(index);
                const qint64 localOffset = entry->GetLocalHeaderOffset();
                entry->Assign(*record);
                entry->SetLocalHeaderOffset(localOffset);
            }
        } else {
            entry = record.get();
            try {
                // The list rejects a duplicate with EListError, which is treated as a damaged
                // directory.
                m_entries->Add(record.release());
            } catch (const EListError &) {
                restartAfterRebuild();
                i = -1;
                previous = nullptr;
                previousExtraLength = 0;
                continue;
            }
        }
        // A dropped record still gives the comment length needed to step over its comment.
        const TZipHeaderInfo &header = entry ? *entry : *record;
        // Comments read now must not move the stream, so its position is restored.
        if (commentsNow && entry && header.FileCommentLength > 0) {
            const qint64 position = stream->Position();
            ReadEntryCommentNow(*stream, *entry);
            stream->Seek(position, soBeginning);
        }
        // The header's extra fields are read already; going on without a
        // seek back keeps the stream's buffer, so the directory is read once.
        stream->Seek(header.FileCommentLength, soCurrent);
        previous = entry;
        previousExtraLength = header.ExtraFieldLength;
    }
}

void TZipReader::ReserveEntries(TStream &stream)
{
    // Growing by the square root of its size, the list would copy itself
    // over and over for a large directory. The count is the end record's,
    // as far as the directory's bytes and the file can hold that many.
    const qint64 fitting = std::min({m_endCentral.GetTotalEntries(),
                                     m_endCentral.GetCentralDirSize() / kCentralHeaderFixedSize,
                                     stream.Size() / kCentralHeaderFixedSize,
                                     qint64{TSortedZip::kMaxCount - 1}});
    // Capacity only grows and is never shrunk to the estimate.
    if (fitting > m_entries->Capacity())
        m_entries->SetCapacity(static_cast<int>(fitting));
}

bool TZipReader::DirectoryFitsEndRecord(TStream &stream, qint64 end)
{
    // For example, a directory at 5000 with size 300 must end exactly at 5300.
    if (end - m_endCentral.GetCentralDirOffset() != m_endCentral.GetCentralDirSize())
        return false;
    // When no room for another signature remains before the end records, nothing can follow the
    // directory.
    if (end + 4 > m_endCentral.EndRecordsPosition())
        return true;
    std::array<char, 4> next{};
    stream.Seek(end, soBeginning);
    // A short read or any other signature means no extra central header follows.
    return stream.Read(next.data(), 4) != 4
           || TLittleEndianReader(next.data(), 4).U32() != ZipSignatures().CentralFileHeader;
}

bool TZipReader::AllPartsPresent() const
{
    // Parts 1 to m_volumeCount-1 are checked. The part with the end record is the open archive
    // itself.
    for (int part = 1; part < m_volumeCount; ++part) {
        if (!FileExists(PartFileName(part, part == 1 ? spFirst : spMiddle)))
            return false;
    }
    return true;
}

bool TZipReader::RebuildFromLocalHeaders(TStream &stream)
{
    // A rebuild happens at most once, so a directory that fails again after one is reported as not
    // a ZIP.
    if (m_rebuildMark)
        return false;
    m_rebuildMark = true;
    m_repaired = true;
    FreeDirectory();

    const qint64 size = stream.Size();
    // A ".exe" archive is scanned from past its program part.
    qint64 position =
        ExtractFileExt(m_zipName).compare(QStringLiteral(".exe"), Qt::CaseInsensitive) == 0 ? kSelfExtractorSize : 0;
    const std::uint8_t *signature = ZipSignatures().LocalSigBytes;
    qint64 headerStart = -1;
    // Scan in blocks that overlap by the six bytes of signature and version.
    std::array<char, kRebuildScanBlock + 6> block;
    while (headerStart < 0 && position + 6 <= size) {
        CheckCancel();
        stream.Seek(position, soBeginning);
        const qint64 got = stream.Read(block.data(), static_cast<qint64>(block.size()));
        for (qint64 i = 0; i + 6 <= got && headerStart < 0; ++i) {
            const auto byte = [&](qint64 k) {
                return static_cast<std::uint8_t>(block[static_cast<std::size_t>(i + k)]);
            };
            // The two bytes after the signature, the version needed, must also look plausible: the
            // low byte at least 10 and the high byte below 11.
            if (byte(0) == signature[0] && byte(1) == signature[1] && byte(2) == signature[2] &&
                byte(3) == signature[3] && byte(4) >= 10 && byte(5) < 11)
                headerStart = position + i;
        }
        // A short read means the end of the file has been reached.
        if (got < static_cast<qint64>(block.size()))
            break;
        position += kRebuildScanBlock;
    }
    if (headerStart < 0)
        return false;

    stream.Seek(headerStart, soBeginning);
    m_entries = std::make_unique<TSortedZip>(dupError);
    m_view = m_entries.get();
    for (;;) {
        auto record = std::make_unique<TZipHeaderInfo>();
        record->OEMConvert = OEMConvert;
        if (!record->ReadLocalHeader(stream))
            break;
        // The data begins the local extra field's length past where the header read stopped.
        const qint64 dataStart = stream.Position() + record->LocalExtraFieldLength;
        const qint64 compressedSize = record->GetCompressedSize();
        const qint64 descriptor = record->HasDataDescriptor() ? kDataDescriptorSize : 0;
        try {
            m_entries->Add(record.release());
        } catch (const EListError &) {
            break;
        }
        // Data that runs past the end of the file ends the scan; the entry
        // stays so that extracting it reports the truncation.
        if (compressedSize < 0 || compressedSize > size - dataStart || descriptor > size - dataStart - compressedSize) {
            stream.Seek(size, soBeginning);
            break;
        }
        stream.Seek(dataStart + compressedSize + descriptor, soBeginning);
        CheckCancel();
    }
    // Without a single local header the rebuild fails.
    if (m_entries->Count() == 0)
        return false;

    m_endCentral.Reset();
    // The synthetic end record places the directory where the local data ended, so
    // ReadCentralHeaders can then match any central headers found there.
    m_endCentral.SetCentralDirOffset(stream.Position());
    m_endCentral.SetTotalEntries(m_entries->Count());
    m_endCentral.SetEntriesThisDisk(m_entries->Count());
    m_currentVolume = 0;
    m_volumeCount = 1;
    return true;
}

} // namespace zip
