/*
 * Holds the run machinery that backup and restore wizards share. Initialize first binds the
 * controls and then has the subclass create the processor, routing the processor's four callbacks
 * to the virtual handlers. The Create template calls it after construction, because a virtual call
 * made from a base constructor would not reach the subclass. While m_busy is set, Next, Back and a
 * second Finish are refused. The handlers update the category glyphs, the status line and the
 * progress bar, and they pump the event loop through ProcessPendingMessages. StartWizard asks
 * about a running target application before it activates the wizard.
 */
#include "app/backup/BackupProcessManager.h"

#include "app/backup/StatusLabelFrameUnit.h"
#include "app/controls/ZqGlyphLabel.h"
#include "app/controls/ZqWizard.h"
#include "app/options/OptionsManager.h"
#include "app/shell/Abort.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/ProductIdentity.h"
#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileProcessor.h"
#include "backup/BackupTargetApplication.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int FinishText = 1085;
constexpr int RepeatText = 1084;
constexpr int InactiveText = 10078;
constexpr int AbortedText = 2017;
constexpr int ErrorText = 2018;
constexpr int ProcessingErrorText = 10089;
constexpr int VerificationErrorText = 10098;
constexpr int BackupPrefix = 10075;
constexpr int LoadPrefix = 10076;
constexpr int VerifyPrefix = 10077;
constexpr int NoUserData = 10254;
constexpr int AppActiveQuestion = 10256;
constexpr int ParameterFileAppActiveQuestion = 10278;
constexpr qint64 PumpIntervalMs = 40;
const QString CompletePageType = QStringLiteral("CompletePage");

} // namespace

TBackupProcessManager::TBackupProcessManager(TBackupAppManager &owner, TZqWizard *wizard)
    : TWizardSubManager(owner, wizard)
{
    // Started here so the first throttled pump measures from construction; an unstarted
    // QElapsedTimer has no valid elapsed time.
    m_sinceLastPump.start();
}

TBackupProcessManager::~TBackupProcessManager() = default;

void TBackupProcessManager::SetProcessor(std::unique_ptr<TBackupFileProcessor> processor)
{
    m_processor = std::move(processor);
}

void TBackupProcessManager::Initialize()
{
    // Bound again now that the subclass's event and control bindings can run.
    SetWizard(Wizard());
    CreateProcessor();
    // The lambdas capture this. The processor is owned through m_processor, so it and its
    // callbacks are destroyed together with the manager they point back to.
    m_processor->OnStatusChange = [this](TBackupFileProcessor &, quint8 oldStatus, quint8 newStatus) {
        ProcessorStatusChange(oldStatus, newStatus);
    };
    m_processor->OnFileProgress = [this](TBackupFileProcessor &, const QString &fileName, quint8 status,
                                         const QString &categoryID) {
        ProcessorFileProgress(fileName, status, categoryID);
    };
    m_processor->OnCategoryChange = [this](TBackupFileProcessor &, const QString &oldID, const QString &newID) {
        ProcessorCategoryChange(oldID, newID);
    };
    m_processor->OnProgress = [this](TBackupFileProcessor &, int percent) { ProcessorProgress(percent); };
}

void TBackupProcessManager::SetWizard(TZqWizard *wizard)
{
    TWizardSubManager::SetWizard(wizard);
    BindControls();
}

void TBackupProcessManager::WizardNextChanging(QObject *sender, bool &cancel)
{
    // Enter or a second click while a run is under way must not leave the complete page.
    if (m_busy)
        cancel = true;
    else
        TWizardSubManager::WizardNextChanging(sender, cancel);
}

void TBackupProcessManager::WizardBackChanging(QObject *sender, bool &cancel)
{
    if (m_busy)
        cancel = true;
    else
        TWizardSubManager::WizardBackChanging(sender, cancel);
}

void TBackupProcessManager::EnableWizardButtons()
{
    TWizardSubManager::EnableWizardButtons();
    // Runs after the base class, so this class never leaves Next enabled, whatever the base
    // decided.
    if (QAbstractButton *next = Wizard()->NextButton())
        next->setEnabled(false);
}

void TBackupProcessManager::WizardFinishClick(QObject *)
{
    // Enter reaches Finish even while it is disabled; one run at a time.
    if (!m_busy && CanFinish())
        RunProcess();
}

void TBackupProcessManager::WizardNextChange(QObject *)
{
    // Entering the complete page clears glyphs and a pending percentage left by an earlier run.
    if (const TZqWizardPage *page = Wizard()->ActivePage(); page && IsCompletePage(page->WizardIndex()))
        ResetCompletePage();
}

bool TBackupProcessManager::IsCompletePage(int index) const
{
    // Indexes out of range, such as -1, count as not the complete page.
    if (index < 0 || index >= Wizard()->PageCount())
        return false;
    const TZqWizardPage *page = Wizard()->PageByIndex(index);
    return page && page->PageType() == CompletePageType;
}

void TBackupProcessManager::RunProcess()
{
    // Qt passes the focus on from a button as it is disabled, and keys typed
    // ahead would press the button it passes to, which the user never saw
    // take it: the page takes it instead, where Return presses only a usable
    // Finish.
    TZqWizardPage *page = Wizard()->ActivePage();
    // Focus is moved only when it lies inside the wizard; focus elsewhere in the window is left
    // alone.
    if (page && Wizard()->isAncestorOf(Wizard()->window()->focusWidget()))
        page->setFocus(Qt::OtherFocusReason);
    SetBusy(true);
    // In this file, these buttons are enabled again only in ProcessorStatusChange, for the
    // failure, cancel and skipped-file statuses; ArchiveDone leaves them disabled.
    for (QAbstractButton *button : {Wizard()->FinishButton(), Wizard()->BackButton()})
        if (button)
            button->setEnabled(false);
    // Resets the glyphs to the current selection before the processor reports any progress.
    ResetCompletePage();
}

void TBackupProcessManager::SetBusy(bool busy)
{
    m_busy = busy;
    Wizard()->HoldHelp(busy);
}

void TBackupProcessManager::ResetCompletePage()
{
    // Drops a stale percentage so that the next pump does not paint a value from before the reset.
    m_pendingPercent.reset();
    Wizard()->SetButtonFinishCaption(GlobalString(FinishText));
    if (!m_statusLabelFrame || !TargetApplication())
        return;
    // Takes the smaller count, so that neither the target's categories nor the frame's labels are
    // indexed past their end.
    const int count = std::min(TargetApplication()->GetCategoryCount(), m_statusLabelFrame->LabelCount());
    for (int index = 0; index < count; ++index) {
        TZqGlyphLabel *label = m_statusLabelFrame->GetLabel(index);
        if (!label)
            continue;
        // Unselected labels are greyed out but keep their glyph. Selected labels go back to the
        // default glyph.
        const bool selected = IsCategorySelected(index);
        label->setEnabled(selected);
        if (selected)
            label->SetGlyphStatus(TGlyphStatus::gsDefault);
    }
}

bool TBackupProcessManager::AnyCategorySelected() const
{
    if (!m_profile)
        return false;
    for (int index = 0; index < m_profile->CategoryCount(); ++index)
        if (IsCategorySelected(index))
            return true;
    return false;
}

bool TBackupProcessManager::IsCategorySelected(int index) const
{
    // A checked box is not enough. The index must lie in the checkbox array, its box must exist,
    // the profile must have that category, and the category must have files or refused entries.
    // For example, a checked box for an empty category gives false.
    if (index < 0 || std::size_t(index) >= m_categoryCheckBoxes.size() || !m_categoryCheckBoxes[index])
        return false;
    if (!m_profile || index >= m_profile->CategoryCount())
        return false;
    const TBackupCategory *category = m_profile->GetCategory(index);
    if (!category || !category->HasFilesOrRefusedEntries())
        return false;
    return m_categoryCheckBoxes[index]->isChecked();
}

void TBackupProcessManager::SetStatusLine(const QString &text) const
{
    if (m_statusLine)
        m_statusLine->setText(text);
}

void TBackupProcessManager::SetCategoryGlyph(int index, int status) const
{
    if (!m_statusLabelFrame || index < 0 || index >= m_statusLabelFrame->LabelCount())
        return;
    if (TZqGlyphLabel *label = m_statusLabelFrame->GetLabel(index))
        label->SetGlyphStatus(TGlyphStatus(status));
}

void TBackupProcessManager::ProcessPendingMessages(bool force)
{
    // Unforced calls are throttled. If the last pump was at 0 ms, calls at 10 ms and 30 ms return
    // at once, and a call at 45 ms pumps.
    if (!force && m_sinceLastPump.elapsed() < PumpIntervalMs)
        return;
    // Only the latest percentage reaches the bar; values that were overwritten before a pump are
    // never shown.
    if (m_progressBar && m_pendingPercent)
        m_progressBar->setValue(*m_pendingPercent);
    m_pendingPercent.reset();
    // This lets clicks such as Cancel arrive during a run; m_busy guards Next, Back and Finish
    // against them.
    QCoreApplication::processEvents();
    // Restarted after the events are handled, so the interval counts from the end of this pump.
    m_sinceLastPump.restart();
}

void TBackupProcessManager::ProcessorStatusChange(quint8, quint8 newStatus)
{
    switch (newStatus) {
    case ProcessingStatus::Created:
        SetStatusLine(GlobalString(InactiveText));
        break;
    case ProcessingStatus::ArchiveDone:
        // The last active category is marked finished from m_currentCategoryIndex. Cancel is
        // disabled from this point on.
        SetCategoryGlyph(m_currentCategoryIndex, int(TGlyphStatus::gsFinished));
        if (QAbstractButton *cancel = Wizard()->CancelButton())
            cancel->setEnabled(false);
        break;
    case ProcessingStatus::FinishedWithErrors:
    case ProcessingStatus::Canceled:
    case ProcessingStatus::ArchiveFailed:
    case ProcessingStatus::PreparationFailed:
    case ProcessingStatus::CheckFailed:
    case ProcessingStatus::FinishedWithSkippedFiles:
        // Canceled shows the aborted text, and every other status here shows the error text first.
        // PreparationFailed and CheckFailed then overwrite it with a more specific line.
        SetStatusLine(GlobalString(newStatus == ProcessingStatus::Canceled ? AbortedText : ErrorText));
        if (newStatus == ProcessingStatus::FinishedWithErrors)
            ShowErrorReport();
        else if (newStatus == ProcessingStatus::FinishedWithSkippedFiles)
            ShowWarningReport();
        else if (newStatus == ProcessingStatus::PreparationFailed)
            SetStatusLine(GlobalString(ProcessingErrorText));
        else if (newStatus == ProcessingStatus::CheckFailed)
            SetStatusLine(GlobalString(VerificationErrorText));
        for (QAbstractButton *button : {Wizard()->FinishButton(), Wizard()->BackButton(), Wizard()->CancelButton()})
            if (button)
                button->setEnabled(true);
        // Finish is enabled again under the repeat caption, so pressing it starts another run.
        Wizard()->SetButtonFinishCaption(GlobalString(RepeatText));
        break;
    default:
        break;
    }
    // Status changes always force a pump so they appear at once, unlike file progress and
    // percentages, which are throttled.
    ProcessPendingMessages();
}

void TBackupProcessManager::ProcessorFileProgress(const QString &fileName, quint8 status, const QString &)
{
    int prefixId = 0;
    if (status == ProcessingStatus::Writing)
        prefixId = BackupPrefix;
    else if (status == ProcessingStatus::Extracting)
        prefixId = LoadPrefix;
    else if (status == ProcessingStatus::TestingArchive || status == ProcessingStatus::CheckingCompleteness)
        prefixId = VerifyPrefix;
    // Writing, extracting and the two checking statuses get a prefix; any other status shows the
    // bare file name.
    const QString prefix = prefixId ? LoadGlobalString(gsdBlank, prefixId, {}) : QString();
    if (m_statusLine) {
        const QFontMetrics metrics(m_statusLine->font());
        // The file name gets the label width minus the prefix width, clamped at 0. For a 300 px
        // label and an 80 px prefix, the name is elided in the middle to 220 px, which keeps both
        // ends of the path visible.
        const int room = m_statusLine->width() - metrics.horizontalAdvance(prefix);
        m_statusLine->setText(prefix + metrics.elidedText(fileName, Qt::ElideMiddle, std::max(room, 0)));
    }
    ProcessPendingMessages(false);
}

void TBackupProcessManager::ProcessorCategoryChange(const QString &oldCategoryID, const QString &newCategoryID)
{
    // An ID that matches no category gives -1, which SetCategoryGlyph ignores.
    SetCategoryGlyph(FindCategoryIndex(oldCategoryID), int(TGlyphStatus::gsFinished));
    const int newIndex = FindCategoryIndex(newCategoryID);
    SetCategoryGlyph(newIndex, int(TGlyphStatus::gsActive));
    // Remembered so that ArchiveDone can mark the last category finished.
    m_currentCategoryIndex = newIndex;
    ProcessPendingMessages();
}

void TBackupProcessManager::ProcessorProgress(int percent)
{
    // Only stored here; the bar is painted at the next pump.
    m_pendingPercent = percent;
    ProcessPendingMessages(false);
}

int TBackupProcessManager::FindCategoryIndex(const QString &categoryID) const
{
    if (!m_profile)
        return -1;
    for (int index = 0; index < m_profile->CategoryCount(); ++index)
        if (const TBackupCategory *category = m_profile->GetCategory(index); category && category->CategoryID() == categoryID)
            return index;
    return -1;
}

void TBackupProcessManager::AbortForMissingProfiles() const
{
    // The throw unwinds the caller that is opening the wizard, after the message has been shown.
    ShowErrorMessageFmt(NoUserData, FormatArgs{TargetApplication()->AppName()});
    throw EAbort();
}

bool TBackupProcessManager::StartWizard()
{
    // The flag is cleared before any return, so it affects only this one call.
    const bool skip = m_skipRunningQuestion;
    m_skipRunningQuestion = false;
    // One wizard at a time: both lie over the main menu and share the
    // target application's profiles.
    if (!Active() && IsWizardOpen())
        return false;
    const TBackupTargetApplication *target = TargetApplication();
    // The question is asked only when the target runs, the skip flag was not set, and the option
    // to show the message is on.
    if (target && target->IsRunning() && !skip && OptionsManager()->Options().Messages.ShowAppActiveMsg) {
        // The application name is passed as three format arguments.
        const FormatArgs names{target->AppName(), target->AppName(), target->AppName()};
        switch (RunningQuestion()) {
        case TRunningQuestion::None:
            break;
        case TRunningQuestion::ParameterFileStart:
            if (!ConfirmMessageFmt(ParameterFileAppActiveQuestion, names))
                return false;
            break;
        // This case uses ConfirmDlgFmt with the product's registry key instead of the plain
        // confirmation; the other case uses the plain confirmation.
        case TRunningQuestion::Rememberable:
            if (!ConfirmDlgFmt(AppActiveQuestion, names, Identity().RegistryKey, QString(), QString()))
                return false;
            break;
        }
    }
    // Whether the wizard opens is then up to Activate.
    return Activate();
}
