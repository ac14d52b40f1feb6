/*
 * Builds the program's frameless main window in code: a title bar with menu and window buttons,
 * and a main menu panel with a headline, four start buttons, a version label and an optional hint.
 * The backup wizard, restore wizard, viewer panel and update panel are laid at the main panel's
 * place. One event filter serves two jobs: on the title bar it drags the window, and on each
 * overlay it reacts to shows and hides. The overlay handling keeps only shown panels enabled, lets
 * a shown viewer or update panel hide the other, hides the menu while any overlay is up and moves
 * focus on when its panel goes. `ShowStartHint` relays out the menu for a hint's height and can
 * grow the window, and every resize reapplies the rounded mask.
 */
#include "app/shell/BackupAppMainForm.h"

#include "app/backup/BackupWizardPages.h"
#include "app/controls/ReadingOrder.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqKelWizard.h"
#include "app/restore/RestoreWizardPages.h"
#include "app/update/UpdateAssistantFrameUnit.h"
#include "app/viewer/ViewerPanel.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int FormWidth = 640;
constexpr int FormHeight = 480;
constexpr int TitleBarHeight = 52;
constexpr double CornerRadius = 2.5; // corner ellipses of 5 by 5 pixels

// The main menu: the headline, the four start buttons under it and the start
// hint at the bottom, in the main panel's coordinates.
constexpr int MainPanelHeight = 420;
constexpr int MenuLeft = 107;
constexpr int MenuWidth = 418;
constexpr int HeadlineTop = 40;
constexpr int HeadlineHeight = 32;
constexpr int StartButtonTop = 96;
constexpr int StartButtonHeight = 53;
// A pitch of 69 with buttons 53 high leaves 16 pixels between buttons.
constexpr int StartButtonPitch = 69;
constexpr int StartButtonCount = 4;
// Bottom of the last start button: 96 + 3 * 69 + 53 = 356.
constexpr int MenuBottom = StartButtonTop + (StartButtonCount - 1) * StartButtonPitch + StartButtonHeight;
constexpr int HintLeft = 8;
constexpr int HintWidth = 520;
constexpr int HintGap = 4; // between the buttons and the hint, and under the hint
// The headline never rises above this, so the lift is at most 40 - 8 = 32 pixels.
constexpr int TopMargin = 8;

// Numbers in the global string table for the window buttons' and wizards' accessible names.
constexpr int MinimizeText = 22700;
constexpr int CloseText = 1063;
constexpr int BackupWizardText = 10750;
constexpr int RestoreWizardText = 10800;

QImage Skin(const char *name)
{
    return LoadSkinPicture(QString::fromLatin1(name));
}

// An image button of the title bar or the main menu: its pictures, a caption
// drawn over them, tab focus.
TZqImageButton *MakeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                           const char *normal, const char *over, const QColor &captionColour,
                           const QColor &captionColourOver = {})
{
    auto *button = new TZqImageButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->SetImageNormal(Skin(normal));
    button->SetImageOver(Skin(over));
    button->setGeometry(geometry);
    button->SetTabStop(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, captionColour);
    button->setPalette(colours);
    button->SetCaptionColourOver(captionColourOver);
    return button;
}

// `lift` moves every button up by the same amount; for example index 2 with lift 0 starts at 96 +
// 2 * 69 = 234.
QRect StartButtonGeometry(int index, int lift)
{
    return {MenuLeft, StartButtonTop + index * StartButtonPitch - lift, MenuWidth, StartButtonHeight};
}

// The window buttons of the title bar: pictures only.
TPNGBtnEx *MakeWindowButton(QWidget *parent, const char *name, const QPoint &position, const char *normal,
                            const char *over, const char *down)
{
    auto *button = new TPNGBtnEx(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetButtonStyle(ButtonImaging::TPNGBtnExStyle::pbsImageNoDown);
    button->SetButtonLayout(ButtonImaging::TPNGBtnExLayout::pbsImageBackground);
    button->SetImageNormal(Skin(normal));
    button->SetImageOver(Skin(over));
    button->SetImageDown(Skin(down));
    button->move(position);
    return button;
}

QAction *MakeItem(QMenu *menu, const char *name)
{
    // Items are created without text; they are told apart by their object names.
    QAction *item = menu->addAction(QString());
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

QMenu *MakeMenu(QWidget *parent, const char *name)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

// The window has no system frame, which is why it draws its own title bar and moves itself in
// `DragTitle`.
TBackupAppMainForm::TBackupAppMainForm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BackupAppMainForm"));

    framePanel = new QWidget(this);
    framePanel->setObjectName(QStringLiteral("framePanel"));
    framePanel->setGeometry(0, 0, FormWidth, FormHeight);
    framePanel->setAutoFillBackground(true);

    BgImgPanel4 = new TBgImgPanel(framePanel);
    BgImgPanel4->setObjectName(QStringLiteral("BgImgPanel4"));
    BgImgPanel4->setGeometry(0, 0, FormWidth, TitleBarHeight);
    BgImgPanel4->SetBackgroundImg(Skin(SkinNames::TitleBar));
    // This filter on the title bar turns mouse presses and moves into window drags.
    BgImgPanel4->installEventFilter(this);

    const QColor menuCaption(Qt::white);
    ProgramMenuBt = MakeButton(BgImgPanel4, "ProgramMenuBt", QStringLiteral("Programm"), {12, 14, 90, 24},
                               SkinNames::MenuButtonNormal, SkinNames::MenuButtonOver, menuCaption);
    HelpMenuBt = MakeButton(BgImgPanel4, "HelpMenuBt", QStringLiteral("Hilfe"), {106, 14, 90, 24},
                            SkinNames::MenuButtonNormal, SkinNames::MenuButtonOver, menuCaption);
    ExtrasMenuBt = MakeButton(BgImgPanel4, "ExtrasMenuBt", QStringLiteral("Extras"), {200, 14, 90, 24},
                              SkinNames::MenuButtonNormal, SkinNames::MenuButtonOver, menuCaption);
    appMinBt = MakeWindowButton(BgImgPanel4, "appMinBt", {576, 14}, SkinNames::MinimizeNormal,
                                SkinNames::MinimizeOver, SkinNames::MinimizeDown);
    // `FormButtonsClick` reads this tag to tell the two window buttons apart: 1 minimizes, 2
    // closes.
    appMinBt->setProperty("tag", 1);
    appCloseBt = MakeWindowButton(BgImgPanel4, "appCloseBt", {604, 14}, SkinNames::CloseNormal,
                                  SkinNames::CloseOver, SkinNames::CloseDown);
    appCloseBt->setProperty("tag", 2);
    connect(appMinBt, &QAbstractButton::clicked, this, &TBackupAppMainForm::FormButtonsClick);
    connect(appCloseBt, &QAbstractButton::clicked, this, &TBackupAppMainForm::FormButtonsClick);

    mainPanel = new TBgImgPanel(framePanel);
    mainPanel->setObjectName(QStringLiteral("mainPanel"));
    // 4 + 632 + 4 = 640, so the panel leaves 4 pixels on each side of the form below the title
    // bar.
    mainPanel->setGeometry(4, 51, 632, MainPanelHeight);
    mainPanel->SetBackgroundImg(Skin(SkinNames::MainMenuBackground));

    mainHeadlineLb = new QLabel(mainPanel);
    mainHeadlineLb->setObjectName(QStringLiteral("mainHeadlineLb"));
    mainHeadlineLb->setGeometry(MenuLeft, HeadlineTop, MenuWidth, HeadlineHeight);
    QFont headlineFont = mainHeadlineLb->font();
    // The headline is 6 points larger than the label's default font, and bold.
    headlineFont.setPointSize(headlineFont.pointSize() + 6);
    headlineFont.setBold(true);
    mainHeadlineLb->setFont(headlineFont);

    mainVersionLb = new QLabel(mainPanel);
    mainVersionLb->setObjectName(QStringLiteral("mainVersionLb"));
    // `ShowStartHint` keeps this label 28 pixels above the panel's bottom; 420 - 28 = 392 is that
    // spot at the normal height.
    mainVersionLb->setGeometry(532, 392, 92, 20);
    mainVersionLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    startHintLb = new QLabel(mainPanel);
    startHintLb->setObjectName(QStringLiteral("startHintLb"));
    startHintLb->setWordWrap(true);
    startHintLb->setTextFormat(Qt::PlainText);
    startHintLb->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Hidden until `ShowStartHint` gets a non-empty hint.
    startHintLb->hide();

    // Dark blue on the light pictures; over the teal of the hover and focus
    // pictures a darker blue keeps the caption's contrast above 4.5 : 1.
    const QColor startCaption(0x0d, 0x4a, 0x6b);
    const QColor startCaptionOver(0x00, 0x15, 0x22);
    // Each entry holds a reference to the member pointer, so the loop below assigns the members
    // themselves.
    const struct
    {
        TZqImageButton *&button;
        const char *name;
        const char *normal;
        const char *over;
    } startButtons[StartButtonCount] = {
        {StartBackupBt, "StartBackupBt", SkinNames::BackupBtNormal, SkinNames::BackupBtOver},
        {StartRestoreBt, "StartRestoreBt", SkinNames::RestoreBtNormal, SkinNames::RestoreBtOver},
        {startViewerBt, "startViewerBt", SkinNames::ViewerBtNormal, SkinNames::ViewerBtOver},
        {StartAutoBackupBt, "StartAutoBackupBt", SkinNames::AutoBackupBtNormal,
         SkinNames::AutoBackupBtOver},
    };
    for (int index = 0; index < StartButtonCount; ++index) {
        const auto &start = startButtons[index];
        start.button = MakeButton(mainPanel, start.name, QString(),
                                  StartButtonGeometry(index, 0), start.normal, start.over, startCaption,
                                  startCaptionOver);
    }

    // Placed where the main panel is, so the wizard covers the menu exactly when shown.
    BackupWizard = new TZqKelWizard(framePanel);
    BackupWizard->setObjectName(QStringLiteral("BackupWizard"));
    SetUpMainWindowWizard(*BackupWizard);
    BackupWizard->move(mainPanel->pos());
    BackupPages = std::make_unique<TBackupWizardPages>(*BackupWizard);
    BackupWizard->hide();
    ViewerPage = std::make_unique<TViewerPanel>(*framePanel);
    // `CreateRestoreWizard` returns the wizard hidden; here it is only placed over the menu.
    RestoreWizard = CreateRestoreWizard(framePanel);
    RestoreWizard->move(mainPanel->pos());

    ProgramMenuPopUp = MakeMenu(this, "ProgramMenuPopUp");
    ProgramMenuOptionsBt = MakeItem(ProgramMenuPopUp, "ProgramMenuOptionsBt");
    ProgramMenuPopUp->addSeparator();
    ProgramMenuCloseBt = MakeItem(ProgramMenuPopUp, "ProgramMenuCloseBt");

    HelpMenuPopUp = MakeMenu(this, "HelpMenuPopUp");
    HelpMenuHelpBt = MakeItem(HelpMenuPopUp, "HelpMenuHelpBt");
    HelpMenuPopUp->addSeparator();
    HelpMenuWebpageBt = MakeItem(HelpMenuPopUp, "HelpMenuWebpageBt");
    HelpMenuFAQBt = MakeItem(HelpMenuPopUp, "HelpMenuFAQBt");
    HelpMenuSendMailBt = MakeItem(HelpMenuPopUp, "HelpMenuSendMailBt");
    HelpMenuPopUp->addSeparator();
    HelpMenuInfoBt = MakeItem(HelpMenuPopUp, "HelpMenuInfoBt");

    ExtrasMenuPopUp = MakeMenu(this, "ExtrasMenuPopUp");
    ExtrasMenuUpdateBt = MakeItem(ExtrasMenuPopUp, "ExtrasMenuUpdateBt");

    // Must come before the loop below: `Overlays` includes `UpdateAssistantPanel`, and every
    // overlay needs to exist before its filter is installed.
    CreateUpdatePanel();
    NameForAssistiveTechnology();
    // Each overlay's `ShowToParent` and `HideToParent` events reach `eventFilter`, which keeps the
    // enabled states and the menu's visibility in step.
    for (QWidget *overlay : Overlays())
        overlay->installEventFilter(this);
    // Sets the first enabled states from whichever overlays start visible, and shows the menu only
    // if none does.
    EnableShownPanels();
    FormCreate();
}

// The window, its window buttons and the wizards laid over the menu, as
// screen readers and window lists name them.
void TBackupAppMainForm::NameForAssistiveTechnology()
{
    setWindowTitle(QStringLiteral("Serravel"));
    appMinBt->setAccessibleName(GlobalString(MinimizeText));
    appMinBt->setToolTip(GlobalString(MinimizeText));
    appCloseBt->setAccessibleName(GlobalString(CloseText));
    appCloseBt->setToolTip(GlobalString(CloseText));
    BackupWizard->setAccessibleName(GlobalString(BackupWizardText));
    RestoreWizard->setAccessibleName(GlobalString(RestoreWizardText));
}

QList<QWidget *> TBackupAppMainForm::Overlays() const
{
    // The four panels that share the main panel's place; the two wizards are included here but not
    // in `HidePanelsUnder`.
    return {BackupWizard, RestoreWizard, ViewerPage->viewerPanel, UpdateAssistantPanel};
}

// A panel laid over the main menu stands in its place: the menu under it is
// hidden, so neither Tab nor a click reaches its buttons.
void TBackupAppMainForm::ShowMenuWhenUncovered()
{
    const QList<QWidget *> overlays = Overlays();
    // `isHidden` reads each widget's own hidden flag, so the result is right even before the
    // window itself is shown.
    const bool covered = std::any_of(overlays.cbegin(), overlays.cend(),
                                     [](const QWidget *overlay) { return !overlay->isHidden(); });
    // The focus leaves the menu while its buttons can still pass it on.
    if (covered) {
        mainPanel->hide();
        mainPanel->setEnabled(false);
    } else {
        mainPanel->setEnabled(true);
        mainPanel->show();
    }
}

// A panel that is not shown is disabled as well: hidden alone, its controls
// would still take a queued event or an accessibility action. The panel
// carries the state, so its controls keep their own.
void TBackupAppMainForm::EnableShownPanels()
{
    // Disabling goes through the panel itself, so the controls' own enabled settings come back
    // unchanged when the panel is enabled again.
    for (QWidget *overlay : Overlays())
        overlay->setEnabled(!overlay->isHidden());
    ShowMenuWhenUncovered();
}

// The viewer and the update panel give way to whatever panel is shown over
// them: left visible underneath, their controls would stay within reach of
// Tab, of Return and of screen readers though nobody sees them. The wizards
// are closed by their managers only; the title bar's menus open nothing over
// them.
void TBackupAppMainForm::HidePanelsUnder(const QWidget *shown)
{
    for (QWidget *panel : {static_cast<QWidget *>(ViewerPage->viewerPanel), UpdateAssistantPanel})
        if (panel != shown)
            panel->hide();
}

bool TBackupAppMainForm::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab follow `ReadingOrder` rather than Qt's default focus chain.
    return ReadingOrder::FocusNext(*this, next);
}

void TBackupAppMainForm::CreateUpdatePanel()
{
    UpdateAssistantPanel = new QWidget(framePanel);
    UpdateAssistantPanel->setObjectName(QStringLiteral("UpdateAssistantPanel"));
    // Takes the main panel's geometry at construction time, at its normal height of 420.
    UpdateAssistantPanel->setGeometry(mainPanel->geometry());
    UpdateAssistantPanel->setAutoFillBackground(true);
    QPalette background = UpdateAssistantPanel->palette();
    background.setColor(QPalette::Window, QColor(0xe8, 0xf2, 0xff));
    UpdateAssistantPanel->setPalette(background);

    UpdateAssistantFrame = new TUpdateAssistantFrame(UpdateAssistantPanel);
    UpdateAssistantFrame->setGeometry(-3, -1, 636, 375);

    updateBackBt = new TKel3Button(UpdateAssistantPanel);
    updateBackBt->setObjectName(QStringLiteral("updateBackBt"));
    updateBackBt->setText(QStringLiteral("Zurück"));
    updateBackBt->setGeometry(498, 384, 112, 40);
    updateBackBt->setFocusPolicy(Qt::StrongFocus);
    QFont backFont(QStringLiteral("Calibri"));
    backFont.setPixelSize(15);
    backFont.setBold(true);
    updateBackBt->setFont(backFont);
    QPalette white = updateBackBt->palette();
    white.setColor(QPalette::ButtonText, Qt::white);
    updateBackBt->setPalette(white);

    updateHelpBt = new TPNGBtnEx(UpdateAssistantPanel);
    updateHelpBt->setObjectName(QStringLiteral("updateHelpBt"));
    updateHelpBt->setText(QStringLiteral("Hilfe"));
    updateHelpBt->setGeometry(10, 385, 81, 27);
    updateHelpBt->SetButtonLayout(ButtonImaging::TPNGBtnExLayout::pbsImageLeft);
    updateHelpBt->SetButtonStyle(ButtonImaging::TPNGBtnExStyle::pbsImageNoDown);
    updateHelpBt->SetImageNormal(Skin(SkinNames::HelpIcon));
    updateHelpBt->setCursor(Qt::PointingHandCursor);
    updateHelpBt->setFocusPolicy(Qt::StrongFocus);

    // Starts hidden, so the menu is visible at start unless another overlay is shown.
    UpdateAssistantPanel->hide();
}

// Defined here, where `TBackupWizardPages` and `TViewerPanel` are complete types, as the
// `std::unique_ptr` members need for their deletion.
TBackupAppMainForm::~TBackupAppMainForm() = default;

void TBackupAppMainForm::ShowStartHint(const QString &hint)
{
    startHintLb->setText(hint);
    startHintLb->setVisible(!hint.isEmpty());
    // `heightForWidth` gives the wrapped text's height at the hint's width of 520. The room below
    // the buttons is 420 - 356 - 2 * 4 = 56. For a 100-pixel hint: shortfall 44, lift min(44, 32)
    // = 32 and growth 12, so the panel becomes 432 high, the hint starts at 432 - 4 - 100 = 328 (4
    // below the lifted buttons' bottom at 324) and the form becomes 492 high.
    const int hintHeight = hint.isEmpty() ? 0 : startHintLb->heightForWidth(HintWidth);
    const int room = MainPanelHeight - MenuBottom - 2 * HintGap;
    const int shortfall = std::max(0, hintHeight - room);
    const int lift = std::min(shortfall, HeadlineTop - TopMargin);
    // With an empty hint all three values are 0, so every position returns to its normal place.
    const int growth = shortfall - lift;

    mainHeadlineLb->move(MenuLeft, HeadlineTop - lift);
    const QList<TZqImageButton *> buttons = {StartBackupBt, StartRestoreBt, startViewerBt, StartAutoBackupBt};
    for (int index = 0; index < StartButtonCount; ++index)
        buttons[index]->setGeometry(StartButtonGeometry(index, lift));
    const int panelHeight = MainPanelHeight + growth;
    startHintLb->setGeometry(HintLeft, panelHeight - HintGap - hintHeight, HintWidth, hintHeight);
    mainVersionLb->move(mainVersionLb->x(), panelHeight - 28);
    mainPanel->resize(mainPanel->width(), panelHeight);
    framePanel->resize(FormWidth, FormHeight + growth);
    // The size stays fixed so the user cannot resize the window; the resize still reaches
    // `resizeEvent`, which reshapes the rounded mask.
    setFixedSize(FormWidth, FormHeight + growth);
}

void TBackupAppMainForm::FormCreate()
{
    // Fixes the normal size, cuts the rounded corners and centres the window in the screen's
    // available area.
    setFixedSize(FormWidth, FormHeight);
    ApplyRoundedRegion();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TBackupAppMainForm::ApplyRoundedRegion()
{
    QPainterPath outline;
    // The rounded outline is turned into an integer polygon so it can serve as the window's mask
    // region.
    outline.addRoundedRect(QRectF(0, 0, width() + 1, height() + 2), CornerRadius, CornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TBackupAppMainForm::closeEvent(QCloseEvent *event)
{
    // With no `CanClose` set, the window always closes; a false answer ignores the event and keeps
    // it open.
    if (CanClose && !CanClose())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TBackupAppMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask follows every size change, including the growth from `ShowStartHint`.
    ApplyRoundedRegion();
}

void TBackupAppMainForm::FormButtonsClick()
{
    // Any other tag value does nothing.
    switch (sender()->property("tag").toInt()) {
    case 1:
        showMinimized();
        break;
    case 2:
        close();
        break;
    }
}

bool TBackupAppMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends these two events when a widget's own hidden state changes. Returning false lets the
    // panel handle them as usual.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        if (watched != BgImgPanel4) {
            auto *panel = static_cast<QWidget *>(watched);
            // The focus never stays on a control of a panel that went.
            const bool focusGoes =
                event->type() == QEvent::HideToParent && focusWidget() && panel->isAncestorOf(focusWidget());
            if (event->type() == QEvent::ShowToParent) {
                // Hiding the panels under it sends their own `HideToParent` back into this filter,
                // which runs `EnableShownPanels` again.
                panel->setEnabled(true);
                HidePanelsUnder(panel);
            }
            EnableShownPanels();
            if (focusGoes)
                ReadingOrder::FocusNext(*this, true);
        }
        return false;
    }
    // Other objects get the default handling.
    if (watched != BgImgPanel4)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A left press starts a drag; every press on the title bar is consumed.
        DragTitle(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        // A manual drag keeps the mouse at the same offset from the window's top-left, and the
        // move event is consumed only while such a drag runs.
        if (m_manualDrag)
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
        return m_manualDrag;
    case QEvent::MouseButtonRelease:
        // Releasing the mouse ends a manual drag; the release is not consumed.
        m_manualDrag = false;
        return false;
    default:
        return false;
    }
}

// The window has no frame, so its title bar moves it: the window manager
// drags it where it can, otherwise the window follows the mouse itself.
void TBackupAppMainForm::DragTitle(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // If the window system takes over the move, no manual drag starts.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_manualDrag = true;
    // Offset of the press point from the window's frame; `MouseMove` subtracts it from each global
    // mouse position.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}
