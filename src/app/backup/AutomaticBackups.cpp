// The backup manager's parameter files, quick backups and automatic runs.
#include "app/backup/BackupManager.h"

#include "app/backup/AutomaticBackupNameClaim.h"
#include "app/backup/BackupPasswordDlgUnit.h"
#include "app/backup/BackupWizardPages.h"
#include "app/backup/ChooseProfileDlgUnit.h"
#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OldBackupCleanup.h"
#include "app/backup/QuickBackups.h"
#include "app/backup/SaveParamFileDlgUnit.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqWizard.h"
#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "backup/AppProfile.h"
#include "backup/categories/ZqCommonBackupCategories.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/UserInteraction.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int ParameterFileSaved = 10271;
constexpr int ParameterFileNotSaved = 10272;
constexpr int DirectoryMissing = 2005;
constexpr int NamedFolderMissing = 2006;
constexpr int AutomaticBackupFailed = 10276;
constexpr int AutomaticBackupDone = 10277;
constexpr int ProfileNotFound = 10281;
constexpr int DeleteQuickBackupQuestion = 10288;
constexpr int QuickBackupNotDeleted = 22475;
constexpr int RunNotCounted = 23120;
constexpr int OldBackupsKept = 23310;

// The file-name edit holds names without an extension; this is appended wherever the actual file
// is meant.
const QString BackupExtension = QStringLiteral(".kel");

} // namespace

void TBackupManager::SetParameterFile(std::unique_ptr<TParameterFile> parameterFile)
{
    // Takes ownership and replaces any earlier parameter file.
    m_parameterFile = std::move(parameterFile);
}

void TBackupManager::WizardFinishClick(QObject *sender)
{
    // In parameter-file and quick-backup modes, Finish saves the wizard's settings instead of
    // running a backup. The current page must still pass CanLeavePage first.
    if (m_mode == bmParameterFile || m_mode == bmQuickBackup) {
        if (CanLeavePage())
            SaveParameterFile();
        return;
    }
    TBackupProcessManager::WizardFinishClick(sender);
}

void TBackupManager::SaveParameterFile()
{
    // The dialog decides whether a parameter file, a quick backup or both are written. Cancelling
    // it leaves the wizard untouched.
    TSaveParamFileDlg dialog(Wizard());
    if (!dialog.Execute(m_mode == bmQuickBackup, Identity().RegistryKey))
        return;
    TBackupWizardPages &pages = Pages();
    try {
        TBasicBackupInfo settings;
        settings.ProfileID = Profile()->ID();
        settings.BackupFileName = pages.saveFilenameEdit->text();
        settings.TargetFolder = TargetFolder();
        settings.UserComment = pages.saveCommentEdit->text();
        settings.EncryptBackup = pages.saveEncryptCB->isChecked();
        settings.Password = pages.savePasswordEdit->text();
        settings.QuickBackupName = dialog.QuickBackupName();
        // PrepareRun runs before the selections are read, so categories whose file lists it fills
        // in report the current choice.
        PrepareRun();
        TBoolArray categories;
        TFileSelections selections;
        // One flag is stored per category index. File lists are stored only for categories
        // implementing ISelectableFiles, each with its index, ID, item count and items.
        for (int index = 0; index < Profile()->CategoryCount(); ++index) {
            categories.push_back(IsCategorySelected(index));
            TBackupCategory *category = Profile()->GetCategory(index);
            if (auto *selectable = dynamic_cast<ISelectableFiles *>(category)) {
                const QStringList items = selectable->GetSelectedFiles();
                selections.push_back({index, category->CategoryID(), int(items.size()), items});
            }
        }
        const TBackupTargetApplication &target = *TargetApplication();
        const TParameterFileOwner owner =
            TParameterFileOwner::Of(target, ProgramVersion(), Identity().ParameterFileExtension);
        // Both files are written from the same settings. The quick backup goes under a fresh path
        // in the application data folder.
        if (dialog.CreateParamFile())
            TParameterFile(owner).SaveToFile(dialog.ParamFileName(), settings, selections, categories);
        if (dialog.CreateQuickBackup())
            TParameterFile(owner).SaveToFile(
                NewQuickBackupPath(OptionsManager()->Options().General.AppDataFolder, owner.Extension),
                settings, selections, categories);
        ShowInfoMessage(ParameterFileSaved);
    } catch (const std::exception &error) {
        ShowErrorMessageFmt(ParameterFileNotSaved, {dialog.ParamFileName(), ExceptionMessage(error)});
        return;
    }
    // After a quick backup is saved, the wizard restarts as an interactive backup without the
    // running question. After a parameter file is saved, it closes.
    if (m_mode == bmQuickBackup) {
        SetSkipRunningQuestion(true);
        Start(bmInteractive);
    } else {
        Deactivate();
    }
}

void TBackupManager::FillQuickBackupList()
{
    QTreeWidget &list = *Pages().saveQuickBackupsListView;
    list.clear();
    const TParameterFileOwner owner = TParameterFileOwner::Of(
        *TargetApplication(), ProgramVersion(), Identity().ParameterFileExtension);
    // Each row also keeps the file path under Qt::UserRole. Run and delete read the path from
    // there rather than from the visible column.
    for (const TQuickBackupItem &quickBackup :
         FindQuickBackups(OptionsManager()->Options().General.AppDataFolder, owner)) {
        auto *item = new QTreeWidgetItem(&list, {quickBackup.Name, quickBackup.FilePath});
        item->setData(0, Qt::UserRole, quickBackup.FilePath);
    }
    // The run and delete buttons are enabled only while a row is selected.
    const bool selected = !list.selectedItems().isEmpty();
    Pages().saveRunQuickBackupBt->setEnabled(selected);
    Pages().saveDeleteQuickBackupBt->setEnabled(selected);
}

void TBackupManager::DeleteSelectedQuickBackup()
{
    QTreeWidget &list = *Pages().saveQuickBackupsListView;
    const QList<QTreeWidgetItem *> selected = list.selectedItems();
    // Only the first selected row is handled, and only after the user confirms with its name.
    if (selected.isEmpty() || !ConfirmMessageFmt(DeleteQuickBackupQuestion, {selected.front()->text(0)}))
        return;
    const QString path = selected.front()->data(0, Qt::UserRole).toString();
    QFile file(platform::HostPath(path));
    // A file someone else removed already is gone as wanted; any other
    // failure keeps the entry, which would come back at the next start.
    if (!file.remove() && file.exists()) {
        ShowErrorMessageFmt(QuickBackupNotDeleted,
                            {selected.front()->text(0), platform::ShownPath(path), file.errorString()});
        return;
    }
    // takeTopLevelItem merely unlinks the row; the unique_ptr deletes it. This works because rows
    // are created directly under the list.
    const std::unique_ptr<QTreeWidgetItem> removed(list.takeTopLevelItem(list.indexOfTopLevelItem(selected.front())));
}

void TBackupManager::RunSelectedQuickBackup()
{
    const QList<QTreeWidgetItem *> selected = Pages().saveQuickBackupsListView->selectedItems();
    if (selected.isEmpty())
        return;
    m_parameterFile = std::make_unique<TParameterFile>(TParameterFileOwner::Of(
        *TargetApplication(), ProgramVersion(), Identity().ParameterFileExtension));
    // Any load result other than plrLoaded drops the parameter file and quietly returns, so no
    // stale settings remain for a later run.
    m_parameterFile->LoadFromFile(selected.front()->data(0, Qt::UserRole).toString(), true);
    if (m_parameterFile->LoadResult() != plrLoaded) {
        m_parameterFile.reset();
        return;
    }
    RunQuickBackup(qbSaved);
}

void TBackupManager::RunQuickBackup(quint8 kind)
{
    TBackupWizardPages &pages = Pages();
    if (kind == qbSaved) {
        // With one profile the wizard skips the profile page, where the
        // stored profile is otherwise looked for.
        if (!SelectParameterFileProfile())
            return;
    } else {
        // A saved quick backup run before must not count this run as its own.
        m_parameterFile.reset();
        // With a single profile there is no choice to make, so the dialog is shown only for more
        // than one. Cancelling it or choosing nothing (-1) abandons the run.
        if (m_profileNames.size() > 1) {
            QStringList names;
            for (int index = 0; index < pages.saveSourceProfileCB->count(); ++index)
                names << pages.saveSourceProfileCB->itemText(index);
            TChooseProfileDlg dialog(Wizard());
            if (!dialog.Execute(names) || dialog.ProfileIndex() == -1)
                return;
            pages.saveSourceProfileCB->setCurrentIndex(dialog.ProfileIndex());
        }
    }
    // If the user ticked manual folder selection, stepping stops on the target page and the run
    // does not start here.
    if (!StepToCompletePage([this, kind] { return ApplyQuickBackupToPage(kind); }, true))
        return;
    Wizard()->show();
    ProcessPendingMessages();
    RunProcess();
}

bool TBackupManager::StepToCompletePage(const std::function<bool()> &apply, bool stopAtManualTarget)
{
    // Each pass fills the active page and presses Next, and stops with true on the complete page.
    // It stops with false on a missing page, a manual-target stop, a failed apply, or a Next that
    // did not move. The last check keeps a page that refuses to be left from looping forever.
    for (;;) {
        const TZqWizardPage *page = Wizard()->ActivePage();
        if (!page)
            return false;
        const int index = page->WizardIndex();
        if (IsCompletePage(index))
            return true;
        if (stopAtManualTarget && IsPFCEPage(index) && Pages().saveQuickBackupManualFoderSelectionCB->isChecked())
            return false;
        if (!apply())
            return false;
        Wizard()->ClickNext();
        if (Wizard()->ActivePage() == page)
            return false;
    }
}

bool TBackupManager::ApplyQuickBackupToPage(quint8 kind)
{
    // With no active page the index is -1, which matches no page test.
    const TZqWizardPage *page = Wizard()->ActivePage();
    const int index = page ? page->WizardIndex() : -1;
    TBackupWizardPages &pages = Pages();
    // A saved quick backup fills the pages from its parameter file. The other kinds pick
    // categories by kind: qbComplete ticks everything, qbTargetAppOnly ticks the target
    // application's data, and any other kind ticks mail data.
    if (kind == qbSaved) {
        if (IsProfileSelectionPage(index))
            return SelectParameterFileProfile();
        if (IsCategorySelectionPage(index))
            return pages.saveDataSelectionFrame1->SetCheckedStates(m_parameterFile->CategorySelection());
        if (IsPFCEPage(index))
            ApplyParameterFileTarget();
        return true;
    }
    if (IsCategorySelectionPage(index) && Profile()) {
        TBackupCategoryArray categories;
        for (int category = 0; category < Profile()->CategoryCount(); ++category)
            categories.push_back(Profile()->GetCategory(category));
        if (kind == qbComplete)
            pages.saveDataSelectionFrame1->SelectAll();
        else if (kind == qbTargetAppOnly)
            pages.saveDataSelectionFrame1->CheckTargetAppData(categories);
        else
            pages.saveDataSelectionFrame1->CheckMailData(categories);
    } else if (IsPFCEPage(index) && Profile() && !pages.saveQuickBackupManualFoderSelectionCB->isChecked()) {
        // The name is the profile name, " - " and a date stamp, so repeated one-click runs get
        // distinct names.
        pages.saveFilenameEdit->setText(Profile()->Name() + QStringLiteral(" - ") + DateTimeStamp());
        // Encryption on by default has no password of its own: the user gives one now.
        if (pages.saveEncryptCB->isChecked() && pages.savePasswordEdit->text().isEmpty())
            return AskQuickBackupPassword();
    }
    return true;
}

bool TBackupManager::AskQuickBackupPassword()
{
    // An entry the target page would refuse is refused here with the page's
    // message and asked for again, so the one-click run goes on.
    for (;;) {
        TBackupPasswordDlg dialog(Wizard());
        if (!dialog.Execute())
            return false;
        // A nonzero result is the text ID the target page would show. Outside automatic mode,
        // FailCheck with hint false shows it as an error.
        if (const int fault = PasswordFault(dialog.Password(), dialog.Verification())) {
            FailCheck(fault, false);
            continue;
        }
        TBackupWizardPages &pages = Pages();
        pages.savePasswordEdit->setText(dialog.Password());
        pages.saveVerifyPasswordEdit->setText(dialog.Verification());
        return true;
    }
}

void TBackupManager::RunSilentBackup()
{
    // Both outcomes are cleared so a previous run's result cannot leak into this one.
    m_silentFailure.reset();
    m_runEndStatus.reset();
    if (!m_parameterFile) {
        FailSilentRun(TAutomaticRunStatus::CouldNotStart);
        return;
    }
    // If the profile lookup or a page fails, the failure a check recorded through SetSilentFailure
    // is used, or CheckFailed when none was recorded.
    if (!SelectParameterFileProfile() || !StepToCompletePage([this] { return ApplyParameterFileToPage(); }, false)) {
        FailSilentRun(m_silentFailure.value_or(TAutomaticRunStatus::CheckFailed));
        return;
    }
    Wizard()->show();
    ProcessPendingMessages();
    RunProcess();
    // EndSilentRun reads m_runEndStatus; when the run never set it, the run counts as Cancelled.
    EndSilentRun();
}

bool TBackupManager::ApplyParameterFileToPage()
{
    const TZqWizardPage *page = Wizard()->ActivePage();
    const int index = page ? page->WizardIndex() : -1;
    // The method page and the complete page need nothing from the parameter file and pass
    // unchanged.
    if (IsBackupMethodePage(index) || IsCompletePage(index))
        return true;
    if (IsProfileSelectionPage(index))
        return SelectParameterFileProfile();
    if (IsCategorySelectionPage(index))
        return Pages().saveDataSelectionFrame1->SetCheckedStates(m_parameterFile->CategorySelection());
    if (IsPFCEPage(index)) {
        ApplyParameterFileTarget();
        return true;
    }
    // An unrecognised page stops the automatic run as a failed check. A page added to the wizard
    // needs a case here, or every automatic run stops on it.
    return false;
}

bool TBackupManager::SelectParameterFileProfile()
{
    const QString &profileID = m_parameterFile->Settings().ProfileID;
    // The combo box index is taken to equal the position in m_profileNames; entries without a
    // profile never match.
    for (int index = 0; index < m_profileNames.size(); ++index) {
        if (m_profileNames[index].Profile && m_profileNames[index].Profile->ID() == profileID) {
            Pages().saveSourceProfileCB->setCurrentIndex(index);
            return true;
        }
    }
    // The wizard is shown so the error has a visible owner. The failure is recorded as
    // ProfileMissing before the message appears, even in automatic mode.
    Wizard()->show();
    SetSilentFailure(TAutomaticRunStatus::ProfileMissing);
    ShowErrorMessageFmt(ProfileNotFound, {profileID});
    return false;
}

void TBackupManager::ApplyParameterFileTarget()
{
    TBackupWizardPages &pages = Pages();
    const TBasicBackupInfo &settings = m_parameterFile->Settings();
    pages.savePathEdit->SetDirectory(settings.TargetFolder);
    // In automatic mode the name claim is kept in m_backupNameClaim until LeaveAutomaticMode drops
    // it. Other modes use a timestamped name with no claim.
    if (m_mode == bmAutomatic) {
        // Nobody is there to choose another name: the run takes one of its own.
        TClaimedBackupName claimed = ClaimAutomaticBackupName(settings.TargetFolder, settings.BackupFileName);
        pages.saveFilenameEdit->setText(claimed.Name);
        m_backupNameClaim.reset();
        if (claimed.Claim)
            m_backupNameClaim.emplace(std::move(*claimed.Claim));
    } else {
        pages.saveFilenameEdit->setText(AutomaticBackupName(settings.BackupFileName, QDateTime::currentDateTime()));
    }
    pages.saveCommentEdit->setText(settings.UserComment);
    pages.saveEncryptCB->setChecked(settings.EncryptBackup);
    // The saved password is loaded into both edits only when encryption is on, so the verification
    // check on the target page passes.
    if (settings.EncryptBackup) {
        pages.savePasswordEdit->setText(settings.Password);
        pages.saveVerifyPasswordEdit->setText(settings.Password);
    }
    // Replays a click on the encrypt box so the page updates its dependent controls as if the user
    // had ticked it.
    PageControlClick(pages.saveEncryptCB);
}

void TBackupManager::FailCheck(int textId, bool hint, const FormatArgs &arguments)
{
    // In automatic mode a failed check ends the run through SilentBackupFailed instead of showing
    // a hint or error; hint selects an info message over an error.
    if (m_mode == bmAutomatic)
        SilentBackupFailedTextArgs(textId, arguments);
    else if (hint)
        ShowInfoMessageFmt(textId, arguments);
    else
        ShowErrorMessageFmt(textId, arguments);
}

void TBackupManager::FailTargetFolderCheck(const QString &folder)
{
    // The page shows the folder; the text of a failed run stands alone, so it names it.
    if (m_mode == bmAutomatic && !folder.isEmpty())
        SilentBackupFailedTextArgs(NamedFolderMissing, {platform::ShownPath(folder)});
    else
        FailCheck(DirectoryMissing, false);
}

void TBackupManager::SilentBackupFailed(const QString &reason)
{
    // The wizard and main form are shown so the error is visible even though the run started
    // without a window.
    Wizard()->show();
    if (MainForm())
        MainForm()->showNormal();
    SetSilentFailure(TAutomaticRunStatus::CheckFailed);
    // The run failed: an error, not a hint.
    ShowErrorMessageFmt(AutomaticBackupFailed, {reason});
    // Leaving automatic mode here is how EndSilentRun later recognises that a check failed and
    // ends the run with the recorded status.
    LeaveAutomaticMode();
}

void TBackupManager::SilentBackupFailedFmt(const QString &format, const FormatArgs &arguments)
{
    SilentBackupFailed(Format(format, arguments));
}

void TBackupManager::SilentBackupFailedText(int textId)
{
    SilentBackupFailedTextArgs(textId, {});
}

void TBackupManager::SilentBackupFailedTextArgs(int textId, const FormatArgs &arguments)
{
    // All silent-failure variants end in SilentBackupFailed with the fully formatted text.
    SilentBackupFailed(FormatMessageText(GlobalString(textId), arguments, {textId}));
}

// Only automatic mode falls back to interactive. The name claim is dropped along with the
// parameter file so other runs can take the name.
void TBackupManager::LeaveAutomaticMode()
{
    // The parameter file goes with the run, so later backups by hand never count as its runs.
    if (m_mode == bmAutomatic)
        m_mode = bmInteractive;
    m_parameterFile.reset();
    m_backupNameClaim.reset();
}

void TBackupManager::FailSilentRun(TAutomaticRunStatus status)
{
    LeaveAutomaticMode();
    // The owner learns the outcome only after automatic mode has been left.
    Owner().EndAutomaticRun(status);
}

void TBackupManager::CountRun()
{
    try {
        // A failure here is only logged; the backup itself stays and the run still counts as
        // succeeded.
        m_parameterFile->IncrementRunCount();
    } catch (const std::exception &error) {
        // The backup itself is whole; only its count could not be kept.
        qWarning().noquote() << FormatMessageText(GlobalString(RunNotCounted),
                                                  {m_parameterFile->FilePath(), ExceptionMessage(error)},
                                                  {RunNotCounted});
    }
}

void TBackupManager::EndSilentRun()
{
    if (m_mode != bmAutomatic) { // a check at the start of the run failed and said why
        Owner().EndAutomaticRun(m_silentFailure.value_or(TAutomaticRunStatus::CheckFailed));
        return;
    }
    // A run that never reported an end status counts as Cancelled, and every status other than
    // Succeeded ends as a failure.
    const TAutomaticRunStatus status = m_runEndStatus ? AutomaticRunStatusOfProcessor(*m_runEndStatus)
                                                      : TAutomaticRunStatus::Cancelled;
    if (status != TAutomaticRunStatus::Succeeded) {
        FailSilentRun(status);
        return;
    }
    // DeleteOldBackups reads m_parameterFile, so these steps must precede LeaveAutomaticMode,
    // which resets it.
    CountRun();
    DeleteOldBackups();
    AutomaticBackupSucceeded();
    LeaveAutomaticMode();
    Owner().SetAutomaticRunStatus(status);
    // Without a screen nobody could answer the question, and a success says nothing.
    const bool close = OptionsManager()->Options().AutoBackup.DoSilentBackup ||
                       !platform::Interaction().IsAttended() || ConfirmMessage(AutomaticBackupDone);
    // The wizard is deactivated before the program is asked to end. An attended user who declines
    // the confirmation keeps the program open.
    Deactivate();
    if (close)
        Owner().EndProgram();
}

void TBackupManager::DeleteOldBackups()
{
    // Nothing is deleted unless age-based or count-based deletion is switched on.
    const TAutoBackupOptions &options = OptionsManager()->Options().AutoBackup;
    if (!options.DoDeleteAge && !options.DoDeleteCount)
        return;
    // Asked to end once the backup could no longer be cancelled: the new
    // backup stays, and so does every older one.
    if (Owner().IsEndRequested()) {
        qWarning().noquote() << FormatMessageText(GlobalString(OldBackupsKept), {}, {OldBackupsKept});
        return;
    }
    // The old backups are matched by the parameter file's base name. The new backup's full file
    // name is passed along with it, as are the age and count limits and the current time.
    const TOldBackupCleanupResult result =
        DeleteOldAutomaticBackups(TargetFolder(), m_parameterFile->Settings().BackupFileName,
                                  Pages().saveFilenameEdit->text() + BackupExtension,
                                  {options.DoDeleteAge, options.DeleteAge, options.DoDeleteCount, options.DeleteCount},
                                  platform::Now());
    // Each file that could not be deleted is only logged; the successful run is not turned into a
    // failure.
    for (const TOldBackupFailure &failure : result.Failed)
        qWarning().noquote() << failure.Reason;
}
