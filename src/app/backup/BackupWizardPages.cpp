/*
 * Builds the seven pages of the backup wizard as TZqWizardPage children of the given TZqKelWizard.
 * It places every control at fixed pixel coordinates and keeps pointers to them in public fields.
 * The constructor runs one builder per page, in wizard index order 0 to 6. The builders set no
 * visible text, so ApplyTexts must run afterwards to fill titles, captions and accessible names
 * from the string table. Helpers in the anonymous namespace give each widget its parent, object
 * name and geometry, so Qt's parent chain owns every control; only the method page is left out of
 * the page counter and shows Cancel alone.
 */
#include "app/backup/BackupWizardPages.h"

#include "app/backup/OLDataSelection1FrameUnit.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/controls/ItemTableWidget.h"
#include "app/controls/Kel4Button.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/WordWrapCheckBox.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLineLabel.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

constexpr int WizardWidth = MainWindowWizardWidth;
constexpr int Margin = 16;
// Width left between the two side margins: for a wizard W pixels wide it is W - 32.
constexpr int ContentWidth = WizardWidth - 2 * Margin;
constexpr int LabelColumn = 150; // where the complete page's values start

// Creates the widget under parent, so the parent deletes it; the name is read as Latin-1 and the
// geometry is in the parent's coordinates.
template <class Widget>
Widget *Make(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// counted both shows the page counter and lets the page take part in the count; index fixes the
// page's position in the wizard, and the wizard becomes the page's parent.
TZqWizardPage *MakePage(TZqKelWizard &wizard, const char *name, int index, const char *pageType,
                        const char *helpUrl, bool counted)
{
    auto *page = new TZqWizardPage(&wizard);
    page->setObjectName(QString::fromLatin1(name));
    page->SetPageType(QString::fromLatin1(pageType));
    page->SetHelpURL(QString::fromLatin1(helpUrl));
    page->SetShowPageCounter(counted);
    page->SetEnableForPageCount(counted);
    page->SetWizardIndex(index);
    return page;
}

// Rich text only on request; otherwise markup in the string shows as written. The text wraps and
// sticks to the top-left corner, so a short string leaves space below instead of being centred.
QLabel *MakeText(QWidget *parent, const char *name, const QRect &geometry, bool richText = false)
{
    auto *label = Make<QLabel>(parent, name, geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    return label;
}

// Starts from the label's own font, so only the weight changes and family and size stay as
// inherited.
TZqLineLabel *MakeHeadline(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = Make<TZqLineLabel>(parent, name, geometry);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A large button of the method page: the program's artwork, white bold caption.
TZqImageButton *MakeMethodButton(QWidget *parent, const char *name, const QPoint &position)
{
    auto *button = new TZqImageButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetImageNormal(LoadSkinPicture(QString::fromLatin1(SkinNames::MethodButtonNormal)));
    button->SetImageOver(LoadSkinPicture(QString::fromLatin1(SkinNames::MethodButtonOver)));
    button->SetImageDisabled(LoadSkinPicture(QString::fromLatin1(SkinNames::MethodButtonDisabled)));
    // Every method button is 270 by 34, so only the position differs between them.
    button->setGeometry(QRect(position, QSize(270, 34)));
    button->SetTabStop(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(colours);
    return button;
}

// Builds a TKel4Button but hands it back through its TZqImageButton type; only the position is set
// here, not the size.
TZqImageButton *MakeSmallButton(QWidget *parent, const char *name, const QPoint &position)
{
    auto *button = new TKel4Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->move(position);
    button->SetTabStop(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Edits on these pages carry their caption above the field.
TLabeledEdit *MakeEdit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *edit = Make<TLabeledEdit>(parent, name, geometry);
    edit->SetLabelPosition(TLabelPosition::lpAbove);
    return edit;
}


// The text of the given string decorated with gsdColon; used for field captions on the profile,
// PFCE and complete pages.
QString Captioned(int id)
{
    return GlobalStringDecorated(gsdColon, id);
}

} // namespace

// The builders run in the order of the wizard indexes they assign; m_wizard is kept so ApplyTexts
// can set the button captions later.
TBackupWizardPages::TBackupWizardPages(TZqKelWizard &wizard) : m_wizard(wizard)
{
    BuildMethodPage(wizard);
    BuildParamInfoPage(wizard);
    BuildProfilePage(wizard);
    BuildDatafilePage(wizard);
    BuildCategoryPage(wizard);
    BuildPFCEPage(wizard);
    BuildCompletePage(wizard);
}

void TBackupWizardPages::BuildMethodPage(TZqKelWizard &wizard)
{
    // Index 0 and uncounted, so the page counter covers only the pages after this one; the wizard
    // shows only Cancel here.
    saveBackupMethodePage = MakePage(wizard, "saveBackupMethodePage", 0, "BackupMethodeSelection",
                                     "Backup.html#BackupMethode", false);
    saveBackupMethodePage->SetVisibleButtons(wbtCancel);
    QWidget *page = saveBackupMethodePage;

    // Each column is a container of its own, so the keyboard reads down the
    // manual backup before it crosses to the quick backups.
    constexpr int Right = 340;
    constexpr int ColumnTop = 12;
    // Right = 340 makes the manual column 340 - 16 - 12 = 312 pixels wide, ending at x 328, 12
    // pixels before the quick column. Its 146 pixel height holds the check box that ends at 104 +
    // 40 = 144.
    QWidget *manual = Make<QWidget>(page, "manualBackupColumn", {Margin, ColumnTop, Right - Margin - 12, 146});
    manualBackupHeadlineLb = MakeHeadline(manual, "manualBackupHeadlineLb", {0, 0, 290, 20});
    manualBackupInfoLb = MakeText(manual, "manualBackupInfoLb", {0, 26, 290, 36}, true);
    saveStartManualBackupBt = MakeMethodButton(manual, "saveStartManualBackupBt", {0, 66});
    // Its sentence takes two lines in the left column, so it ends before the quick backups begin.
    saveAllwaysDoManualBackupCB = new TWordWrapCheckBox(QString(), manual);
    saveAllwaysDoManualBackupCB->setObjectName(QStringLiteral("saveAllwaysDoManualBackupCB"));
    // Width follows the column (312 pixels), and the 40 pixel height leaves room for two wrapped
    // lines.
    saveAllwaysDoManualBackupCB->setGeometry(0, 104, manual->width(), 40);

    // 290 wide from x 340. Its three 34 pixel buttons sit 40 pixels apart (26, 66, 106) with 6
    // pixels between them, and the check box ending at 146 + 22 = 168 still fits the 170 pixel
    // height.
    QWidget *quick = Make<QWidget>(page, "quickBackupColumn", {Right, ColumnTop, 290, 170});
    quickBackupHeadlineLb = MakeHeadline(quick, "quickBackupHeadlineLb", {0, 0, 290, 20});
    saveStartCompleteBackupBt = MakeMethodButton(quick, "saveStartCompleteBackupBt", {0, 26});
    saveStartTargetAppOnlyBackupBt = MakeMethodButton(quick, "saveStartTargetAppOnlyBackupBt", {0, 66});
    saveStartMailsOnlyBackupBt = MakeMethodButton(quick, "saveStartMailsOnlyBackupBt", {0, 106});
    saveQuickBackupManualFoderSelectionCB =
        Make<QCheckBox>(quick, "saveQuickBackupManualFoderSelectionCB", {0, 146, 290, 22});

    // At y 192 the list headline starts below both columns, the quick column ending at 12 + 170 =
    // 182.
    myQuickBackupsListHeadlineLb = MakeHeadline(page, "myQuickBackupsListHeadlineLb", {Margin, 192, ContentWidth, 20});
    // 490 wide from x 16, so the list ends at x 506 and the small buttons at x 526 stand 20 pixels
    // to its right. They take one 34 pixel row each (218, 252, 286) within the list's 114 pixel
    // height.
    saveQuickBackupsListView = Make<TItemTableWidget>(page, "saveQuickBackupsListView", {Margin, 218, 490, 114});
    saveQuickBackupsListView->setColumnCount(2);
    saveQuickBackupsListView->setHeaderHidden(true);
    // No header and no root decoration make the tree read as a flat two-column list; the first
    // column is fixed at 200 pixels.
    saveQuickBackupsListView->setRootIsDecorated(false);
    saveQuickBackupsListView->setColumnWidth(0, 200);
    saveCreateQuickBackupBt = MakeSmallButton(page, "saveCreateQuickBackupBt", {526, 218});
    saveRunQuickBackupBt = MakeSmallButton(page, "saveRunQuickBackupBt", {526, 252});
    saveDeleteQuickBackupBt = MakeSmallButton(page, "saveDeleteQuickBackupBt", {526, 286});
}

void TBackupWizardPages::BuildParamInfoPage(TZqKelWizard &wizard)
{
    // Index 1; its help link is the only one that does not point into Backup.html.
    saveParamInfoPage = MakePage(wizard, "saveParamInfoPage", 1, "ParamfileInfo", "AutoBackup.html", true);
    ParamInfoHtmlLb = MakeText(saveParamInfoPage, "ParamInfoHtmlLb", {Margin, 16, ContentWidth, 220}, true);
    // The check box sits at y 306, below the rich text label that ends at 16 + 220 = 236.
    saveShowParamfileInfoPageCB =
        Make<QCheckBox>(saveParamInfoPage, "saveShowParamfileInfoPageCB", {Margin, 306, ContentWidth, 22});
}

void TBackupWizardPages::BuildProfilePage(TZqKelWizard &wizard)
{
    saveProfileSelectionPage = MakePage(wizard, "saveProfileSelectionPage", 2, "ProfileSelection",
                                        "Backup.html#ProfileSelection", true);
    QWidget *page = saveProfileSelectionPage;
    saveProfileSelectionInfoLb = MakeText(page, "saveProfileSelectionInfoLb", {Margin, 16, ContentWidth, 80}, true);
    saveSourceProfileCB = Make<TZqLabeledComboBox>(page, "saveSourceProfileCB", {Margin, 130, 300, 24});
    saveSourceProfileCB->SetLabelPosition(TLabelPosition::lpAbove);
    saveOnlyOneProfileSkipLb = MakeText(page, "saveOnlyOneProfileSkipLb", {Margin, 170, ContentWidth, 22});
    // The label starts hidden; building leaves it so.
    saveOnlyOneProfileSkipLb->hide();
}

void TBackupWizardPages::BuildDatafilePage(TZqKelWizard &wizard)
{
    saveDatafileSelectionPage = MakePage(wizard, "saveDatafileSelectionPage", 3, "DatafileSelection",
                                         "Backup.html#DatafileSelection", true);
    QWidget *page = saveDatafileSelectionPage;
    saveDatafielSelectionInfoLb = MakeText(page, "saveDatafielSelectionInfoLb", {Margin, 10, ContentWidth, 36}, true);
    // The data file list fills the content width from y 50 to 240; the add button follows at y
    // 250.
    saveOLDatafilesListViewFrame =
        Make<TOLDatafilesListViewFrame>(page, "saveOLDatafilesListViewFrame", {Margin, 50, ContentWidth, 190});
    saveAddDatafileBt = MakeSmallButton(page, "saveAddDatafileBt", {Margin, 250});
    // The three info labels start at x 124, right of the add button, and stack 22 pixels apart
    // (250, 272, 294); 492 pixels wide, they end at x 616.
    constexpr int InfoLeft = 124;
    saveDatafielPSTInfoLb = MakeText(page, "saveDatafielPSTInfoLb", {InfoLeft, 250, 492, 20}, true);
    saveDatafielOSTInfoLb = MakeText(page, "saveDatafielOSTInfoLb", {InfoLeft, 272, 492, 20}, true);
    saveDatafielBCMInfoLb = MakeText(page, "saveDatafielBCMInfoLb", {InfoLeft, 294, 492, 20}, true);
}

void TBackupWizardPages::BuildCategoryPage(TZqKelWizard &wizard)
{
    saveDataSelectionPage = MakePage(wizard, "saveDataSelectionPage", 4, "CategorySelection",
                                     "Backup.html#DataSelection", true);
    // The category frame does not use Margin and spans the wizard with 8 pixels on each side, from
    // y 4 to 340.
    saveDataSelectionFrame1 =
        Make<TOLDataSelection1Frame>(saveDataSelectionPage, "saveDataSelectionFrame1", {8, 4, WizardWidth - 16, 336});
}

void TBackupWizardPages::BuildPFCEPage(TZqKelWizard &wizard)
{
    savePFCEPage = MakePage(wizard, "savePFCEPage", 5, "PFCEPage", "Backup.html#PFCEPage", true);
    QWidget *page = savePFCEPage;
    // Left fields run from x 16 to 306, leaving 16 pixels before the right fields at 322, which
    // are 294 wide and end at 616.
    constexpr int RightColumn = 322;
    savePFCEHeadline1Lb = MakeHeadline(page, "savePFCEHeadline1Lb", {Margin, 8, ContentWidth, 20});
    savePFCEInfo1Lb = MakeText(page, "savePFCEInfo1Lb", {Margin, 30, ContentWidth, 50});
    savePathEdit = Make<TZqLabeledFolderSelectionComboBox>(page, "savePathEdit", {Margin, 100, 566, 24});
    savePathEdit->SetLabelPosition(TLabelPosition::lpAbove);
    savePathEdit->SetButtonSpacing(4);
    saveFilenameEdit = MakeEdit(page, "saveFilenameEdit", {Margin, 146, 290, 24});
    saveCommentEdit = MakeEdit(page, "saveCommentEdit", {RightColumn, 146, 294, 24});

    savePFCEHeadline2Lb = MakeHeadline(page, "savePFCEHeadline2Lb", {Margin, 182, ContentWidth, 20});
    saveEncryptCB = Make<QCheckBox>(page, "saveEncryptCB", {Margin, 206, ContentWidth, 22});
    saveEncrypLb1 = MakeText(page, "saveEncrypLb1", {Margin, 230, ContentWidth, 34});
    // Bolds the first encryption text, keeping the rest of its font.
    QFont bold = saveEncrypLb1->font();
    bold.setBold(true);
    saveEncrypLb1->setFont(bold);
    savePasswordEdit = MakeEdit(page, "savePasswordEdit", {Margin, 288, 290, 24});
    saveVerifyPasswordEdit = MakeEdit(page, "saveVerifyPasswordEdit", {RightColumn, 288, 294, 24});
    // Both password fields show masked characters.
    for (TLabeledEdit *password : {savePasswordEdit, saveVerifyPasswordEdit})
        password->setEchoMode(QLineEdit::Password);
}

void TBackupWizardPages::BuildCompletePage(TZqKelWizard &wizard)
{
    saveCompletePage = MakePage(wizard, "saveCompletePage", 6, "CompletePage", "Backup.html#DoBackup", true);
    QWidget *page = saveCompletePage;
    // Values run from LabelColumn to Margin before the right edge, W - 166 pixels for a wizard W
    // wide. The captions beside them are 150 - 16 = 134 wide, so each caption ends where its value
    // starts.
    constexpr int ValueWidth = WizardWidth - LabelColumn - Margin;
    saveCompletePageFolderCap = Make<QLabel>(page, "saveCompletePageFolderCap", {Margin, 12, LabelColumn - Margin, 20});
    saveFolderLabel = Make<QLabel>(page, "saveFolderLabel", {LabelColumn, 12, ValueWidth, 20});
    saveCompletePageFilenameCap =
        Make<QLabel>(page, "saveCompletePageFilenameCap", {Margin, 34, LabelColumn - Margin, 20});
    saveFilenameLabel = Make<QLabel>(page, "saveFilenameLabel", {LabelColumn, 34, ValueWidth, 20});
    // Only the folder and file name values are bold; the captions and the zip status keep the
    // plain font.
    for (QLabel *value : {saveFolderLabel, saveFilenameLabel}) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
    }
    // The status frame fills y 62 to 266, between the file rows and the status row at 274.
    saveStatusLabelFrame = Make<TOLStatusLabelFrame>(page, "saveStatusLabelFrame", {Margin, 62, ContentWidth, 204});
    saveCompletePageStatusCap =
        Make<QLabel>(page, "saveCompletePageStatusCap", {Margin, 274, LabelColumn - Margin, 20});
    saveZipStatusLb = Make<QLabel>(page, "saveZipStatusLb", {LabelColumn, 274, ValueWidth, 20});
    saveProgressBar = Make<QProgressBar>(page, "saveProgressBar", {Margin, 302, ContentWidth, 20});
    // A percent scale that starts empty.
    saveProgressBar->setRange(0, 100);
    saveProgressBar->setValue(0);
}

// Sets the wizard's button captions, then each page's title and subtitle, then the controls page
// by page; it must run after construction, since the builders set no visible text.
void TBackupWizardPages::ApplyTexts(const QString &targetAppName)
{
    m_wizard.SetButtonBackCaption(GlobalString(1067));
    m_wizard.SetButtonCancelCaption(GlobalString(1066));
    m_wizard.SetButtonNextCaption(GlobalString(1065));
    m_wizard.SetButtonFinishCaption(GlobalString(1085));
    m_wizard.SetButtonHelpCaption(GlobalString(1157));

    // Each page paired with its subtitle string; the loop below applies them.
    const std::pair<TZqWizardPage *, int> pages[] = {
        {saveBackupMethodePage, 10758}, {saveParamInfoPage, 10755}, {saveProfileSelectionPage, 10757},
        {saveDatafileSelectionPage, 22450}, {saveDataSelectionPage, 10752}, {savePFCEPage, 10753},
        {saveCompletePage, 10754},
    };
    for (const auto &[page, subTitle] : pages) {
        // The param info page takes a title string of its own; every other page shares one title
        // string.
        page->SetTitle(GlobalString(page == saveParamInfoPage ? 10751 : 10750));
        page->SetSubTitle(GlobalString(subTitle));
    }

    manualBackupHeadlineLb->setText(GlobalString(10777));
    manualBackupInfoLb->setText(GlobalString(10778));
    saveStartManualBackupBt->setText(GlobalString(10779));
    saveAllwaysDoManualBackupCB->setText(GlobalString(10780));
    quickBackupHeadlineLb->setText(GlobalString(10781));
    saveStartCompleteBackupBt->setText(GlobalString(10782));
    // The only caption that takes targetAppName, inserted through GlobalStringFmt.
    saveStartTargetAppOnlyBackupBt->setText(GlobalStringFmt(10783, {targetAppName}));
    saveStartMailsOnlyBackupBt->setText(GlobalString(22438));
    saveQuickBackupManualFoderSelectionCB->setText(GlobalString(10785));
    myQuickBackupsListHeadlineLb->setText(GlobalString(10786));
    // The list has no visible caption of its own, so it takes the headline's string as its
    // accessible name.
    saveQuickBackupsListView->setAccessibleName(GlobalString(10786));
    saveCreateQuickBackupBt->setText(GlobalString(22182));
    saveRunQuickBackupBt->setText(GlobalString(22183));
    saveDeleteQuickBackupBt->setText(GlobalString(22184));

    ParamInfoHtmlLb->setText(GlobalString(10770));
    saveShowParamfileInfoPageCB->setText(GlobalString(1086));

    saveProfileSelectionInfoLb->setText(GlobalString(22432));
    saveSourceProfileCB->SetCaption(Captioned(1175));
    saveOnlyOneProfileSkipLb->setText(GlobalString(22181));

    saveDatafielSelectionInfoLb->setText(GlobalString(22433));
    // The data file list inside the frame is named with the same string as this page's subtitle.
    saveOLDatafilesListViewFrame->DataFilesLV->setAccessibleName(GlobalString(22450));
    saveAddDatafileBt->setText(GlobalString(1176));
    saveDatafielPSTInfoLb->setText(GlobalString(22435));
    saveDatafielOSTInfoLb->setText(GlobalString(22436));
    saveDatafielBCMInfoLb->setText(GlobalString(22437));

    // The category frame sets its own captions.
    saveDataSelectionFrame1->ApplyTexts();

    savePFCEHeadline1Lb->setText(GlobalString(10772));
    savePFCEInfo1Lb->setText(GlobalString(10773));
    savePathEdit->SetCaption(Captioned(1089));
    saveFilenameEdit->SetCaption(Captioned(1090));
    saveCommentEdit->SetCaption(Captioned(1091));
    savePFCEHeadline2Lb->setText(GlobalString(1087));
    saveEncryptCB->setText(GlobalString(10774));
    saveEncrypLb1->setText(GlobalString(10775));
    savePasswordEdit->SetCaption(Captioned(1092));
    saveVerifyPasswordEdit->SetCaption(Captioned(1093));

    // The complete page reuses the PFCE page's folder and file name caption strings, so both pages
    // name these values alike.
    saveCompletePageFolderCap->setText(Captioned(1089));
    saveCompletePageFilenameCap->setText(Captioned(1090));
    saveCompletePageStatusCap->setText(Captioned(1095));
    saveStatusLabelFrame->ApplyTexts();
    // The progress bar is named with the status caption's string, without the gsdColon decoration.
    saveProgressBar->setAccessibleName(GlobalString(1095));
}
