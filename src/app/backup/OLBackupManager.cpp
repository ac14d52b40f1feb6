/*
 * Adds a data-file page for category 0 to the generic backup manager. The ticked items of that
 * page's list decide whether category 0 counts as selected and which files it backs up.
 * PreparePages fills and ticks the list, and the add button (bound once in BindEvents) appends
 * files chosen by the user. When the data-file page is active, parameter files and quick backups
 * re-tick the list. PrepareRun copies the ticked files into m_dataFileSelection and hands the
 * category that member's address. After an automatic run from the add-in's own parameter file, two
 * registry values under the add-in's key are reset.
 */
#include "app/backup/OLBackupManager.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/backup/QuickBackups.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqWizard.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/OLBackupAppManager.h"
#include "backup/AppProfile.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookApplication.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QFileDialog>

namespace {

// Global string IDs for the dialog filter and the missing-files error; category 0 is the data-file
// category, which has its own page.
constexpr int DataFileFilterText = 22431;
constexpr int DataFileCategoryIndex = 0;
constexpr int DataFilesMissing = 22151;
// Compared trimmed and without case against the active page's type, so " datafileselection " also
// matches.
const QString DataFilePageType = QStringLiteral("DatafileSelection");

// "description|masks|description|masks" as the file dialog takes it.
QString DialogFilter(const QString &filter)
{
    // Pairs of parts become dialog entries: "Mail|*.a;*.b" gives "Mail (*.a *.b)", and entries are
    // joined by ";;". A trailing unpaired part is dropped, and an empty filter gives an empty
    // string.
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2)
        entries << parts[index] + QStringLiteral(" (") + QString(parts[index + 1]).replace(u';', u' ') +
                       QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

} // namespace

TOLDataFiles *TOLBackupManager::DataFileCategory() const
{
    // Null without a profile, without a category 0, or when category 0 is not a TOLDataFiles;
    // every caller checks for null.
    if (!Profile() || Profile()->CategoryCount() <= DataFileCategoryIndex)
        return nullptr;
    return dynamic_cast<TOLDataFiles *>(Profile()->GetCategory(DataFileCategoryIndex));
}

void TOLBackupManager::BindEvents()
{
    TBackupManager::BindEvents();
    // The flag keeps repeated calls from connecting the button twice, which would add files twice
    // per click. While the pages don't exist yet, the flag stays false so a later call can still
    // bind.
    if (m_addButtonBound || !MainForm() || !MainForm()->BackupPages)
        return;
    m_addButtonBound = true;
    QAbstractButton *add = Pages().saveAddDatafileBt;
    // Routed through the virtual PageControlClick so the add button and the base class's controls
    // take one path.
    connect(add, &QAbstractButton::clicked, this, [this, add] { PageControlClick(add); });
}

void TOLBackupManager::PageControlClick(QObject *sender)
{
    if (sender == Pages().saveAddDatafileBt)
        AddDataFiles();
    else
        TBackupManager::PageControlClick(sender);
}

void TOLBackupManager::AddDataFiles()
{
    TOLDataFiles *category = DataFileCategory();
    if (!category)
        return;
    // ExistingFiles lets the user pick several files, but only files that already exist.
    QFileDialog dialog(Wizard(), QString(), QString(), DialogFilter(GlobalString(DataFileFilterText)));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::ReadOnly);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString &file : dialog.selectedFiles())
        category->AddDataFile(platform::WindowsPath(file));
    TOLDatafilesListViewFrame &list = *Pages().saveOLDatafilesListViewFrame;
    // Rebuilding the list drops every earlier tick, so CheckAll then ticks every item, not only
    // the new ones.
    list.ShowDataFiles(category->DataFiles(), false);
    list.CheckAll();
}

bool TOLBackupManager::IsCategorySelected(int index) const
{
    // The data files have their own page instead of a check box on the category page.
    if (index == DataFileCategoryIndex) {
        const TOLDataFiles *category = DataFileCategory();
        // Category 0 counts as selected only if the category exists, has files and at least one
        // list item is ticked.
        return category && category->HasFiles() && Pages().saveOLDatafilesListViewFrame->AnyChecked();
    }
    return TBackupManager::IsCategorySelected(index);
}

void TOLBackupManager::PreparePages()
{
    TBackupManager::PreparePages();
    TOLDatafilesListViewFrame &list = *Pages().saveOLDatafilesListViewFrame;
    // Switching the check boxes on draws them unticked, so it comes first.
    list.SetCheckboxes(true);
    list.SetShowDirectoryColumn(true);
    // Without a category the list is emptied rather than left with earlier items.
    if (const TOLDataFiles *category = DataFileCategory()) {
        list.ShowDataFiles(category->DataFiles(), false);
        list.CheckAll();
    } else {
        list.ClearItems();
    }
    // When the target application is of another type, the captions fall back to ovUnknown.
    const auto *outlook = dynamic_cast<const TOutlookApplication *>(TargetApplication());
    Pages().saveDataSelectionFrame1->SetVersionCaptions(Owner().WindowsVersion(),
                                                        outlook ? outlook->OfficeVersion() : ovUnknown);
}

void TOLBackupManager::PrepareRun()
{
    TOLDataFiles *category = DataFileCategory();
    if (!category)
        return;
    // When category 0 is not selected, the category gets an empty list instead of the list's stale
    // ticks.
    m_dataFileSelection =
        IsCategorySelected(DataFileCategoryIndex) ? Pages().saveOLDatafilesListViewFrame->CheckedFileLists() : QStringList();
    // The category receives the member's address, so the list must stay in this object while the
    // run reads it.
    category->SetSelection(&m_dataFileSelection);
}

bool TOLBackupManager::IsDataFilePage() const
{
    const TZqWizardPage *page = Wizard()->ActivePage();
    return page && page->PageType().trimmed().compare(DataFilePageType, Qt::CaseInsensitive) == 0;
}

bool TOLBackupManager::ApplyParameterFileToPage()
{
    return IsDataFilePage() ? ApplyParameterFileToDataFilePage() : TBackupManager::ApplyParameterFileToPage();
}

bool TOLBackupManager::ApplyQuickBackupToPage(quint8 kind)
{
    if (!IsDataFilePage())
        return TBackupManager::ApplyQuickBackupToPage(kind);
    // qbSaved replays the parameter file's choice; every other kind ticks all data files.
    if (kind == qbSaved)
        return ApplyParameterFileToDataFilePage();
    Pages().saveOLDatafilesListViewFrame->CheckAll();
    return true;
}

bool TOLBackupManager::ApplyParameterFileToDataFilePage()
{
    TOLDatafilesListViewFrame &list = *Pages().saveOLDatafilesListViewFrame;
    // Unticking first means the early return below also leaves nothing ticked.
    list.UncheckAll();
    TOLDataFiles *category = DataFileCategory();
    // -1 without a category, or when the parameter file has no item list for its category ID.
    const int selection = category ? ParameterFile()->IndexOfCategoryItems(category->CategoryID()) : -1;
    // A profile without data files, or a file without a choice of them, leaves
    // the choice to the category page.
    if (selection < 0)
        return true;
    // Joined with CRLF, one file per line, as CheckByFileList splits it.
    const QString listed = ParameterFile()->FileSelections()[std::size_t(selection)].Items.join(QStringLiteral("\r\n"));
    QStringList missing = list.CheckByFileList(listed);
    bool added = false;
    for (const QString &file : missing) {
        // Only listed files that exist on disk join the category; the others stay missing.
        if (FileExistsQuiet(file)) {
            category->AddDataFile(file);
            added = true;
        }
    }
    if (added) {
        list.ShowDataFiles(category->DataFiles(), false);
        // ShowDataFiles cleared every tick, so matching runs again. For example, with A and B
        // listed, only A shown and B on disk, B is added and the second pass leaves nothing
        // missing.
        missing = list.CheckByFileList(listed);
    }
    if (missing.isEmpty())
        return true;
    // The wizard is shown so the error has a window, the silent-failure status is recorded for
    // automatic runs, and false stops applying the file.
    Wizard()->show();
    SetSilentFailure(TAutomaticRunStatus::DataFilesMissing);
    ShowErrorMessageFmt(DataFilesMissing, {MissingFilesList(missing)});
    return false;
}

void TOLBackupManager::AutomaticBackupSucceeded()
{
    const auto *product = dynamic_cast<const TOLBackupAppManager *>(&Owner());
    // Only for the add-in's own parameter file, compared as exact strings, and only when the owner
    // is a TOLBackupAppManager.
    if (!product || !ParameterFile() || ParameterFile()->FilePath() != product->AddInParameterFile())
        return;
    // Under the current user, startCounter is reset to 0 and lastBackup is set to the current
    // time.
    RegWriteInteger(HKEY_CURRENT_USER, product->AddInValuesKey(), QStringLiteral("startCounter"), 0);
    RegWriteDateTime(HKEY_CURRENT_USER, product->AddInValuesKey(), QStringLiteral("lastBackup"), platform::Now());
}
