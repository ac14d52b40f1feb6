/*
 * Extracts one central-directory entry at a time for a reader: to files, to a caller's stream, to
 * memory, or for a test that writes nothing. Extract resolves the target name and reads the local
 * header to find the data start. It tries password forms until one passes, opens the target, and
 * decodes through a TEntryDecoder whose reads and writes come back into ReadArchive and Write
 * here. ReadArchive moves on to the following volumes when a volume callback is given. Outcomes
 * become reader events and changes to the run's counts: Skip lowers both the chosen count and the
 * total bytes, Fail only the chosen count. A failed ZIP 2.0 entry loops back to the next password
 * form or to a new password.
 */
#include "zip/ZipEntryExtractor.h"

#include "zip/ZipBytes.h"
#include "zip/ZipDeclaredSizes.h"
#include "zip/ZipEntryDecoder.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipLib.h"
#include "zip/ZipTargetFile.h"
#include "zip/ZipTargetPath.h"
#include "zip/ZipTexts.h"

#include "platform/FolderHandle.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zip {

namespace {

// Smaller files are written as they are decoded: a thread of their own
// would cost more than it saves.
constexpr qint64 kWriteBehindFrom = 4 * qint64{TBackgroundWriter::kBufferLength};

[[noreturn]] void PrematureEnd()
{
    // Thrown as fatal, so a truncated archive ends the whole run, not just this entry.
    throw EFatalUnzipError(ZipText(ZS_PrematureEnd));
}

// Whether `existing` is the archive's own file; replacing it would lose the
// archive, which Windows refuses as long as it is open.
bool IsTheArchive(const QString &existing, const QString &zipName)
{
    return platform::IsSameFile(HostFileName(existing), HostFileName(zipName));
}

} // namespace

bool IsFolderEntry(const TZipHeaderInfo &entry)
{
    // A folder record has no name part, no data and no CRC.
    return entry.EntryName().isEmpty() && entry.GetUncompressedSize() == 0 && entry.CRC32 == 0;
}

std::optional<TTargetFile> TZipEntryExtractor::CreateNamedTarget(const QString &fileName,
                                                                QString &error)
{
    // Missing folders of the caller's chosen name are created before the file is opened.
    ForceDirectories(ExtractFileDir(fileName));
    return m_folders.Create(HostFileName(ExtractFileDir(fileName)), {ExtractFileName(fileName)},
                            error, m_reader.ReplaceReadOnly);
}

TZipEntryExtractor::TZipEntryExtractor(TZipReader &reader, TStream &archive,
                                       std::function<void()> checkCancel, TVolumes volumes)
    : m_reader(reader), m_archive(&archive), m_checkCancel(std::move(checkCancel)),
      m_volumes(std::move(volumes))
{
}

// Returns the path below the destination as components. Example: destination C:\out, folder
// C:\out\a\b and name x.txt give a, b, x.txt. Returns nothing when the folder or the file name is
// rejected.
std::optional<QStringList> TZipEntryExtractor::DefaultTarget(const TZipHeaderInfo &entry) const
{
    // Without a destination there is no safe place for a stored name.
    const QString &destDir = m_reader.DestDir();
    if (destDir.isEmpty())
        return std::nullopt;
    const std::optional<QString> folder = ExtractTargetFolder(
        destDir, m_reader.RecreateDirs, m_reader.RelativePathList, entry.EntryDirectory());
    if (!folder)
        return std::nullopt;
    // The folder begins with the destination and a separator, so only the part past them is split.
    QStringList components = folder->mid(destDir.size() + 1).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!entry.EntryName().isEmpty()) {
        if (!ExtractTargetFile(*folder, entry.EntryName()))
            return std::nullopt;
        components.append(entry.EntryName());
    }
    return components;
}

void TZipEntryExtractor::Extract(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run)
{
    if (IsFolderEntry(entry)) {
        ExtractFolder(fileIndex, entry, run);
        return;
    }
    const bool toFiles = run.target == TExtractTarget::Files;
    const std::optional<QStringList> defaultTarget =
        toFiles ? DefaultTarget(entry) : std::nullopt;
    const QString defaultName =
        toFiles ? m_reader.DestDir() + QLatin1Char('\\')
                      + (defaultTarget ? defaultTarget->join(QLatin1Char('\\')) : entry.FullName())
                : QString();
    QString fileName = defaultName;
    bool skip = false;
    // The event may rename the target or skip the entry.
    if (m_reader.OnStartUnZip)
        m_reader.OnStartUnZip(m_reader, fileIndex, fileName, skip);
    if (skip)
        return;
    // Data without a name (a damaged header) has no place to go.
    if (toFiles && fileName == defaultName && (!defaultTarget || entry.EntryName().isEmpty())) {
        Skip(srCreateError, fileName, fileIndex, entry, run);
        return;
    }

    // Older methods are not extracted: no file of zeros, and never counted.
    // A test reports them as such too, not as damaged data.
    if (!TEntryDecoder::IsSupportedMethod(entry.CompressionMethod)) {
        if (run.target != TExtractTarget::Test)
            m_reader.HandleMessage(ZS_UnknownMethod, ZipText(ZS_UnknownMethod),
                                   ZipText(ZS_ZipError), MB_OK);
        Fail(srUnknownMethod, fileIndex, entry, run);
        return;
    }

    // The local header is read for every target, because the data start and the check time come
    // only from it.
    const TLocalHeader local = ReadLocalHeader(entry);
    // The ZIP 2.0 check byte comes from the time as written: the directory's
    // copy has invalid parts corrected.
    TEntryData data = EntryDataOf(entry);
    data.dosDateTime = local.dosDateTime;
    const bool encrypted = entry.IsEncrypted();
    int passwordForm = 0;
    // Each round builds a fresh decoder, so a retry with another password starts with clean crypto
    // state.
    for (;;) {
        TEntryDecoder decoder(data, m_inflater);
        if (encrypted) {
            // The search resumes at the form of the previous round; AcceptedPasswordForm seeks to
            // the data start itself.
            const std::optional<int> accepted =
                AcceptedPasswordForm(fileIndex, local, decoder, passwordForm);
            if (!accepted) {
                Skip(srBadPassword, entry.FullName(), fileIndex, entry, run);
                return;
            }
            passwordForm = *accepted;
        }
        // The default target reuses a file of other letter case, so that is
        // the file in the way.
        const std::optional<QString> existing =
            !toFiles                  ? std::nullopt
            : fileName == defaultName ? m_folders.Existing(HostFileName(m_reader.DestDir()),
                                                           *defaultTarget)
            : FileExists(fileName)    ? std::optional<QString>(fileName)
                                      : std::nullopt;
        if (existing && IsTheArchive(*existing, m_reader.ZipName())) {
            Skip(srCreateError, fileName, fileIndex, entry, run);
            return;
        }
        if (toFiles && !MayReplace(fileIndex, entry, existing, fileName)) {
            Skip(srNoOverwrite, fileName, fileIndex, entry, run);
            return;
        }

        QString error;
        // The fields are the target file, the declared size, zero bytes written, and no background
        // writer yet.
        TEntryOutput output{
            !toFiles                  ? std::nullopt
            : fileName == defaultName ? m_folders.Create(HostFileName(m_reader.DestDir()),
                                                         *defaultTarget, error,
                                                         m_reader.ReplaceReadOnly)
                                      : CreateNamedTarget(fileName, error),
            entry.GetUncompressedSize(), 0, std::nullopt};
        if (toFiles && !output.file) {
            Skip(srCreateError, fileName, fileIndex, entry, run);
            return;
        }
        StartWriting(output);
        // A retry may have written already, so the stream is rewound or the memory cleared.
        if (run.target == TExtractTarget::Stream)
            run.stream->SetPosition(0);
        else if (run.target == TExtractTarget::Memory)
            run.memory->clear();
        // For an encrypted entry, the passed password check has just read the cipher header, so
        // the archive already stands at the data.
        if (!encrypted)
            SeekArchive(local.disk, local.dataStart);

        TEntryResult result;
        try {
            result = decoder.Decode(
                [this](std::span<std::uint8_t> target) {
                    // Checking for a cancel on every read lets a long entry be stopped midway.
                    m_checkCancel();
                    return ReadArchive(target);
                },
                [&](std::span<const std::uint8_t> block) { Write(block, output, run); });
        } catch (const EBiggerThanUncompressed &) {
            // The caller's block is too small: the entry stays unfinished and
            // fails its checks, the run goes on.
            result.outcome = TEntryOutcome::TooLarge;
        }

        switch (result.outcome) {
        case TEntryOutcome::Ok:
            // The background writer must finish before the file is committed, and a failure there
            // fails the run.
            if (!Flush(output))
                throw ECantWriteUCF(ZipText(ZS_CantWriteUcf));
            if (output.file && !Complete(entry, *output.file)) {
                Skip(srCreateError, fileName, fileIndex, entry, run);
                return;
            }
            if (m_reader.OnEndUnZip)
                m_reader.OnEndUnZip(m_reader, fileIndex, fileName);
            ++run.doneCount;
            return;
        case TEntryOutcome::Truncated:
            // The call never returns, so control never falls into the next case.
            PrematureEnd();
        case TEntryOutcome::DamagedData:
            // Like a wrong CRC, it fails this entry only.
            Fail(srDamagedData, fileIndex, entry, run);
            return;
        default:
            break;
        }

        // The entry failed its checks; whatever was written is dropped.
        if (!encrypted) {
            // Plain entries with a wrong CRC, too much output or no way to verify are reported
            // with the CRC computed.
            if (m_reader.OnBadCRC)
                m_reader.OnBadCRC(m_reader, result.computedCrc, entry.CRC32, fileIndex);
            --run.chosenCount;
            return;
        }
        // ZIP 2.0 data that fails any check: the password was wrong, even
        // though it passed the one-byte check. Another form of it may be the
        // right one.
        output.behind.reset();
        output.file.reset();
        // Password forms are re-listed, since a new password may have changed them.
        if (passwordForm + 1 < ZipPasswordForms(m_reader.Password).size()) {
            ++passwordForm;
            continue;
        }
        if (!AskForNewPassword(fileIndex)) {
            Fail(srBadPassword, fileIndex, entry, run);
            return;
        }
        // A new password is tried from its first form.
        passwordForm = 0;
    }
}

// Counts a passed entry as done without reading its data, raising the same events as an
// extraction.
void TZipEntryExtractor::ReportPassed(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run)
{
    QString fileName;
    bool skip = false;
    if (m_reader.OnStartUnZip)
        m_reader.OnStartUnZip(m_reader, fileIndex, fileName, skip);
    if (skip)
        return;
    // A test looks for a cancel where it reads the archive after the
    // password check: before the data and before an AES code.
    const TEntryData data = EntryDataOf(entry);
    // Example: an AES entry gives -1 and always checks for a cancel. A ZIP 2.0 entry no longer
    // than its header, or an empty plain entry, has no data and skips the check.
    const qint64 overhead = !data.IsEncrypted()     ? 0
                            : data.aesStrength == 0 ? kZipCryptoHeaderLength
                                                    : -1;
    if (overhead < 0 || entry.GetCompressedSize() > overhead)
        m_checkCancel();
    const qint64 size = entry.GetUncompressedSize();
    if (size > 0) {
        AddDeclaredSize(run.bytesDone, size);
        if (m_reader.OnFilePercentDone)
            m_reader.OnFilePercentDone(m_reader, 100);
        if (m_reader.OnTotalPercentDone)
            m_reader.OnTotalPercentDone(m_reader, PercentOf(run.bytesDone, run.totalBytes));
    }
    if (m_reader.OnEndUnZip)
        m_reader.OnEndUnZip(m_reader, fileIndex, fileName);
    ++run.doneCount;
}

// Tries each password form from the data start. It asks for no new password and writes nothing.
bool TZipEntryExtractor::PasswordPasses(const TZipHeaderInfo &entry)
{
    const TLocalHeader local = ReadLocalHeader(entry);
    TEntryData data = EntryDataOf(entry);
    data.dosDateTime = local.dosDateTime;
    TEntryDecoder decoder(data);
    const auto read = [this](std::span<std::uint8_t> target) { return ReadArchive(target); };
    // Each form is checked from the start of the cipher header.
    for (const QByteArray &form : ZipPasswordForms(m_reader.Password)) {
        SeekArchive(local.disk, local.dataStart);
        switch (decoder.CheckPassword(form, read)) {
        case TPasswordCheck::Passed:
            return true;
        case TPasswordCheck::Truncated:
            PrematureEnd();
        case TPasswordCheck::Failed:
            break;
        }
    }
    return false;
}

// Unlike Skip, this leaves the total bytes alone. The event's retry answer is not used.
void TZipEntryExtractor::Fail(TSkipReason reason, int fileIndex, const TZipHeaderInfo &entry,
                              TExtractRun &run)
{
    if (m_reader.OnSkippingFile) {
        bool retry = false;
        m_reader.OnSkippingFile(m_reader, reason, entry.FullName(), fileIndex, retry);
    }
    --run.chosenCount;
}

void TZipEntryExtractor::Write(std::span<const std::uint8_t> block, TEntryOutput &output,
                               TExtractRun &run)
{
    const auto length = static_cast<qint64>(block.size());
    switch (run.target) {
    case TExtractTarget::Files:
        if (!(output.behind ? output.behind->Write(block) : output.file->Write(block)))
            throw ECantWriteUCF(ZipText(ZS_CantWriteUcf));
        break;
    case TExtractTarget::Stream:
        if (run.stream->Write(block.data(), length) != length)
            throw ECantWriteUCF(ZipText(ZS_CantWriteUcf));
        break;
    case TExtractTarget::Memory:
        // A negative memory limit means no limit.
        if (run.memoryLimit >= 0 && run.memory->size() + length > run.memoryLimit)
            throw EBiggerThanUncompressed(ZipText(ZS_LargerThanUncompressed));
        run.memory->append(reinterpret_cast<const char *>(block.data()), length);
        break;
    case TExtractTarget::Test:
        break;
    }
    // Test runs count their bytes too, so progress moves without any output.
    output.written += length;
    run.bytesDone += length;
    if (m_reader.OnFilePercentDone)
        m_reader.OnFilePercentDone(m_reader, PercentOf(output.written, output.size));
    if (m_reader.OnTotalPercentDone)
        m_reader.OnTotalPercentDone(m_reader, PercentOf(run.bytesDone, run.totalBytes));
}

void TZipEntryExtractor::StartWriting(TEntryOutput &output) const
{
    if (!output.file)
        return;
    output.file->FlushWhileWriting(m_reader.FlushFilesOnClose);
    // Only files of at least kWriteBehindFrom bytes get a background writer.
    if (output.size < kWriteBehindFrom)
        return;
    // The writer captures the file by reference, so output.file must outlive output.behind.
    output.behind.emplace([&file = *output.file](std::span<const std::uint8_t> data) {
        return file.Write(data);
    });
}

bool TZipEntryExtractor::Flush(TEntryOutput &output)
{
    return !output.behind || output.behind->Finish();
}

bool TZipEntryExtractor::Complete(const TZipHeaderInfo &entry, TTargetFile &file)
{
    // The entry time is a DOS local time. m_times converts it, reusing the offset of an hour
    // already converted.
    file.SetModified(QDateTime::fromMSecsSinceEpoch(m_times.MSecsSinceEpoch(entry.ModifDateTime), Qt::UTC));
    if (m_reader.RetainAttributes && (entry.ExternalFileAttributes & faReadOnly))
        file.SetReadOnly();
    return file.Commit(m_reader.FlushFilesOnClose);
}

void TZipEntryExtractor::ExtractFolder(int fileIndex, const TZipHeaderInfo &entry, TExtractRun &run)
{
    // Folder entries create folders only when RecreateDirs is set. They count as done either way.
    if (run.target == TExtractTarget::Files && m_reader.RecreateDirs) {
        const std::optional<QStringList> folders = DefaultTarget(entry);
        QString error;
        if (!folders || !m_folders.CreateFolders(HostFileName(m_reader.DestDir()), *folders, error)) {
            Skip(srCreateError, m_reader.DestDir() + QLatin1Char('\\') + entry.FullName(), fileIndex,
                 entry, run);
            return;
        }
    }
    ++run.doneCount;
}

TZipEntryExtractor::TLocalHeader TZipEntryExtractor::ReadLocalHeader(const TZipHeaderInfo &entry)
{
    // Uses the standard local header layout: the date-time at offset 10, and the name and extra
    // lengths at 26 and 28.
    constexpr std::size_t kFixed = 30;
    // An offset from 2^63 on (it reads as negative) lies past the end of
    // any archive: the archive ends too early, as for one past its end.
    const qint64 offset = entry.GetLocalHeaderOffset();
    if (offset < 0)
        PrematureEnd();
    SeekArchive(entry.DiskNumberStart, offset);
    std::array<std::uint8_t, kFixed> fixed{};
    if (ReadArchive(fixed) != kFixed)
        PrematureEnd();
    const auto *bytes = reinterpret_cast<const char *>(fixed.data());
    const std::uint32_t dosDateTime = TLittleEndianReader(bytes + 10, 4).U32();
    TLittleEndianReader lengths(bytes + 26, 4);
    const std::uint16_t nameLength = lengths.U16();
    const std::uint16_t extraLength = lengths.U16();
    // Read past rather than seek: the header may end on the next volume.
    std::vector<std::uint8_t> nameAndExtra(std::size_t{nameLength} + extraLength);
    if (ReadArchive(nameAndExtra) != nameAndExtra.size())
        PrematureEnd();
    // The data starts right after the name and extra field. m_disk may have advanced while reading
    // them.
    return {m_disk, m_archive->Position(), dosDateTime};
}

void TZipEntryExtractor::SeekArchive(int disk, qint64 offset)
{
    // Without volumes, the disk number is ignored and m_disk stays as it was.
    if (m_volumes) {
        m_archive = &m_volumes(disk);
        m_disk = disk;
    }
    m_archive->Seek(offset, soBeginning);
}

std::size_t TZipEntryExtractor::ReadArchive(std::span<std::uint8_t> target)
{
    const auto readFrom = [](TStream &stream, std::span<std::uint8_t> part) {
        return static_cast<std::size_t>(
            std::max<qint64>(0, stream.Read(part.data(), static_cast<qint64>(part.size()))));
    };
    std::size_t done = readFrom(*m_archive, target);
    // Example: 100 bytes wanted with 60 left in one volume reads those 60, then moves to the next
    // volume at offset 0 and reads 40. A volume that gives nothing ends the read short.
    while (done < target.size() && m_volumes) {
        SeekArchive(m_disk + 1, 0);
        const std::size_t more = readFrom(*m_archive, target.subspan(done));
        if (more == 0)
            break;
        done += more;
    }
    return done;
}

std::optional<int> TZipEntryExtractor::AcceptedPasswordForm(int fileIndex,
                                                            const TLocalHeader &local,
                                                            TEntryDecoder &decoder, int firstForm)
{
    const auto read = [this](std::span<std::uint8_t> target) { return ReadArchive(target); };
    for (;;) {
        // Forms are taken afresh each round, because AskForNewPassword replaces the reader's
        // password.
        const QList<QByteArray> forms = ZipPasswordForms(m_reader.Password);
        for (int form = firstForm; form < forms.size(); ++form) {
            // Every try reads the cipher header afresh.
            SeekArchive(local.disk, local.dataStart);
            switch (decoder.CheckPassword(forms[form], read)) {
            case TPasswordCheck::Passed:
                return form;
            case TPasswordCheck::Truncated:
                PrematureEnd();
            case TPasswordCheck::Failed:
                break;
            }
        }
        if (!AskForNewPassword(fileIndex))
            return std::nullopt;
        // After a new password, the search starts at its first form.
        firstForm = 0;
    }
}

bool TZipEntryExtractor::AskForNewPassword(int fileIndex)
{
    if (!m_reader.OnBadPassword)
        return false;
    QByteArray password = m_reader.Password;
    m_reader.OnBadPassword(m_reader, fileIndex, password);
    // Returning the password unchanged counts as giving up, which ends the password loops in
    // Extract and in AcceptedPasswordForm.
    if (password == m_reader.Password)
        return false;
    m_reader.Password = password; // also for the following entries
    return true;
}

bool TZipEntryExtractor::MayReplace(int fileIndex, const TZipHeaderInfo &entry,
                                    const std::optional<QString> &existing, QString &fileName)
{
    // With nothing in the way, any mode allows the write.
    if (m_reader.OverwriteMode == Always || !existing)
        return true;
    switch (m_reader.OverwriteMode) {
    // The reader's event decides if it is set; otherwise the user is asked through a message box.
    case Prompt:
        if (m_reader.OnPromptForOverwrite) {
            bool overwrite = false;
            m_reader.OnPromptForOverwrite(m_reader, overwrite, fileIndex, fileName);
            return overwrite;
        }
        return m_reader.HandleMessage(ZS_FileExistsAlert,
                                      ZipText(ZS_ReplaceExisting) + entry.EntryName() + QLatin1Char('?'),
                                      ZipText(ZS_FileExistsAlert), MB_YESNO)
               == IDYES;
    case ifNewer:
        // Equal times refuse the write under both ifNewer and ifOlder.
        return DosDateTimeToDateTime(entry.ModifDateTime) > GetFileDateTime(*existing);
    case ifOlder:
        return DosDateTimeToDateTime(entry.ModifDateTime) < GetFileDateTime(*existing);
    default:
        return false;
    }
}

void TZipEntryExtractor::Skip(TSkipReason reason, const QString &name, int fileIndex,
                              const TZipHeaderInfo &entry, TExtractRun &run)
{
    if (m_reader.OnSkippingFile) {
        bool retry = false;
        m_reader.OnSkippingFile(m_reader, reason, name, fileIndex, retry);
    }
    // The skipped entry's bytes leave the total, so the overall percentage can still reach 100.
    run.totalBytes -= entry.GetUncompressedSize();
    --run.chosenCount;
}

} // namespace zip
