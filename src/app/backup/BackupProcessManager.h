#pragma once

#include "app/backup/DataSelectionFrameUnit.h"
#include "app/backup/WizardSubManager.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class TAppProfile;
class TBackupFileProcessor;
class TBackupProcessingInfo;
class TStatusLabelFrame;

// What a backup and a restore have in common: one processor of the engine
// and its events, the complete page with a status label per category, a
// progress bar and a status line, the question about a running target
// application before the wizard opens, and the run's frame.
class TBackupProcessManager : public TWizardSubManager
{
    Q_OBJECT

public:
    // Builds a manager of the class: its controls are bound and its
    // processor is created and wired before it is handed out.
    template <class Manager>
    static std::unique_ptr<Manager> Create(TBackupAppManager &owner, TZqWizard *wizard)
    {
        auto manager = std::make_unique<Manager>(owner, wizard);
        manager->Initialize();
        return manager;
    }

    ~TBackupProcessManager() override;

    // Also takes the main form's controls for the new wizard.
    void SetWizard(TZqWizard *wizard) override;
    void EnableWizardButtons() override;
    void WizardNextChanging(QObject *sender, bool &cancel) override;
    void WizardBackChanging(QObject *sender, bool &cancel) override;
    void WizardFinishClick(QObject *sender) override;
    void WizardNextChange(QObject *sender) override;

    virtual void RunProcess();
    virtual void ShowProfileCategories() {}
    virtual void ResetCompletePage();
    virtual bool IsCompletePage(int index) const;
    virtual bool AnyCategorySelected() const;
    virtual bool IsCategorySelected(int index) const;
    virtual void ProcessorStatusChange(quint8 oldStatus, quint8 newStatus);
    virtual void ProcessorFileProgress(const QString &fileName, quint8 status, const QString &categoryID);
    virtual void ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID);
    virtual void ProcessorProgress(int percent);
    // Opens the wizard after asking about a running target application;
    // False when the user declined, or while another wizard is open.
    virtual bool StartWizard();

    // The index of the profile's first category of that ID, or -1.
    int FindCategoryIndex(const QString &categoryID) const;

    bool Busy() const { return m_busy; }
    TAppProfile *Profile() const { return m_profile; }
    TBackupFileProcessor *Processor() const { return m_processor.get(); }
    int CurrentCategoryIndex() const { return m_currentCategoryIndex; }
    void SetSkipRunningQuestion(bool skip) { m_skipRunningQuestion = skip; }

protected:
    // What to ask when the target application runs as the wizard opens.
    enum class TRunningQuestion { None, Rememberable, ParameterFileStart };

    TBackupProcessManager(TBackupAppManager &owner, TZqWizard *wizard);

    virtual void CreateProcessor() = 0;
    virtual void BindControls() = 0;
    virtual std::unique_ptr<TBackupProcessingInfo> CreateProcessingInfo() = 0;
    virtual void ShowErrorReport() = 0;
    virtual void ShowWarningReport() = 0;
    virtual void PrepareRun() = 0;
    virtual TRunningQuestion RunningQuestion() const { return TRunningQuestion::Rememberable; }

    void SetProcessor(std::unique_ptr<TBackupFileProcessor> processor);
    void SetProfile(TAppProfile *profile) { m_profile = profile; }
    // Busy, Help is disabled as Finish is: its message would hold the run up.
    void SetBusy(bool busy);
    void SetCurrentCategoryIndex(int index) { m_currentCategoryIndex = index; }
    void SetStatusLine(const QString &text) const;
    // For the wizards' profile lists: the target application has no profile
    // (any more), so the wizard cannot open. Tells the user and ends the
    // opening with an EAbort.
    [[noreturn]] void AbortForMissingProfiles() const;
    // Lets the window paint and take clicks; at most every few milliseconds
    // unless forced, so a run with many small files does not spend its time here.
    void ProcessPendingMessages(bool force = true);

    TStatusLabelFrame *m_statusLabelFrame = nullptr;
    TCheckBoxArray m_categoryCheckBoxes;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_statusLine = nullptr;

private:
    void Initialize();
    void SetCategoryGlyph(int index, int status) const;

    bool m_busy = false;
    TAppProfile *m_profile = nullptr;
    std::unique_ptr<TBackupFileProcessor> m_processor;
    int m_currentCategoryIndex = -1;
    bool m_skipRunningQuestion = false;
    QElapsedTimer m_sinceLastPump;
    // The processor's latest percentage, shown at the next pump: a progress
    // bar repaints at once on every new value, and the run waits for it.
    std::optional<int> m_pendingPercent;
};
