/*
 * Supplies the Outlook backup reader for the viewer and shows the backup's Outlook data files in
 * the viewer page's list. Comment editing is also refused for backups whose reader reports the old
 * format.
 */
#include "app/viewer/KelViewerManager.h"

#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/viewer/ViewerPanel.h"
#include "backup/AppProfile.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OLDataFiles.h"

void TKelViewerManager::CreateBackupFileReader()
{
    // The reader is set to null before the new one is made.
    SetReader(nullptr);
    SetReader(std::make_unique<TOLBackupFileReader>());
}

void TKelViewerManager::ShowDataFiles()
{
    TViewerPanel *page = Page();
    if (!page || !Reader() || !Reader()->Profile())
        return;
    TOLDatafilesListViewFrame &list = *page->viewerOLDatafilesListViewFrame;
    list.SetCheckboxes(false);
    list.SetShowDirectoryColumn(false);
    // Category 0 must be a TOLDataFiles. Otherwise, or when it has no files, the list is emptied
    // instead.
    const auto *dataFiles = dynamic_cast<const TOLDataFiles *>(Reader()->Profile()->GetCategory(0));
    if (!dataFiles || !dataFiles->HasFiles())
        list.ClearItems();
    else
        list.ShowDataFiles(dataFiles->DataFiles(), false);
}

bool TKelViewerManager::CanChangeComment() const
{
    const auto *reader = dynamic_cast<const TOLBackupFileReader *>(Reader());
    // A reader of any other type follows the base rule alone.
    return TViewerManager::CanChangeComment() && !(reader && reader->IsOldFormat());
}
