#pragma once

#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The events of the ZIP engine that a processor handles, one method each.
// "var" arguments are references the handler may change; veto flags enter
// as false.
class TBackupZipEvents
{
public:
    virtual ~TBackupZipEvents() = default;

    // A source file is about to be zipped; `fileListIndex` is its position in
    // the component's file list.
    virtual void HandleBeginZipFile(const QString &fileName, int fileListIndex) = 0;
    // Its entry record is made: the handler may set the entry's name and comment.
    virtual void HandleStartZip(const QString &fileName, zip::TZipHeaderInfo &header, bool &skip) = 0;
    // An entry is about to be extracted (or tested); the handler may change its target.
    virtual void HandleStartUnZip(int fileIndex, QString &fileName, bool &skip) = 0;
    virtual void HandleTotalPercentDone(int percent) = 0;
    virtual void HandleBadCRC(std::uint32_t calculatedCrc, std::uint32_t storedCrc, int fileIndex) = 0;
    virtual void HandleMessage(int messageId, const QString &text, const QString &caption, std::uint32_t flags,
                               int &result) = 0;
    virtual void HandleNoSuchFile(const QString &fileName) = 0;
    virtual void HandleStartZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) = 0;
    virtual void HandleEndZip(const QString &fileName, qint64 uncompressedSize, qint64 compressedSize,
                              qint64 currentZipSize) = 0;
    virtual void HandleZipComplete(int fileCount) = 0;
    virtual void HandleStartUnZipInfo(int numFiles, qint64 totalBytes, bool &stopNow) = 0;
    virtual void HandleEndUnZip(int fileIndex, const QString &fileName) = 0;
    virtual void HandleUnZipComplete(int fileCount) = 0;
    virtual void HandleSkippingFile(zip::TSkipReason reason, const QString &fileName, int fileIndex,
                                    bool &retry) = 0;
};

// What a processor needs of the ZIP engine. The program's component is the
// engine's writer; tests put a scripted one in its place. Failures are the
// engine's exceptions (EUserCanceled, ENotEnoughRoom, ...).
class TBackupZipComponent
{
public:
    virtual ~TBackupZipComponent() = default;

    // Routes the component's events to the handlers; null unbinds them.
    virtual void SetEvents(TBackupZipEvents *events) = 0;

    // Forgets the archive, the file list, the password and the test while writing.
    virtual void Reset() = 0;
    virtual QString ZipName() const = 0;
    virtual void SetZipName(const QString &name) = 0;
    virtual void SetTempPath(const QString &folder) = 0;
    virtual void SetDestDir(const QString &folder) = 0;
    virtual void SetPackLevel(int level) = 0;
    // 8-bit, converted from the user's text with the ANSI code page; empty: no encryption.
    virtual void SetPassword(const QByteArray &password) = 0;
    virtual void SetEncryptStrength(zip::TEncryptStrength strength) = 0;
    // Whether an entry's default name keeps its source folders. Entries that
    // are renamed when they start need it: the engine refuses a second file
    // of the same default name before the rename could happen.
    virtual void SetStorePaths(bool storePaths) = 0;
    virtual void SetZipAction(zip::TZipAction action) = 0;
    // Tests the entries while they are written, for a TestAllEntries of the
    // written archive that follows.
    virtual void SetTestWhileWriting(bool test) = 0;
    virtual void SetOverwriteMode(zip::TUZOverwriteMode mode) = 0;
    // Source files to zip (each by its name, never as a pattern), or entry
    // paths to extract; appended in order.
    virtual void AddFiles(const QStringList &files) = 0;
    virtual QStringList FilesList() const = 0;
    virtual void SetArchiveComment(const QByteArray &comment) = 0;

    // Writes the archive from the file list; the number of entries written.
    virtual int CompressFiles() = 0;
    // Extracts the entries the file list names below the destination folder:
    // the list holds entry paths, never patterns.
    virtual int ExtractFiles() = 0;
    // Tests every entry of the archive; false when one failed.
    virtual bool TestAllEntries() = 0;

    // The archive's directory after a run (loaded when needed).
    virtual int EntryCount() = 0;
    virtual QString EntryFullPath(int index) = 0;
    virtual qint64 EntryUncompressedSize(int index) = 0;

    // Asks a running operation to stop with EUserCanceled.
    virtual void RequestCancel() = 0;
};

// The engine's writer behind the processor's interface, set up as processors
// need it: source files taken by their names, names converted flexibly,
// hidden and system files included, a damaged archive taken as bad, the
// archive closed between operations.
std::unique_ptr<TBackupZipComponent> CreateBackupZipComponent();
