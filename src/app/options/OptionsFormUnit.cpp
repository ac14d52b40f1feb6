/*
 * Builds the options dialog: a fixed-size window with a tab widget of nine pages and a row holding
 * a help button, OK and Cancel. Each Create...Tab method fills one page's vertical layout, and the
 * constructor runs them before connecting signals, because the connected widgets exist only
 * afterwards. Three check boxes each carry a spin box as a child, placed by hand inside the
 * longest run of blanks in the box's text when the dialog is shown and whenever one of those boxes
 * is resized. On showing, the dialog also widens to fit the tab row. The help button emits
 * HelpRequested with the current page's keyword.
 */
#include "app/options/OptionsFormUnit.h"

#include "app/controls/ShownTabPage.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/WordWrapCheckBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The dialog's size; FitAllTabs may widen it, but the height stays fixed.
constexpr int ClientWidth = 480;
constexpr int ClientHeight = 369;
constexpr int TabRowSlack = 8; // the tab widget's frame beside the row of tabs

// The help keyword of each page, in page order; the quick-backup page has none.
const std::array<const char *, 9> PageHelpKeywords = {"Files",   "Folders",     "Security", "AutoBackup", "Updates",
                                                      "Compression", "Messages", "AddOn",    ""};

// Returns the same pointer with its own type, so creating and naming a widget fit in one
// expression.
template <typename Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Labels wrap because the dialog's width is fixed; the proxy labels on the updates page turn
// wrapping off again.
QLabel *MakeLabel(QWidget *page, const char *name)
{
    auto *label = Named(new QLabel(page), name);
    label->setWordWrap(true);
    return label;
}

QCheckBox *MakeCheckBox(QWidget *page, const char *name)
{
    return Named(new TWordWrapCheckBox(QString(), page), name);
}

// A check box whose text keeps a run of blanks for a spin edit: one line.
QCheckBox *MakeSpinCheckBox(QWidget *page, const char *name)
{
    return Named(new QCheckBox(page), name);
}

// The spin box is a child of the check box, not part of any layout, so PlaceInBlankRun must
// position it. The box is made at least as tall as the spin box so it fits vertically.
QSpinBox *MakeSpinEdit(QCheckBox *box, const char *name, int minimum, int maximum)
{
    auto *spin = Named(new QSpinBox(box), name);
    spin->setRange(minimum, maximum);
    box->setMinimumHeight(spin->sizeHint().height());
    return spin;
}

// The tab caption stays empty here. The page gets its QVBoxLayout now, which PageLayout relies on.
QWidget *AddPage(QTabWidget *pages, const char *name)
{
    auto *page = Named(new QWidget(pages), name);
    pages->addTab(page, QString());
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    return page;
}

QVBoxLayout *PageLayout(QWidget *page)
{
    // The cast holds only for pages made by AddPage, whose layout is always a QVBoxLayout.
    return static_cast<QVBoxLayout *>(page->layout());
}

// A folder edit with its label above and its folder button on its right;
// both stand beside the edit, so the layout keeps room for them.
TZqLabeledFolderSelectionEdit *AddFolderEdit(QWidget *page, QVBoxLayout *layout, const char *name,
                                             const QString &dialogCaption, TDefaultDir defaultDir)
{
    auto *edit = Named(new TZqLabeledFolderSelectionEdit(page), name);
    edit->SetDlgCaption(dialogCaption);
    edit->SetDefaultDir(defaultDir);
    const int height = edit->sizeHint().height();
    edit->setFixedHeight(height);
    // Room above the edit for its label: the label's height plus the spacing between them.
    layout->addSpacing(edit->EditLabel()->height() + edit->LabelSpacing());
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    // Room on the right for the folder button: the edit's height plus two pixels plus the button
    // spacing.
    row->addSpacing(height + 2 + edit->ButtonSpacing());
    layout->addLayout(row);
    return edit;
}

// The spin edit sits on its check box, centred in the longest run of blanks
// of the box's text.
void PlaceInBlankRun(QCheckBox *box, QSpinBox *spin)
{
    // At least three blanks make a slot; shorter runs are ordinary spacing between words.
    static const QRegularExpression blankRun(QStringLiteral(" {3,}"));
    const QString text = box->text();
    QRegularExpressionMatch longest;
    for (QRegularExpressionMatchIterator runs = blankRun.globalMatch(text); runs.hasNext();) {
        const QRegularExpressionMatch run = runs.next();
        // Strictly longer, so of equally long runs the first wins.
        if (run.capturedLength() > longest.capturedLength())
            longest = run;
    }
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = text;
    // The style's contents rectangle tells where the text starts after the check indicator.
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QFontMetrics metrics(box->font());
    const QSize size = spin->sizeHint();
    // For example, with the contents starting at 20 px, the text before the run measuring 60 px, a
    // 40 px run and a 50 px spin box, x = 80 + (40 - 50) / 2 = 75, so the spin box overhangs the
    // run by 5 px on each side.
    const int runStart = contents.left() + metrics.horizontalAdvance(text.left(longest.capturedStart()));
    const int runWidth = metrics.horizontalAdvance(longest.captured());
    // Centred vertically in the box, which MakeSpinEdit made at least as tall as the spin box.
    spin->setGeometry(runStart + (runWidth - size.width()) / 2, (box->height() - size.height()) / 2, size.width(),
                      size.height());
}

} // namespace

TBackupAppOptionsForm::TBackupAppOptionsForm(QWidget *parent) : TReadingOrderDialog(parent)
{
    setObjectName(QStringLiteral("BackupAppOptionsForm"));
    setWindowTitle(GlobalString(1128));
    setFixedSize(ClientWidth, ClientHeight);

    PageControl = Named(new QTabWidget(this), "PageControl");
    // Without scroll buttons or eliding, every tab must fit in one row with its whole caption,
    // which FitAllTabs ensures by widening the dialog.
    PageControl->setUsesScrollButtons(false);
    PageControl->setAccessibleName(GlobalString(1128));
    PageControl->setElideMode(Qt::ElideNone);
    // The order of these calls is the tab order, which HelpImgClick maps to PageHelpKeywords by
    // index; reordering one without the other gives the wrong help keyword.
    CreateFilesTab();
    CreateFoldersTab();
    CreateSecurityTab();
    CreateAutoBackupTab();
    CreateUpdatesTab();
    CreateCompressionTab();
    CreateMessagesTab();
    CreateAddOnTab();
    CreateQuickBackupTab();
    EnableOnlyTheShownTabPage(*PageControl);

    HelpImg = Named(new QToolButton(this), "HelpImg");
    HelpImg->setIcon(QPixmap::fromImage(LoadSkinPicture(QString::fromLatin1(SkinNames::HelpIcon))));
    HelpImg->setAutoRaise(true);
    HelpImg->setCursor(Qt::PointingHandCursor);
    HelpImg->setAccessibleName(GlobalString(1157));
    HelpImg->setToolTip(GlobalString(1157));
    btOK = Named(new QPushButton(this), "btOK");
    btOK->setDefault(true);
    cancelBt = Named(new QPushButton(this), "cancelBt");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HelpImg);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(cancelBt);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpImg, &QToolButton::clicked, this, &TBackupAppOptionsForm::HelpImgClick);
    // These widgets are created by the Create...Tab calls above, so the connections must come
    // after them.
    connect(CompressionLevelTB, &QSlider::valueChanged, this, &TBackupAppOptionsForm::CompressionLevelTBChange);
    for (QCheckBox *box : {DoDeleteAgeCB, DoDeleteCountCB, DoUpdateSearchCB, UseProxySettingsCB})
        connect(box, &QCheckBox::toggled, this, &TBackupAppOptionsForm::SetEnableClick);
    // Only the boxes that carry a spin box are watched, so their resizing re-places the spin
    // boxes; UseProxySettingsCB has none.
    for (QCheckBox *box : {DoDeleteAgeCB, DoDeleteCountCB, DoUpdateSearchCB})
        box->installEventFilter(this);

    // Brings the level caption, the hint and the enabled states in line with the initial values
    // without waiting for a signal.
    CompressionLevelTBChange(CompressionLevelTB->value());
    SetEnableClick();
}

TBackupAppOptionsForm::~TBackupAppOptionsForm() = default;

void TBackupAppOptionsForm::CreateFilesTab()
{
    FilesTab = AddPage(PageControl, "FilesTab");
    filesLabel1 = MakeLabel(FilesTab, "filesLabel1");
    RegBackupFileExtBt = Named(new QPushButton(FilesTab), "RegBackupFileExtBt");
    RegParamFileExtBt = Named(new QPushButton(FilesTab), "RegParamFileExtBt");
    filesLabel2 = MakeLabel(FilesTab, "filesLabel2");
    OpenFileInViewerRB = Named(new QRadioButton(FilesTab), "OpenFileInViewerRB");
    OpenFileInRestoreRb = Named(new QRadioButton(FilesTab), "OpenFileInRestoreRb");

    QVBoxLayout *layout = PageLayout(FilesTab);
    layout->addWidget(filesLabel1);
    for (QPushButton *button : {RegBackupFileExtBt, RegParamFileExtBt}) {
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch();
        layout->addLayout(row);
    }
    layout->addSpacing(8);
    layout->addWidget(filesLabel2);
    layout->addWidget(OpenFileInViewerRB);
    layout->addWidget(OpenFileInRestoreRb);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateFoldersTab()
{
    FoldersTab = AddPage(PageControl, "FoldersTab");
    QVBoxLayout *layout = PageLayout(FoldersTab);
    foldersLabel1 = MakeLabel(FoldersTab, "foldersLabel1");
    layout->addWidget(foldersLabel1);
    TempDirEdit = AddFolderEdit(FoldersTab, layout, "TempDirEdit", GlobalString(10646), TDefaultDir::ddTemp);
    layout->addSpacing(8);
    foldersLabel2 = MakeLabel(FoldersTab, "foldersLabel2");
    layout->addWidget(foldersLabel2);
    DefaultBackupDirEdit =
        AddFolderEdit(FoldersTab, layout, "DefaultBackupDirEdit", GlobalString(1104), TDefaultDir::ddPersonal);
    DefaultRestoreDirEdit =
        AddFolderEdit(FoldersTab, layout, "DefaultRestoreDirEdit", GlobalString(1109), TDefaultDir::ddPersonal);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateSecurityTab()
{
    SecurityTab = AddPage(PageControl, "SecurityTab");
    securityLabel1 = MakeLabel(SecurityTab, "securityLabel1");
    DoCRCCheckCB = MakeCheckBox(SecurityTab, "DoCRCCheckCB");
    securityLabel2 = MakeLabel(SecurityTab, "securityLabel2");
    DoEncryptionCB = MakeCheckBox(SecurityTab, "DoEncryptionCB");

    QVBoxLayout *layout = PageLayout(SecurityTab);
    layout->addWidget(securityLabel1);
    layout->addWidget(DoCRCCheckCB);
    layout->addSpacing(8);
    layout->addWidget(securityLabel2);
    layout->addWidget(DoEncryptionCB);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateAutoBackupTab()
{
    AutoBackupTab = AddPage(PageControl, "AutoBackupTab");
    autoBackupLabel1 = MakeLabel(AutoBackupTab, "autoBackupLabel1");
    DoSilenteBackupCB = MakeCheckBox(AutoBackupTab, "DoSilenteBackupCB");
    autoBackupLabel2 = MakeLabel(AutoBackupTab, "autoBackupLabel2");
    DoDeleteAgeCB = MakeSpinCheckBox(AutoBackupTab, "DoDeleteAgeCB");
    DeleteAgeSE = MakeSpinEdit(DoDeleteAgeCB, "DeleteAgeSE", 1, 999);
    DoDeleteCountCB = MakeSpinCheckBox(AutoBackupTab, "DoDeleteCountCB");
    DeleteCountSE = MakeSpinEdit(DoDeleteCountCB, "DeleteCountSE", 1, 999);

    QVBoxLayout *layout = PageLayout(AutoBackupTab);
    layout->addWidget(autoBackupLabel1);
    layout->addWidget(DoSilenteBackupCB);
    layout->addSpacing(8);
    layout->addWidget(autoBackupLabel2);
    layout->addWidget(DoDeleteAgeCB);
    layout->addWidget(DoDeleteCountCB);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateUpdatesTab()
{
    UpdatesTab = AddPage(PageControl, "UpdatesTab");
    updatesLabel1 = MakeLabel(UpdatesTab, "updatesLabel1");
    DoUpdateSearchCB = MakeSpinCheckBox(UpdatesTab, "DoUpdateSearchCB");
    SearchIntervalSE = MakeSpinEdit(DoUpdateSearchCB, "SearchIntervalSE", 1, 259);
    updatesLabel2 = MakeLabel(UpdatesTab, "updatesLabel2");
    UseProxySettingsCB = MakeCheckBox(UpdatesTab, "UseProxySettingsCB");

    auto *proxy = new QGridLayout;
    const auto addField = [this, proxy](QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName,
                                        int row, int column) {
        label = MakeLabel(UpdatesTab, labelName);
        label->setWordWrap(false);
        edit = Named(new QLineEdit(UpdatesTab), editName);
        label->setBuddy(edit);
        proxy->addWidget(label, row, column);
        proxy->addWidget(edit, row, column + 1);
    };
    addField(proxyNameLb, "proxyNameLb", ProxyNameEdit, "ProxyNameEdit", 0, 0);
    addField(proxyPortLb, "proxyPortLb", proxyPortEdit, "proxyPortEdit", 0, 2);
    addField(proxyUsernameLb, "proxyUsernameLb", ProxyUsernameEdit, "ProxyUsernameEdit", 1, 0);
    addField(proxyPasswordLb, "proxyPasswordLb", ProxyPasswordEdit, "ProxyPasswordEdit", 1, 2);
    // Restricts the port to the 16-bit port range.
    proxyPortEdit->setValidator(new QIntValidator(0, 65535, proxyPortEdit));
    ProxyPasswordEdit->setEchoMode(QLineEdit::Password);
    // Only the edit columns stretch; the labels keep their natural width.
    proxy->setColumnStretch(1, 1);
    proxy->setColumnStretch(3, 1);

    QVBoxLayout *layout = PageLayout(UpdatesTab);
    layout->addWidget(updatesLabel1);
    layout->addWidget(DoUpdateSearchCB);
    layout->addSpacing(8);
    layout->addWidget(updatesLabel2);
    layout->addWidget(UseProxySettingsCB);
    layout->addLayout(proxy);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateCompressionTab()
{
    CompressionTab = AddPage(PageControl, "CompressionTab");
    compressionLevelLb = MakeLabel(CompressionTab, "compressionLevelLb");
    CompressionLevelTB = Named(new QSlider(Qt::Horizontal, CompressionTab), "CompressionLevelTB");
    // Three positions, one for each entry of the hint table in CompressionLevelTBChange.
    CompressionLevelTB->setRange(0, 2);
    CompressionLevelTB->setPageStep(1);
    CompressionLevelTB->setTickPosition(QSlider::TicksBelow);
    CompressionLevelTB->setTickInterval(1);
    CompressionLevelTB->setAccessibleName(GlobalString(10681));
    compressionLevelCapLb = MakeLabel(CompressionTab, "compressionLevelCapLb");
    compressionHintLb = MakeLabel(CompressionTab, "compressionHintLb");

    auto *level = new QHBoxLayout;
    level->addWidget(CompressionLevelTB, 1);
    level->addWidget(compressionLevelCapLb);
    QVBoxLayout *layout = PageLayout(CompressionTab);
    layout->addWidget(compressionLevelLb);
    layout->addLayout(level);
    layout->addWidget(compressionHintLb);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateMessagesTab()
{
    MessagesTab = AddPage(PageControl, "MessagesTab");
    messagesInfoLb = MakeLabel(MessagesTab, "messagesInfoLb");
    ShowAppActiveMsgCB = MakeCheckBox(MessagesTab, "ShowAppActiveMsgCB");
    ShowOverrideBackupMsgCB = MakeCheckBox(MessagesTab, "ShowOverrideBackupMsgCB");
    ShowOverrideExistingMsgCB = MakeCheckBox(MessagesTab, "ShowOverrideExistingMsgCB");
    ShowConfirmCancelMsgCB = MakeCheckBox(MessagesTab, "ShowConfirmCancelMsgCB");
    showParamfileInfoPageCB = MakeCheckBox(MessagesTab, "showParamfileInfoPageCB");
    RestoreMessagesBt = Named(new QPushButton(MessagesTab), "RestoreMessagesBt");

    QVBoxLayout *layout = PageLayout(MessagesTab);
    layout->addWidget(messagesInfoLb);
    for (QCheckBox *box : {ShowAppActiveMsgCB, ShowOverrideBackupMsgCB, ShowOverrideExistingMsgCB,
                           ShowConfirmCancelMsgCB, showParamfileInfoPageCB})
        layout->addWidget(box);
    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(RestoreMessagesBt);
    row->addStretch();
    layout->addLayout(row);
}

void TBackupAppOptionsForm::CreateAddOnTab()
{
    AddOnTab = AddPage(PageControl, "AddOnTab");
    addOnLabel1 = MakeLabel(AddOnTab, "addOnLabel1");
    addOnInstalledCapLb = MakeLabel(AddOnTab, "addOnInstalledCapLb");
    addOnVersionCapLb = MakeLabel(AddOnTab, "addOnVersionCapLb");
    addOnRunningCapLb =
        MakeLabel(AddOnTab, "addOnRunningCapLb");
    AddOnIsInstalledLb = MakeLabel(AddOnTab, "AddOnIsInstalledLb");
    AddOnVersionLb = MakeLabel(AddOnTab, "AddOnVersionLb");
    AddOnIsActiveLb = MakeLabel(AddOnTab, "AddOnIsActiveLb");
    AddOnDoAutoRunCB = MakeCheckBox(AddOnTab, "AddOnDoAutoRunCB");
    AddOnStartBt = Named(new QPushButton(GlobalString(1052), AddOnTab), "AddOnStartBt");

    auto *state = new QGridLayout;
    state->addWidget(addOnInstalledCapLb, 0, 0);
    state->addWidget(AddOnIsInstalledLb, 0, 1);
    state->addWidget(addOnVersionCapLb, 1, 0);
    state->addWidget(AddOnVersionLb, 1, 1);
    state->addWidget(addOnRunningCapLb, 2, 0);
    state->addWidget(AddOnIsActiveLb, 2, 1);
    state->addWidget(AddOnStartBt, 2, 2);
    state->setColumnStretch(1, 1);
    QVBoxLayout *layout = PageLayout(AddOnTab);
    layout->addWidget(addOnLabel1);
    layout->addLayout(state);
    layout->addSpacing(8);
    layout->addWidget(AddOnDoAutoRunCB);
    layout->addStretch();
}

void TBackupAppOptionsForm::CreateQuickBackupTab()
{
    quickBackupTab = AddPage(PageControl, "quickBackupTab");
    HTMLabel1 = MakeLabel(quickBackupTab, "HTMLabel1");
    // This label's text is shown as rich text.
    HTMLabel1->setTextFormat(Qt::RichText);
    AktivateQuickBackupOptionsCB = MakeCheckBox(quickBackupTab, "AktivateQuickBackupOptionsCB");

    QVBoxLayout *layout = PageLayout(quickBackupTab);
    layout->addWidget(HTMLabel1);
    layout->addWidget(AktivateQuickBackupOptionsCB);
    layout->addStretch();
}

void TBackupAppOptionsForm::SetTargetApplicationName(const QString &name)
{
    // Only these three texts contain the application's name; the others are left as they are.
    ShowAppActiveMsgCB->setText(GlobalStringFmt(10691, FormatArgs{name}));
    ShowOverrideExistingMsgCB->setText(GlobalStringFmt(10693, FormatArgs{name}));
    addOnLabel1->setText(GlobalStringFmt(10700, FormatArgs{name}));
}

void TBackupAppOptionsForm::PlaceSpinEdits()
{
    PlaceInBlankRun(DoDeleteAgeCB, DeleteAgeSE);
    PlaceInBlankRun(DoDeleteCountCB, DeleteCountSE);
    PlaceInBlankRun(DoUpdateSearchCB, SearchIntervalSE);
    for (QSpinBox *spin : {DeleteAgeSE, DeleteCountSE, SearchIntervalSE})
        spin->setAccessibleName(qobject_cast<QCheckBox *>(spin->parentWidget())->text().simplified());
}

bool TBackupAppOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of any watched box re-places all three spin boxes; the event is still passed on to
    // the base class.
    if (event->type() == QEvent::Resize)
        PlaceSpinEdits();
    return QDialog::eventFilter(watched, event);
}

void TBackupAppOptionsForm::showEvent(QShowEvent *event)
{
    // Runs on every show: the dialog is widened first, then the first page is selected again, then
    // the spin boxes are placed.
    FitAllTabs();
    PageControl->setCurrentWidget(FilesTab);
    PlaceSpinEdits();
    QDialog::showEvent(event);
}

// All nine page tabs show in one row with their whole captions: the dialog
// grows as wide as the captions need.
void TBackupAppOptionsForm::FitAllTabs()
{
    const QMargins margins = layout()->contentsMargins();
    // The width the tab bar asks for, plus the dialog's side margins and the tab widget's frame.
    const int tabsWidth = PageControl->tabBar()->sizeHint().width() + margins.left() + margins.right() + TabRowSlack;
    // Never narrower than ClientWidth, and the height stays fixed.
    setFixedSize(std::max(ClientWidth, tabsWidth), ClientHeight);
}

void TBackupAppOptionsForm::CompressionLevelTBChange(int position)
{
    static constexpr std::array<int, 3> Hints = {10682, 10687, 10688};
    compressionLevelCapLb->setText(QString::number(position));
    // The clamp keeps at() in range even for a position outside the slider's 0 to 2; position 1
    // shows the second hint.
    compressionHintLb->setText(GlobalString(Hints.at(std::size_t(std::clamp(position, 0, 2)))));
}

void TBackupAppOptionsForm::SetEnableClick()
{
    // Each spin box is enabled only while its own check box is ticked; the four proxy edits all
    // follow UseProxySettingsCB.
    DeleteAgeSE->setEnabled(DoDeleteAgeCB->isChecked());
    DeleteCountSE->setEnabled(DoDeleteCountCB->isChecked());
    SearchIntervalSE->setEnabled(DoUpdateSearchCB->isChecked());
    for (QWidget *edit : {static_cast<QWidget *>(ProxyNameEdit), static_cast<QWidget *>(proxyPortEdit),
                          static_cast<QWidget *>(ProxyUsernameEdit), static_cast<QWidget *>(ProxyPasswordEdit)})
        edit->setEnabled(UseProxySettingsCB->isChecked());
}

void TBackupAppOptionsForm::HelpImgClick()
{
    const int page = PageControl->currentIndex();
    // currentIndex is -1 when there is no page, which the check rejects. Page 0 emits "Files", and
    // the quick-backup page emits an empty keyword.
    if (page >= 0 && std::size_t(page) < PageHelpKeywords.size())
        emit HelpRequested(QString::fromLatin1(PageHelpKeywords.at(std::size_t(page))));
}
