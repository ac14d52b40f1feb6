/*
 * Adapts the ZIP engine's writer to the processor interface, and every override passes its call on
 * to one TZipWriter. The constructor and Reset set up that writer through Configure. SetEvents
 * binds each engine callback to the matching TBackupZipEvents method, or clears them all for null.
 * HandleBeginZipFile gets a source file's list position from ListPosition, whose search cursor
 * CompressFiles rewinds at the start of each run. The directory accessors load the archive's
 * directory on demand, so they can be asked after a run without a separate load.
 */
#include "backup/BackupZipComponent.h"

namespace {

// Holds the engine by value, so the engine lives as long as the component; the events object is
// only pointed at, never owned.
class TWriterComponent final : public TBackupZipComponent
{
public:
    TWriterComponent() { Configure(); }

    void SetEvents(TBackupZipEvents *events) override
    {
        m_events = events;
        // Each call sets or clears every handler, so no handler of an earlier events object stays
        // bound.
        Bind();
    }

    void Reset() override
    {
        m_writer.ResetArchive();
        m_writer.FilesList.clear();
        m_writer.Password.clear();
        m_writer.TestWhileWriting = false;
        // Configure runs last, so the fixed setup holds again after the clearing, as it did after
        // construction.
        Configure();
    }

    QString ZipName() const override { return m_writer.ZipName(); }
    void SetZipName(const QString &name) override { m_writer.SetZipName(name); }
    void SetTempPath(const QString &folder) override { m_writer.TempPath = folder; }
    void SetDestDir(const QString &folder) override { m_writer.SetDestDir(folder); }
    void SetPackLevel(int level) override { m_writer.PackLevel = level; }
    void SetPassword(const QByteArray &password) override { m_writer.Password = password; }
    void SetEncryptStrength(zip::TEncryptStrength strength) override { m_writer.EncryptStrength = strength; }
    void SetStorePaths(bool storePaths) override { m_writer.SetStorePaths(storePaths); }
    void SetZipAction(zip::TZipAction action) override { m_writer.ZipAction = action; }
    void SetTestWhileWriting(bool test) override { m_writer.TestWhileWriting = test; }
    void SetOverwriteMode(zip::TUZOverwriteMode mode) override { m_writer.OverwriteMode = mode; }
    void AddFiles(const QStringList &files) override { m_writer.FilesList.append(files); }
    QStringList FilesList() const override { return m_writer.FilesList; }
    void SetArchiveComment(const QByteArray &comment) override { m_writer.SetArchiveComment(comment); }

    int CompressFiles() override
    {
        // Rewinding the cursor makes ListPosition match each file from the start of the list
        // again; without it, positions would carry over from the previous run.
        m_nextListPosition = 0;
        return m_writer.CompressFiles();
    }
    // The FilesList that holds source files for CompressFiles is read here as the entry paths to
    // extract.
    int ExtractFiles() override { return m_writer.ExtractNamedFiles(m_writer.FilesList); }
    bool TestAllEntries() override { return m_writer.TestAllEntries(); }

    int EntryCount() override
    {
        LoadDirectory();
        return m_writer.EntryCount();
    }
    QString EntryFullPath(int index) override
    {
        LoadDirectory();
        return m_writer.EntryFullPath(index);
    }
    qint64 EntryUncompressedSize(int index) override
    {
        LoadDirectory();
        return m_writer.EntryUncompressedSize(index);
    }

    void RequestCancel() override { m_writer.RequestCancel(); }

private:
    void Configure()
    {
        m_writer.OEMConvert = zip::oemFlexible;
        // Read access only: a host file system has no share modes to deny.
        m_writer.SourceOpenMode = zip::fmOpenRead | zip::fmShareDenyNone;
        m_writer.SetIncludeHiddenFiles(true);
        m_writer.SetIncludeSysFiles(true);
        m_writer.IncompleteZipMode = zip::izAssumeBad;
        m_writer.KeepZipOpen = false;
        // A file of the machine is zipped under its own name, even one that
        // reads as a wildcard pattern.
        m_writer.LiteralNames = true;
    }

    void LoadDirectory()
    {
        // The directory is read only when the writer holds no entries and has a zip name; with no
        // name nothing is loaded and the count stays 0.
        if (m_writer.EntryCount() == 0 && !m_writer.ZipName().isEmpty())
            m_writer.LoadArchiveDirectory();
    }

    // The position of a file in the writer's list: the list keeps the order
    // of the files, so the search goes on after the previous file's place and
    // a file listed twice is found at each of its places in turn.
    int ListPosition(const QString &fileName)
    {
        const QStringList &files = m_writer.FilesList;
        // Example: for the list [a, b, a] the searches start at 0, 1 and 2, so a is found at 0, b
        // at 1, then a at 2 rather than again at 0.
        qsizetype found = files.indexOf(fileName, m_nextListPosition);
        if (found < 0)
            found = files.indexOf(fileName);
        // A name not in the list at all gives -1 and leaves the cursor where it was.
        if (found >= 0)
            m_nextListPosition = int(found) + 1;
        return int(found);
    }

    void Bind()
    {
        if (!m_events) {
            m_writer.OnBeginZipFile = {};
            m_writer.OnStartZip = {};
            m_writer.OnStartUnZip = {};
            m_writer.OnTotalPercentDone = {};
            m_writer.OnBadCRC = {};
            m_writer.OnHandleMessage = {};
            m_writer.OnNoSuchFile = {};
            m_writer.OnStartZipInfo = {};
            m_writer.OnEndZip = {};
            m_writer.OnZipComplete = {};
            m_writer.OnStartUnZipInfo = {};
            m_writer.OnEndUnZip = {};
            m_writer.OnUnZipComplete = {};
            m_writer.OnSkippingFile = {};
            return;
        }
        // The handlers reach the events object through this reference, so it must outlive its
        // binding; SetEvents(nullptr) unbinds it.
        TBackupZipEvents &events = *m_events;
        // Only this handler also captures the component, for ListPosition; the engine's veto flag
        // is not passed on and stays as the engine set it.
        m_writer.OnBeginZipFile = [this, &events](zip::TZipWriter &, const QString &fileName, bool &) {
            events.HandleBeginZipFile(fileName, ListPosition(fileName));
        };
        m_writer.OnStartZip = [&events](zip::TZipWriter &, const QString &fileName, zip::TZipHeaderInfo &header,
                                        bool &skip) { events.HandleStartZip(fileName, header, skip); };
        m_writer.OnStartUnZip = [&events](zip::TZipReader &, int fileIndex, QString &fileName, bool &skip) {
            events.HandleStartUnZip(fileIndex, fileName, skip);
        };
        m_writer.OnTotalPercentDone = [&events](zip::TZipReader &, int percent) {
            events.HandleTotalPercentDone(percent);
        };
        m_writer.OnBadCRC = [&events](zip::TZipReader &, std::uint32_t calculated, std::uint32_t stored,
                                      int fileIndex) { events.HandleBadCRC(calculated, stored, fileIndex); };
        m_writer.OnHandleMessage = [&events](zip::TZipReader &, int messageId, const QString &text,
                                             const QString &caption, std::uint32_t flags, int &result) {
            events.HandleMessage(messageId, text, caption, flags, result);
        };
        m_writer.OnNoSuchFile = [&events](zip::TZipWriter &, const QString &fileName) {
            events.HandleNoSuchFile(fileName);
        };
        // The engine's end-of-central-directory pointer is not passed on; the handler sees only
        // the counts and the stop flag.
        m_writer.OnStartZipInfo = [&events](zip::TZipWriter &, int numFiles, qint64 totalBytes, zip::TEndCentral *&,
                                            bool &stopNow) { events.HandleStartZipInfo(numFiles, totalBytes, stopNow); };
        m_writer.OnEndZip = [&events](zip::TZipWriter &, const QString &fileName, qint64 uncompressed,
                                      qint64 compressed, qint64 zipSize) {
            events.HandleEndZip(fileName, uncompressed, compressed, zipSize);
        };
        m_writer.OnZipComplete = [&events](zip::TZipWriter &, int fileCount) { events.HandleZipComplete(fileCount); };
        m_writer.OnStartUnZipInfo = [&events](zip::TZipReader &, int numFiles, qint64 totalBytes, bool &stopNow) {
            events.HandleStartUnZipInfo(numFiles, totalBytes, stopNow);
        };
        m_writer.OnEndUnZip = [&events](zip::TZipReader &, int fileIndex, const QString &fileName) {
            events.HandleEndUnZip(fileIndex, fileName);
        };
        m_writer.OnUnZipComplete = [&events](zip::TZipReader &, int fileCount) {
            events.HandleUnZipComplete(fileCount);
        };
        m_writer.OnSkippingFile = [&events](zip::TZipReader &, zip::TSkipReason reason, const QString &fileName,
                                            int fileIndex, bool &retry) {
            events.HandleSkippingFile(reason, fileName, fileIndex, retry);
        };
    }

    zip::TZipWriter m_writer;
    // Not owned; null while no events are bound.
    TBackupZipEvents *m_events = nullptr;
    // Where ListPosition's next search begins: one past the last position it found.
    int m_nextListPosition = 0;
};

} // namespace

// Each call gives a new, separate component, already configured and with no events bound.
std::unique_ptr<TBackupZipComponent> CreateBackupZipComponent()
{
    return std::make_unique<TWriterComponent>();
}
