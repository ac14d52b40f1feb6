/*
 * Builds the restore wizard's four pages in code. Each control sits at fixed pixel coordinates and
 * carries the object name by which the restore manager later finds it. The `Pages` table gives
 * each page its name, wizard index, page type and help anchor, which `MakePage` applies. A builder
 * per page then adds that page's controls, with texts and accessible names taken from the global
 * string table by number. The wizard is returned hidden, so the caller decides when it covers the
 * main menu.
 */
#include "app/restore/RestoreWizardPages.h"

#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/restore/ODRMUnit.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int WizardWidth = MainWindowWizardWidth;
constexpr int PageLeft = 16;
// Every page keeps a margin of `PageLeft` on both sides, so full-width controls start at 16 and
// end 16 pixels before the wizard's right edge.
constexpr int PageWidth = WizardWidth - 2 * PageLeft;
// Where the values of the complete page's caption/value rows begin.
constexpr int ValueLeft = 140;
// Complete-page captions run from 6 up to `ValueLeft`, so each caption is 140 - 6 = 134 pixels
// wide and its value starts right after it.
constexpr int CaptionLeft = 6;

// One wizard page's settings: its object name, its index among the wizard's pages, the page type
// handed to the wizard and its help anchor.
struct TPageSetup
{
    const char *Name;
    int WizardIndex;
    const char *PageType;
    const char *HelpURL;
};

// `CreateRestoreWizard` uses entries 0 to 3 in order, so the array position and `WizardIndex`
// agree; the first page has an empty page type.
constexpr TPageSetup Pages[] = {
    {"loadBackupSelectionPage", 0, "", "Restore.html#BackupSelection"},
    {"loadDatafileSelectionPage", 1, "DatafileSelection", "Restore.html#DatafileSelection"},
    {"loadDataSelectionPage", 2, "DataSelection", "Restore.html#DataSelection"},
    {"loadCompletePage", 3, "CompletePage", "Restore.html#DoRestore"},
};

QString Text(int id)
{
    return GlobalString(id);
}

// The parent takes ownership under Qt's parent-child rule, and the object name is what
// `TRestoreManager::Find` looks up with `findChild`, so a renamed control is no longer found.
template <class Widget>
Widget *Make(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = Make<QLabel>(parent, name);
    label->setGeometry(geometry);
    return label;
}

// The page shows no subtitle and no page counter and does not count toward the page count; only
// its index places it among the wizard's pages.
TZqWizardPage *MakePage(TZqKelWizard *wizard, const TPageSetup &setup)
{
    auto *page = Make<TZqWizardPage>(wizard, setup.Name);
    page->SetPageType(QLatin1String(setup.PageType));
    page->SetHelpURL(QLatin1String(setup.HelpURL));
    page->SetSubTitle(QString());
    page->SetShowPageCounter(false);
    page->SetEnableForPageCount(false);
    page->SetWizardIndex(setup.WizardIndex);
    return page;
}

void BuildBackupSelectionPage(TZqWizardPage *page)
{
    MakeLabel(page, "loadBackupSelectionInfoLb", {PageLeft + 8, 16, PageWidth - 16, 20});

    // The folder, file and profile boxes are stacked 64 pixels apart (76, 140, 204) at the same
    // left edge and width.
    auto *folder = Make<TZqLabeledFolderSelectionComboBox>(page, "loadPathEdit");
    folder->setGeometry(PageLeft + 8, 76, 520, 24);
    folder->setAccessibleName(Text(1104));

    auto *file = Make<TZqLabeledComboBox>(page, "loadBackupFileCB");
    file->setGeometry(PageLeft + 8, 140, 520, 24);
    file->setAccessibleName(Text(1105));

    auto *profile = Make<TZqLabeledComboBox>(page, "loadTargetProfileCB");
    profile->setGeometry(PageLeft + 8, 204, 520, 24);
    profile->setAccessibleName(Text(1106));
}

void BuildDatafileSelectionPage(TZqWizardPage *page)
{
    auto *info = MakeLabel(page, "loadDatafileSelectionInfoLb", {PageLeft, 6, PageWidth, 36});
    info->setTextFormat(Qt::RichText);
    info->setWordWrap(true);

    auto *table = Make<TODRM>(page, "loadODRM");
    table->setGeometry(PageLeft, 46, PageWidth, 222);

    // The caption's column is wide enough for its text in every language.
    auto *quickCaption = MakeLabel(page, "loadQuickSelectCapLb", {PageLeft, 278, 110, 24});

    // Placed 8 pixels right of the caption; `QRect::right()` is left + width - 1, so with the
    // caption at 16..125 the box starts at 133.
    auto *quickAction = Make<QComboBox>(page, "loadODRMQuickActionCB");
    quickAction->setGeometry(quickCaption->geometry().right() + 8, 278, 220, 24);
    quickAction->addItems({Text(22400), Text(22402), Text(22401), Text(22404)});
    // No item is selected at first, so the box shows empty until the user chooses a quick action.
    quickAction->setCurrentIndex(-1);
    quickAction->setAccessibleName(Text(1182));

    auto *original = Make<QPushButton>(page, "loadODRMQuickOriginalBt");
    original->setText(Text(22455));
    // At 277 and 26 pixels high, the button reaches one pixel above and below the 24-pixel box,
    // centred on the same row.
    original->setGeometry(quickAction->geometry().right() + 8, 277, 140, 26);

    auto *removeOthers = Make<QCheckBox>(page, "loadRemoveExistingPSTsCB");
    removeOthers->setText(Text(22456));
    removeOthers->setGeometry(PageLeft, 310, PageWidth, 22);
}

void BuildDataSelectionPage(TZqWizardPage *page)
{
    auto *frame = Make<TOLDataSelection1Frame>(page, "loadDataSelectionFrame1");
    frame->setGeometry(PageLeft, 10, PageWidth, 324);
}

void BuildCompletePage(TZqWizardPage *page)
{
    // Each row pairs a caption from 6 to 140 with a value from 140 to 16 pixels before the
    // wizard's right edge; the rows sit at 10, 30 and 286.
    MakeLabel(page, "loadCompletePageFolderCap", {CaptionLeft, 10, ValueLeft - CaptionLeft, 18});
    MakeLabel(page, "loadFolderLabel", {ValueLeft, 10, WizardWidth - ValueLeft - PageLeft, 18});
    MakeLabel(page, "loadCompletePageFilenameCap", {CaptionLeft, 30, ValueLeft - CaptionLeft, 18});
    MakeLabel(page, "loadFilenameLabel", {ValueLeft, 30, WizardWidth - ValueLeft - PageLeft, 18});

    auto *statusLabels = Make<TOLStatusLabelFrame>(page, "loadStatusLabelFrame");
    statusLabels->setGeometry(PageLeft, 56, PageWidth, 220);

    MakeLabel(page, "loadCompletePageStatusCap", {CaptionLeft, 286, ValueLeft - CaptionLeft, 18});
    MakeLabel(page, "loadZipStatusLb", {ValueLeft, 286, WizardWidth - ValueLeft - PageLeft, 18});

    auto *progress = Make<QProgressBar>(page, "loadProgressBar");
    progress->setGeometry(PageLeft, 310, PageWidth, 20);
    // The bar counts percent: 0 to 100, starting empty.
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setAccessibleName(Text(1095));
}

} // namespace

// The pages are built in the order of `Pages`; the caller moves the wizard over the main menu and
// shows it when a restore starts.
TZqKelWizard *CreateRestoreWizard(QWidget *parent)
{
    auto *wizard = Make<TZqKelWizard>(parent, "RestoreWizard");
    SetUpMainWindowWizard(*wizard);

    BuildBackupSelectionPage(MakePage(wizard, Pages[0]));
    BuildDatafileSelectionPage(MakePage(wizard, Pages[1]));
    BuildDataSelectionPage(MakePage(wizard, Pages[2]));
    BuildCompletePage(MakePage(wizard, Pages[3]));
    wizard->hide();
    return wizard;
}
