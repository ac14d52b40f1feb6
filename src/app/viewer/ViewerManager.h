#pragma once

#include "app/shell/BackupAppSubManager.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TBackupFileReader;
class TViewerPanel;

namespace zip {
class TZipWriter;
}

// The backup viewer: lists the backups of a folder, shows what the chosen
// one holds, tests it, changes its comment, deletes it or hands it to the
// restore wizard. It drives the viewer page of the main window.
class TViewerManager : public QObject, public TBackupAppSubManager
{
    Q_OBJECT

public:
    explicit TViewerManager(TBackupAppManager &owner);
    ~TViewerManager() override;

    // Opens the viewer on the folder it showed last (the default backup
    // folder at first).
    virtual void Show();
    // Opens the viewer with the file (a Windows or a host path) selected;
    // empty: as Show.
    virtual void Open(const QString &file);

    // Show the wait screen while a backup is read.
    bool ShowWaitScreen = true;

    TBackupFileReader *Reader() const { return m_reader.get(); }
    bool TestRunning() const { return m_testRunning; }
    // While the shown backup is tested or its comment written, nothing may
    // change, free or remove it.
    bool Busy() const { return m_testRunning || m_writingComment; }
    const QStringList &DamagedEntries() const { return m_damagedEntries; }

    // The restore wizard, when there is one, takes the shown backup: true
    // when it started with it; it then has moved the reader out.
    using RestoreHandOver = std::function<bool(std::unique_ptr<TBackupFileReader> &reader)>;
    void SetRestoreHandOver(RestoreHandOver handOver);

protected:
    virtual void BindControls();
    virtual void BackupFileSelected(bool keepTypedName);
    virtual void CreateBackupFileReader();
    virtual void ShowBackupDetails(const QString &file);
    virtual void ClearDetails();
    virtual void ShowDataFiles();
    virtual void ZipTotalPercentDone(int percent);
    virtual void ZipBadCRC(std::uint32_t computedCrc, std::uint32_t storedCrc, int entryIndex);

    // Asks for the password of the opened, encrypted backup; none when the
    // user gave no valid one.
    virtual std::optional<QString> AskForPassword();

    // Whether the shown backup keeps a comment that the user may change.
    virtual bool CanChangeComment() const;
    // Shows the report of a test that found damaged entries, naming them.
    virtual void ShowCheckReport(const QStringList &entries);

    // The viewer page; null without a main window.
    TViewerPanel *Page() const;
    void SetReader(std::unique_ptr<TBackupFileReader> reader);

private:
    void ControlClick(QObject *sender);
    void RunCheck();
    void ChangeComment();
    void DeleteShownFile();
    void HandOverToRestore();
    void ShowHint(const QString &text);
    void ShowCheckResult(const QString &text, const QColor &colour);
    // The file the folder box and the file list name together.
    QString SelectedFile() const;
    // Whether the shown backup holds entries that a restore refuses.
    bool HoldsRefusedEntries() const;
    // The trimmed comment of the shown backup; empty when none is shown.
    QString StoredComment() const;
    bool PasswordAccepted() const { return m_passwordAccepted; }
    // The controls as the viewer's state allows: while it is busy, only the
    // test's own button (which cancels it) stays.
    void EnableForState();
    void FocusFirstControl();
    void EnableFileButtons();

    // Sets the flag for its lifetime and keeps the controls in step.
    class TBusyScope
    {
    public:
        TBusyScope(TViewerManager &viewer, bool &flag) : m_viewer(viewer), m_flag(flag)
        {
            m_flag = true;
            m_viewer.EnableForState();
        }
        ~TBusyScope()
        {
            m_flag = false;
            m_viewer.EnableForState();
        }
        TBusyScope(const TBusyScope &) = delete;
        TBusyScope &operator=(const TBusyScope &) = delete;

    private:
        TViewerManager &m_viewer;
        bool &m_flag;
    };

    std::unique_ptr<TBackupFileReader> m_reader;
    std::unique_ptr<zip::TZipWriter> m_zip;
    QStringList m_damagedEntries;
    QStringList m_failedEntries; // entries that failed for another reason, with it
    bool m_cancel = false;
    bool m_testRunning = false;
    bool m_writingComment = false;
    bool m_passwordAccepted = false;
    // Counts the backups shown, so that Save writes only into the one it was
    // pressed on.
    quint64 m_shownBackup = 0;
    quint64 m_savePressedOn = 0;
    RestoreHandOver m_restoreHandOver;
};
