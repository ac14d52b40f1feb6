/*
 * Adapts the general restore wizard to Outlook backups. After the base class opens a backup, the
 * data-file table is filled from the backup's and the target profile's data files, and the
 * data-file and category pages are switched on only when they have something to show. Clicks from
 * the quick-action list, the propose-original button and the table reach PageControlClick, which
 * first lets the base class handle its own controls. Leaving a page checks the table's rows, the
 * Firefox profile assignment and that some category is chosen. PrepareRun hands the table's
 * decisions and the Firefox mapping to the backup's categories just before the run.
 */
#include "app/restore/OLRestoreManager.h"

#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/controls/EnabledItself.h"
#include "app/options/OptionsManager.h"
#include "app/restore/ChooseFirefoxProfilesDlgUnit.h"
#include "app/restore/ODRMUnit.h"
#include "app/shell/BackupAppMainForm.h"
#include "backup/BackupFileReader.h"
#include "backup/categories/FirefoxBookmarks.h"
#include "backup/categories/RestoreConfinement.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookProfile.h"
#include "functions/ZqMessageFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int NothingSelected = 10262;
constexpr int NoFirefoxHere = 10306;
constexpr int VersionsIncompatible = 22157;

const QString DatafilePage = QStringLiteral("DatafileSelection");
const QString CategoryPage = QStringLiteral("DataSelection");

// The restore actions of the quick-select list's entries.
constexpr TOLDatafileRestoreAction QuickActions[] = {raNoRestore, raInsert, raUnzip, raReplaceExisting};

} // namespace

// The base BindControls ends by calling BindEvents, so the table and quick controls must be found
// before it runs, or the override below would find no table to connect.
void TOLRestoreManager::BindControls()
{
    m_odrm = Find<TODRM>("loadODRM");
    m_quickAction = Find<QComboBox>("loadODRMQuickActionCB");
    m_quickOriginal = Find<QPushButton>("loadODRMQuickOriginalBt");
    m_removeExistingPSTs = Find<QCheckBox>("loadRemoveExistingPSTsCB");
    m_odrm->SetFolderPolicy(IsAllowedRestorePlace);
    TRestoreManager::BindControls();
}

void TOLRestoreManager::BindEvents()
{
    TRestoreManager::BindEvents();
    // BindEvents is called both before the controls are known and again from BindControls. The
    // null check waits for the table, and the flag keeps each signal from being connected twice.
    if (!m_odrm || m_tableEventsBound)
        return;
    m_tableEventsBound = true;
    connect(m_quickAction, &QComboBox::activated, this, [this] { PageControlClick(m_quickAction); });
    connect(m_quickOriginal, &QPushButton::clicked, this, [this] { PageControlClick(m_quickOriginal); });
    connect(m_odrm, &TODRM::OnChange, this, [this] { PageControlClick(m_odrm); });
}

void TOLRestoreManager::PageControlClick(QObject *sender)
{
    TRestoreManager::PageControlClick(sender);
    if (sender == m_quickAction) {
        const int entry = m_quickAction->currentIndex();
        // Entries outside the list, such as -1, apply nothing. For example, entry 2 sets every row
        // to raUnzip.
        if (entry >= 0 && entry < int(std::size(QuickActions)))
            m_odrm->SetAllActions(QuickActions[entry]);
        // The list works as a command and not a setting. After being applied it shows no entry
        // again.
        m_quickAction->setCurrentIndex(-1);
    } else if (sender == m_quickOriginal) {
        m_odrm->ProposeOriginal();
    } else if (sender == m_odrm) {
        // The option to remove existing .pst files only matters while some row inserts a file.
        m_removeExistingPSTs->setEnabled(m_odrm->HasInsertAction());
    }
}

void TOLRestoreManager::CreateBackupFileReader()
{
    SetReader(std::make_unique<TOLBackupFileReader>());
}

TOLDataFiles *TOLRestoreManager::BackupDataFiles() const
{
    return Profile() ? dynamic_cast<TOLDataFiles *>(Profile()->GetCategory(DataFilesIndex)) : nullptr;
}

TBCFirefoxBM *TOLRestoreManager::BackupFirefox() const
{
    // The count is checked first because a backup may hold fewer than FirefoxIndex + 1 categories,
    // and then no Firefox category is returned.
    return Profile() && Profile()->CategoryCount() > FirefoxIndex
               ? dynamic_cast<TBCFirefoxBM *>(Profile()->GetCategory(FirefoxIndex))
               : nullptr;
}

bool TOLRestoreManager::OpenBackupFile()
{
    if (!TRestoreManager::OpenBackupFile())
        return false;
    TOLDataFiles *backupFiles = BackupDataFiles();
    const auto *existing = dynamic_cast<TOLDataFiles *>(TargetProfile()->GetCategory(DataFilesIndex));
    // SetData keeps references to the arrays, so a missing category falls back to this lasting
    // empty array instead of a temporary.
    static const TOLDataFileArray None;
    m_odrm->SetData(backupFiles ? backupFiles->DataFiles() : None, existing ? existing->DataFiles() : None,
                    OptionsManager()->Options().Backup.DefaultRestoreFolder);
    m_quickOriginal->setEnabled(m_odrm->HasPSTFiles());
    m_removeExistingPSTs->setEnabled(m_odrm->HasInsertAction());
    // A newly opened backup invalidates any earlier profile mapping.
    m_firefoxAssignment.clear();

    const auto *backup = dynamic_cast<const TOutlookProfile *>(Profile());
    const quint32 withData = backup ? backup->GetCategoriesWithData() : 0;
    SetPageActive(DatafilePage, backupFiles && backupFiles->HasFiles());
    // Bit 0 is masked out, so the category page appears only when another bit is set. For example,
    // 0b1 alone leaves it hidden, while 0b101 shows it.
    SetPageActive(CategoryPage, (withData & ~quint32(1)) != 0);
    ShowVersionIncompatibility();
    return true;
}

void TOLRestoreManager::ShowVersionIncompatibility()
{
    const auto *backup = dynamic_cast<const TOutlookProfile *>(Profile());
    const auto *target = dynamic_cast<const TOutlookProfile *>(TargetProfile());
    if (!backup || !target || target->IsVersionCompatible(backup->OfficeVersion()))
        return;
    ShowInfoMessageFmt(VersionsIncompatible, FormatArgs{OfficeVersionName(backup->OfficeVersion()),
                                                        OfficeVersionName(target->OfficeVersion())});
    // When the versions do not match, the account categories cannot be chosen.
    m_dataSelectionFrame->EnableAccountCategories(false);
}

bool TOLRestoreManager::IsCategorySelected(int index) const
{
    if (index == DataFilesIndex) {
        const TOLDataFiles *dataFiles = BackupDataFiles();
        // Data files whose names are all refused have no row to choose; the
        // restore names them in its report.
        if (dataFiles && !dataFiles->HasFiles())
            return !dataFiles->RefusedEntries().isEmpty();
        // With files present, the category counts only when the table has at least one row that
        // restores.
        return m_odrm && dataFiles && m_odrm->AnyRestoreAction();
    }
    if (index == FirefoxIndex) {
        if (!TRestoreManager::IsCategorySelected(index))
            return false;
        // Without any backed-up profile mapped to a target, the category box is unchecked, so
        // later checks and the run skip Firefox.
        if (std::any_of(m_firefoxAssignment.begin(), m_firefoxAssignment.end(), [](auto to) { return to != -1; }))
            return true;
        m_categoryCheckBoxes[std::size_t(index)]->setChecked(false);
        return false;
    }
    return TRestoreManager::IsCategorySelected(index);
}

bool TOLRestoreManager::CheckAnyCategorySelected() const
{
    if (AnyCategorySelected())
        return true;
    ShowInfoMessage(NothingSelected);
    return false;
}

bool TOLRestoreManager::CanLeavePage()
{
    if (IsCurrentPageType(DatafilePage)) {
        if (!m_odrm->CheckSelection(true))
            return false;
        // When the category page is inactive, nothing else asks for a selection, so this page
        // checks that some category is chosen.
        return IsPageActive(CategoryPage) || CheckAnyCategorySelected();
    }
    if (IsCurrentPageType(CategoryPage))
        return AssignFirefox() && CheckAnyCategorySelected();
    return TRestoreManager::CanLeavePage();
}

bool TOLRestoreManager::AssignFirefox()
{
    m_firefoxAssignment.clear();
    QCheckBox *box = m_categoryCheckBoxes.size() > std::size_t(FirefoxIndex) ? m_categoryCheckBoxes[FirefoxIndex]
                                                                           : nullptr;
    TBCFirefoxBM *backup = BackupFirefox();
    if (!box || !box->isChecked() || !backup || !backup->HasFiles())
        return true;
    const auto *here = dynamic_cast<TBCFirefoxBM *>(TargetProfile()->GetCategory(FirefoxIndex));
    if (!here || !here->HasFiles()) {
        // The box is unchecked and true is returned, so the page can still be left and the rest
        // restores without Firefox.
        ShowInfoMessage(NoFirefoxHere);
        box->setChecked(false);
        return true;
    }
    const QStringList backedUp = backup->GetProfileNames();
    const QStringList existing = here->GetProfileNames();
    // With several profiles on either side, the dialog fills the mapping and its result decides
    // whether the page may be left.
    if (backedUp.size() > 1 || existing.size() > 1)
        return TChooseFirefoxProfilesDlg(MainForm()).Execute(backedUp, existing, m_firefoxAssignment);
    // One profile on each side: backed-up profile 0 goes to this computer's profile 0.
    m_firefoxAssignment = {0};
    return true;
}

void TOLRestoreManager::PrepareRun()
{
    if (TOLDataFiles *dataFiles = BackupDataFiles(); dataFiles && IsCategorySelected(DataFilesIndex)) {
        TOlDataFileRestoreInfos decisions;
        m_odrm->GetRestoreInfos(decisions);
        dataFiles->SetRestoreInfos(std::move(decisions));
        // The checkbox is honoured only while it is enabled itself, which means only while some
        // row inserts.
        dataFiles->SetRemoveExistingPSTs(IsEnabledItself(*m_removeExistingPSTs) && m_removeExistingPSTs->isChecked());
    }
    if (TBCFirefoxBM *firefox = BackupFirefox(); firefox && IsCategorySelected(FirefoxIndex))
        firefox->SetProfileMapping(m_firefoxAssignment);
}
