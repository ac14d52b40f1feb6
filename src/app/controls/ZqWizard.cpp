/*
 * Builds a wizard from three stacked panels (header, pages and buttons) and keeps its pages in a
 * TZqList sorted by each page's wizard index. A page registers itself once it has both a wizard
 * parent and an index. The list's callbacks then reparent, sort and activate pages, and deleting
 * from the list or clearing it frees them. ActivatePage is the central step: it shows one page,
 * hides and disables the rest, sets the header texts, and decides which of Back, Next, Finish and
 * Cancel are visible. Clicks, Enter and Escape go through handlers that show an Exception as a
 * message.
 */
#include "app/controls/ZqWizard.h"

#include "app/controls/ReadingOrder.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqImageButton.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Exception.h"
#include "platform/UserInteraction.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
// Button layout in pixels: the right margin, the gap between buttons, and the wider gap left of
// Cancel when Cancel stands at the far right.
constexpr int StandardButtonWidth = 75;
constexpr int RightMargin = 10;
constexpr int ButtonGap = 10;
constexpr int CancelRightGap = 15;
constexpr int HelpLeft = 10;

// Button captions of the string table.
constexpr int NextText = 1065;
constexpr int CancelText = 1066;
constexpr int BackText = 1067;
constexpr int FinishText = 1085;
constexpr int HelpText = 1157;

// Maps Return and Enter to KeyEnter and Escape to KeyEscape. Any other key gives 0, which the
// callers pass on to normal handling.
int WindowsKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    default:
        return 0;
    }
}

void SetFontSize(QWidget *widget, int pointSize, bool bold)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

// ---------------------------------------------------------------------------
// TZqWizardPage

TZqWizardPage::TZqWizardPage(QWidget *parent)
    : TBgImgPanel(parent), m_title(QStringLiteral("Seitentitel")), m_subTitle(QStringLiteral("Subtitel"))
{
    // A page created with a parent fills that parent at once. PageAdded later gives it the main
    // panel's geometry.
    if (parent)
        setGeometry(parent->rect());
}

TZqWizardPage::~TZqWizardPage()
{
    if (m_wizard)
        m_wizard->ForgetPage(this);
}

TZqWizard *TZqWizardPage::OwningWizard() const
{
    return m_wizard;
}

void TZqWizardPage::SetTitle(const QString &title)
{
    m_title = title;
    // Rebuilds the header only when this page is the one shown.
    if (m_wizard && m_wizard->ActivePage() == this && m_active)
        m_wizard->ActivatePage(this);
}

void TZqWizardPage::SetSubTitle(const QString &subTitle)
{
    m_subTitle = subTitle;
    if (m_wizard && m_wizard->ActivePage() == this)
        m_wizard->ActivatePage(this);
}

void TZqWizardPage::SetActive(bool active)
{
    m_active = active;
    if (m_wizard)
        m_wizard->UpdateTitle();
}

void TZqWizardPage::SetWizardIndex(int index)
{
    m_wizardIndex = index;
    // Registration needs both an index and a wizard parent, so whichever of the two arrives last
    // triggers it.
    TryRegister();
}

void TZqWizardPage::TryRegister()
{
    // -1 means the page has no index yet. m_registered stops a second AddPage after later parent
    // changes.
    if (m_registered || m_wizardIndex == -1)
        return;
    if (auto *wizard = qobject_cast<TZqWizard *>(parentWidget()))
        wizard->AddPage(this);
}

bool TZqWizardPage::event(QEvent *event)
{
    // Being reparented under a wizard after the index was set is the other way a page registers.
    if (event->type() == QEvent::ParentChange)
        TryRegister();
    return TBgImgPanel::event(event);
}

// Enter and Escape that the page's controls leave unused act on the wizard.
void TZqWizardPage::keyPressEvent(QKeyEvent *event)
{
    int key = WindowsKey(event);
    // Without a handler the page has not joined a wizard yet, so the key goes to normal handling.
    if (key == 0 || !m_keyPressHandler) {
        TBgImgPanel::keyPressEvent(event);
        return;
    }
    ChildKeyPress(this, key);
    event->accept();
}

void TZqWizardPage::ChildKeyPress(QObject *sender, int &key)
{
    if (m_keyPressHandler)
        m_keyPressHandler(sender, key);
}

// ---------------------------------------------------------------------------
// TZqWizard

TZqWizard::TZqWizard(QWidget *owner) : TZqWizard(owner, DeferConstruction{})
{
    // Virtual calls made inside Construct from this constructor run only this class's versions. A
    // subclass that needs its own SetPanelSizes, LoadSkinPictures, CreateButtons, SetFonts or
    // ArrangeButtons must use the DeferConstruction constructor and call Construct itself.
    Construct();
}

TZqWizard::TZqWizard(QWidget *owner, DeferConstruction) : QWidget(owner)
{
    if (!owner)
        throw Exception(QStringLiteral("TZqWizard needs an owner of type TWinControl!"));
}

void TZqWizard::Construct()
{
    m_design.OnChange = [this](TZqWizardDesignProperties *sender) { DesignPropertiesChanged(sender); };
    resize(400, 300);

    m_headerPanel = new TBgImgPanel(this);
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    QPalette white = m_headerPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_headerPanel->setPalette(white);
    m_mainPanel = new TBgImgPanel(this);
    m_mainPanel->setObjectName(QStringLiteral("MainPanel"));
    m_buttonPanel = new TBgImgPanel(this);
    m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    for (TBgImgPanel *panel : {m_headerPanel, m_mainPanel, m_buttonPanel}) {
        panel->setFocusPolicy(Qt::NoFocus);
        panel->SetRaisedBevel(true);
    }
    // No buttons or header icon exist yet. LayoutPanels therefore only sizes the panels:
    // ArrangeButtons skips the null buttons, and LayoutHeader returns early.
    LayoutPanels();
    SetPanelSizes();
    LoadSkinPictures();

    m_headerIcon = new QLabel(m_headerPanel);
    m_headerIcon->setObjectName(QStringLiteral("HeaderIcon"));
    // Zero-sized and hidden until SetHeaderIcon gives it a picture, so a left-hand icon reserves
    // no width.
    m_headerIcon->resize(0, 0);
    m_headerIcon->hide();
    m_titleLabel = new QLabel(QStringLiteral("Titlel"), m_headerPanel);
    m_titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_titleLabel->move(8, 8);
    SetFontSize(m_titleLabel, 10, true);
    m_subTitleLabel = new QLabel(QStringLiteral("Subtitel"), m_headerPanel);
    m_subTitleLabel->setObjectName(QStringLiteral("SubTitleLabel"));
    m_subTitleLabel->move(8, 32);
    SetFontSize(m_subTitleLabel, 8, false);
    SetFonts();

    // Set before the buttons exist, so their first arrangement already uses the middle order.
    m_design.SetButtonSortStyle(bssCancelMiddle);
    CreateButtons();
    // Tab order among the buttons: Next, Finish, Cancel, Back.
    setTabOrder(m_nextButton, m_finishButton);
    setTabOrder(m_finishButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_backButton);

    // Created last, so PageCount returns 0 for every layout call made above.
    m_pages = std::make_unique<TZqList>();
    m_pages->OnItemAdded = [this](TZqList *sender, const TZqListChange &change) { PageAdded(sender, change); };
    m_pages->OnItemDeleted = [this](TZqList *sender, const TZqListChange &change) { PageDeleted(sender, change); };
    m_pages->OnBeforeClear = [this](TZqList *sender) { PagesCleared(sender); };
    m_pages->OnItem1Changed = [this](TZqList *sender, const TZqListChange &change) {
        PageReplaced(sender, change);
    };
    m_pages->OnItemsExchanged = [this](TZqList *sender, int index1, int index2) {
        PagesSwapped(sender, index1, index2);
    };
}

TZqWizard::~TZqWizard()
{
    m_design.OnChange = nullptr;
    // Clearing fires PagesCleared, which frees every page still in the list.
    if (m_pages)
        m_pages->Clear();
}

void TZqWizard::CreateButtons()
{
    const auto standard = [this](int textId, const char *name) {
        auto *button = new QPushButton(GlobalString(textId), m_buttonPanel);
        button->setObjectName(QString::fromLatin1(name));
        // Fixed width; the height comes from the style's size hint.
        button->resize(StandardButtonWidth, button->sizeHint().height());
        return button;
    };
    // Each setter goes through InstallButton, which arranges the buttons again after each one.
    SetCancelButton(standard(CancelText, "CancelButton"));
    SetFinishButton(standard(FinishText, "FinishButton"));
    SetNextButton(standard(NextText, "NextButton"));
    SetBackButton(standard(BackText, "BackButton"));

    m_helpButton = new TZqImageButton(m_buttonPanel);
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_helpButton->setText(GlobalString(HelpText));
    m_helpButton->SetLayout(ButtonImaging::TGlyphLayout::Left);
    m_helpButton->setCursor(Qt::PointingHandCursor);
    m_helpButton->SetTabStop(true);
    m_helpButton->resize(81, 27);
    m_helpButton->SetGlyph(LoadSkinPicture(QString::fromLatin1(SkinNames::HelpIcon)));
    connect(m_helpButton, &QAbstractButton::clicked, this, [this] { HelpClick(); });
    ArrangeButtons();
}

void TZqWizard::SetBackButton(QAbstractButton *button)
{
    InstallButton(m_backButton, button, ButtonRole::Back);
}

void TZqWizard::SetNextButton(QAbstractButton *button)
{
    InstallButton(m_nextButton, button, ButtonRole::Next);
}

void TZqWizard::SetFinishButton(QAbstractButton *button)
{
    InstallButton(m_finishButton, button, ButtonRole::Finish);
}

void TZqWizard::SetCancelButton(QAbstractButton *button)
{
    InstallButton(m_cancelButton, button, ButtonRole::Cancel);
}

void TZqWizard::InstallButton(QAbstractButton *&slot, QAbstractButton *button, ButtonRole role)
{
    if (!button)
        throw Exception(QStringLiteral("The Button must not be nil!"));
    // Without this check, installing the same button again would delete it and keep a dangling
    // pointer.
    if (slot == button)
        return;
    // Destroys the button this role had before; on the first install this is null.
    delete slot;
    slot = button;
    button->setParent(m_buttonPanel);
    button->show();
    connect(button, &QAbstractButton::clicked, this, [this, role] { ButtonClicked(role); });
    // Next and Finish become default buttons and are watched by eventFilter, which can turn their
    // first focus back to the page.
    if (role == ButtonRole::Next || role == ButtonRole::Finish) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->setDefault(true);
        button->installEventFilter(this);
    }
    ArrangeButtons();
}

// The one entry of clicks: a hidden or disabled Next or Finish does nothing,
// and a failing step is shown instead of escaping into the event loop.
void TZqWizard::ButtonClicked(ButtonRole role)
{
    // Only this program's Exception is caught and shown; any other exception passes on.
    try {
        switch (role) {
        case ButtonRole::Back:
            Back();
            break;
        case ButtonRole::Next:
            if (IsUsable(m_nextButton))
                Next();
            break;
        case ButtonRole::Finish:
            if (IsUsable(m_finishButton))
                FinishClick();
            break;
        case ButtonRole::Cancel:
            CancelClick();
            break;
        }
    } catch (const Exception &error) {
        platform::Interaction().ShowMessage(error.Message());
    }
}

bool TZqWizard::IsShown(const QAbstractButton *button) const
{
    // Counts a button as shown unless it was hidden explicitly, even while the wizard itself is
    // hidden.
    return button && !button->isHidden();
}

bool TZqWizard::IsUsable(const QAbstractButton *button) const
{
    return IsShown(button) && button->isEnabled();
}

// The managers' road: it runs also where the page hides Next (the backup
// method page starts the run this way).
void TZqWizard::ClickNext()
{
    try {
        Next();
    } catch (const Exception &error) {
        platform::Interaction().ShowMessage(error.Message());
    }
}

QString TZqWizard::ButtonBackCaption() const
{
    // Each caption getter returns an empty string, and each setter does nothing, while its button
    // is absent.
    return m_backButton ? m_backButton->text() : QString();
}

void TZqWizard::SetButtonBackCaption(const QString &caption)
{
    if (m_backButton)
        m_backButton->setText(caption);
}

QString TZqWizard::ButtonNextCaption() const
{
    return m_nextButton ? m_nextButton->text() : QString();
}

void TZqWizard::SetButtonNextCaption(const QString &caption)
{
    if (m_nextButton)
        m_nextButton->setText(caption);
}

QString TZqWizard::ButtonCancelCaption() const
{
    return m_cancelButton ? m_cancelButton->text() : QString();
}

void TZqWizard::SetButtonCancelCaption(const QString &caption)
{
    if (m_cancelButton)
        m_cancelButton->setText(caption);
}

QString TZqWizard::ButtonFinishCaption() const
{
    return m_finishButton ? m_finishButton->text() : QString();
}

void TZqWizard::SetButtonFinishCaption(const QString &caption)
{
    if (m_finishButton)
        m_finishButton->setText(caption);
}

QString TZqWizard::ButtonHelpCaption() const
{
    return m_helpButton ? m_helpButton->text() : QString();
}

void TZqWizard::SetButtonHelpCaption(const QString &caption)
{
    if (m_helpButton)
        m_helpButton->setText(caption);
}

// ---------------------------------------------------------------------------
// Pages

int TZqWizard::PageCount() const
{
    return m_pages ? m_pages->GetCount() : 0;
}

TZqWizardPage *TZqWizard::PageAt(int position) const
{
    // Item1 of each pair is a page; AddPage stores nullptr as Item2.
    return static_cast<TZqWizardPage *>(m_pages->GetItem1(position));
}

TZqWizardPage *TZqWizard::PageByIndex(int index) const
{
    for (int i = 0; i < PageCount(); ++i) {
        if (PageAt(i)->WizardIndex() == index)
            return PageAt(i);
    }
    // No page carries that wizard index.
    return nullptr;
}

int TZqWizard::ActivePageCount() const
{
    int count = 0;
    for (int i = 0; i < PageCount(); ++i)
        count += PageAt(i)->Active() ? 1 : 0;
    return count;
}

void TZqWizard::ActivateFirstPage()
{
    for (int i = 0; i < PageCount(); ++i) {
        if (PageAt(i)->Active()) {
            ActivatePage(PageAt(i));
            return;
        }
    }
}

void TZqWizard::AddPage(TZqWizardPage *page)
{
    // Marked as registered before Add, because PageAdded only numbers a page whose index is still
    // -1.
    page->m_registered = true;
    page->m_wizard = this;
    // A new page copies the main panel's frame and background, so it looks like the panel it
    // covers.
    page->setFrameStyle(m_mainPanel->frameStyle());
    page->SetBackgroundImg(m_mainPanel->BackgroundImg());
    m_pages->Add(page, nullptr);
}

// A page deleted from outside leaves the list without being freed again.
void TZqWizard::ForgetPage(TZqWizardPage *page)
{
    page->m_wizard = nullptr;
    const int position = m_pages ? m_pages->IndexOf1(page) : -1;
    if (position >= 0)
        m_pages->Delete(position);
}

void TZqWizard::PageAdded(TZqList *, const TZqListChange &change)
{
    auto *page = static_cast<TZqWizardPage *>(change.Item1);
    // A page added with no index takes its list position; for example, the fourth page added gets
    // 3.
    if (page->m_wizardIndex == -1) {
        page->m_registered = true;
        page->m_wizardIndex = change.Index;
    }
    page->m_wizard = this;
    if (page->parentWidget() != this)
        page->setParent(this);
    page->setGeometry(m_mainPanel->geometry());
    page->show();
    // Enter and Escape that the page's controls leave unused come here.
    page->SetKeyPressHandler([this](QObject *sender, int &key) { HandleKey(sender, key); });
    // Sorts the whole list again after each add, then shows the first active page.
    SortPages(0, PageCount() - 1);
    ActivateFirstPage();
}

void TZqWizard::PageDeleted(TZqList *, const TZqListChange &change)
{
    auto *removed = static_cast<TZqWizardPage *>(change.Item1);
    try {
        // Renumbers the remaining pages to their positions. For example, indices 0, 1, 2, 3 with 1
        // removed become 0, 1, 2.
        for (int i = 0; i < PageCount(); ++i)
            PageAt(i)->m_wizardIndex = i;
        if (m_previousPage == removed)
            m_previousPage = nullptr;
        if (removed == m_activePage) {
            m_activePage = nullptr;
            TZqWizardPage *successor = nullptr;
            // The page that moves into the removed slot takes over, or else the new last page.
            // With no pages left, null hides them all. An inactive successor makes ActivatePage
            // throw, which the catch below shows as a warning box.
            if (change.Index < PageCount())
                successor = PageAt(change.Index);
            else if (PageCount() > 0)
                successor = PageAt(PageCount() - 1);
            ActivatePage(successor);
        }
    } catch (const Exception &error) {
        platform::MessageBoxRequest request;
        request.caption = QCoreApplication::applicationName();
        request.text = QStringLiteral("Exception on deleting: ") + error.Message();
        request.icon = platform::DialogIcon::Warning;
        platform::Interaction().ShowMessageBox(request);
    }
    // Only a page still attached to this wizard is freed. ForgetPage detaches the page first, so a
    // page being destroyed is not deleted again.
    if (removed->m_wizard == this) {
        removed->m_wizard = nullptr;
        delete removed;
    }
}

void TZqWizard::PagesCleared(TZqList *)
{
    // Deactivating first means neither m_activePage nor m_previousPage is left pointing at a freed
    // page. The items are still in the list at this point, so the loop can reach them.
    ActivatePage(nullptr);
    m_previousPage = nullptr;
    for (int i = 0; i < PageCount(); ++i) {
        TZqWizardPage *page = PageAt(i);
        page->m_wizard = nullptr;
        delete page;
    }
}

void TZqWizard::PageReplaced(TZqList *, const TZqListChange &change)
{
    // While sorting, slots are swapped on purpose and keep their indices. Outside sorting, a
    // replaced slot takes its position as its index.
    if (m_sorting)
        return;
    PageAt(change.Index)->m_wizardIndex = change.Index;
}

void TZqWizard::PagesSwapped(TZqList *, int, int) {}

void TZqWizard::SortPages(int low, int high)
{
    // Quicksort by WizardIndex that swaps pages through SetItem1. m_sorting is restored on every
    // return, so nested calls leave it set until the outermost call ends. For example, indices 3,
    // 0, 2 become 0, 3, 2 after the first pass, then 0, 2, 3 once positions 1..2 are sorted.
    if (high - low < 1)
        return;
    QScopedValueRollback sorting(m_sorting, true);
    int i = low;
    int j = high;
    const int pivot = PageAt((low + high) / 2)->WizardIndex();
    while (i <= j) {
        while (PageAt(i)->WizardIndex() < pivot)
            ++i;
        while (PageAt(j)->WizardIndex() > pivot)
            --j;
        if (i <= j) {
            void *left = m_pages->GetItem1(i);
            m_pages->SetItem1(i, m_pages->GetItem1(j));
            m_pages->SetItem1(j, left);
            ++i;
            --j;
        }
    }
    if (low < j)
        SortPages(low, j);
    if (i < high)
        SortPages(i, high);
}

void TZqWizard::ActivatePage(TZqWizardPage *page)
{
    // An inactive page is refused; null is allowed and hides every page.
    if (page && !page->Active())
        throw Exception(QStringLiteral("Page cannot be activated. Page is deactivated. Set ") + page->objectName() +
                        QStringLiteral(".Active := true."));
    // A page that is not shown is disabled too, so nothing acts on its
    // controls unseen; the page carries the state, its controls keep their own.
    for (int i = 0; i < PageCount(); ++i) {
        if (PageAt(i) != page) {
            PageAt(i)->hide();
            PageAt(i)->setEnabled(false);
        }
    }
    // Records the page that was active before this call.
    m_previousPage = m_activePage;
    m_activePage = page;
    if (!page)
        return;

    page->setEnabled(true);
    page->show();
    page->raise();
    // Labels outside a layout keep their size: each takes its new text's.
    m_titleLabel->setText(GetPageCaption(page));
    m_titleLabel->adjustSize();
    m_subTitleLabel->setText(page->SubTitle());
    m_subTitleLabel->adjustSize();
    HideHeaderTextsOutsideHeader();

    // Positions [from, to) of the list.
    const auto anyActive = [this](int from, int to) {
        for (int i = qMax(0, from); i < qMin(to, PageCount()); ++i) {
            if (PageAt(i)->Active())
                return true;
        }
        return false;
    };
    // first and last look for active pages by list position before and after this page's index.
    // For example, with four pages indexed 0..3 and all active except 3, page 2 counts as last, so
    // Finish replaces Next.
    const bool first = !anyActive(0, page->WizardIndex());
    const bool last = !anyActive(page->WizardIndex() + 1, PageCount());

    const TZqWizardButtonTypeSet allowed = page->VisibleButtons();
    if (m_backButton)
        m_backButton->setVisible(!first && allowed.testFlag(wbtBack));
    if (m_nextButton)
        m_nextButton->setVisible(!last && allowed.testFlag(wbtNextOrFinish));
    if (m_finishButton)
        m_finishButton->setVisible(last && allowed.testFlag(wbtNextOrFinish));
    // ArrangeButtons puts Next and Finish at the same x, so the one in use is raised above the
    // other.
    if (last && m_finishButton)
        m_finishButton->raise();
    else if (m_nextButton)
        m_nextButton->raise();
    if (m_cancelButton)
        m_cancelButton->setVisible(allowed.testFlag(wbtCancel));

    // Focus and Help follow the visibility changes, so FocusDefaultButton sees which of Next and
    // Finish is shown. The buttons are arranged last to close the gaps left by hidden ones.
    FocusActivePage();
    EnableHelp();
    ArrangeButtons();
}

// A page without controls of its own, such as the last one, leaves the
// focus on the button Enter means there, never on Help.
void TZqWizard::FocusActivePage()
{
    if (m_activePage && !FocusFirstControl(m_activePage))
        FocusDefaultButton();
}

void TZqWizard::HoldHelp(bool held)
{
    // While held, Help stays disabled whatever the page's help link.
    m_helpHeld = held;
    EnableHelp();
}

void TZqWizard::EnableHelp()
{
    if (m_helpButton)
        m_helpButton->setEnabled(!m_helpHeld && m_activePage && !m_activePage->HelpURL().isEmpty());
}

// The first control of the container, in reading order, that can take the
// focus from the keyboard.
bool TZqWizard::FocusFirstControl(QWidget *container)
{
    const QList<QWidget *> controls = ReadingOrder::Controls(*container);
    // Returning false lets the caller fall back to a button.
    if (controls.isEmpty())
        return false;
    controls.first()->setFocus(Qt::TabFocusReason);
    return true;
}

void TZqWizard::FocusDefaultButton()
{
    // Next when it is shown, otherwise Finish. Nothing takes the focus if that button is hidden or
    // disabled.
    QAbstractButton *button = IsShown(m_nextButton) ? m_nextButton : m_finishButton;
    if (IsUsable(button))
        button->setFocus(Qt::OtherFocusReason);
}

QString TZqWizard::GetPageCaption(const TZqWizardPage *page) const
{
    if (!page)
        return {};
    // Counts only pages that are active and enabled for counting. For example, with five pages,
    // the second inactive and the fourth (index 3) shown, the result is "Title (3/4)".
    const auto counted = [](const TZqWizardPage *candidate) {
        return candidate->Active() && candidate->EnableForPageCount();
    };
    int position = 0;
    int total = 0;
    for (int i = 0; i < PageCount(); ++i) {
        if (!counted(PageAt(i)))
            continue;
        ++total;
        if (i <= page->WizardIndex())
            ++position;
    }
    // The counter appears only when both the design and the page ask for it.
    if (m_design.ShowPageCounter() && page->ShowPageCounter())
        return page->Title() + QStringLiteral(" (%1/%2)").arg(position).arg(total);
    return page->Title();
}

void TZqWizard::UpdateTitle()
{
    if (!m_activePage)
        return;
    m_titleLabel->setText(GetPageCaption(m_activePage));
    m_titleLabel->adjustSize();
}

// ---------------------------------------------------------------------------
// Steps

void TZqWizard::Next()
{
    // A step that pumps events may see Enter again; it runs only once.
    if (m_stepRunning)
        return;
    // Restored on every exit, including the throw below.
    QScopedValueRollback running(m_stepRunning, true);
    bool cancel = false;
    // A handler that sets cancel stops the step before any page changes.
    if (OnNextChanging)
        OnNextChanging(this, cancel);
    if (cancel)
        return;
    if (!m_activePage)
        throw Exception(QStringLiteral("No active page!"));
    // Moves to the next active page. If there is none, the page stays and OnNextChange still
    // fires.
    for (int i = m_activePage->WizardIndex() + 1; i < PageCount(); ++i) {
        if (PageAt(i)->Active()) {
            ActivatePage(PageAt(i));
            break;
        }
    }
    if (OnNextChange)
        OnNextChange(this);
}

void TZqWizard::Back()
{
    if (m_stepRunning)
        return;
    QScopedValueRollback running(m_stepRunning, true);
    bool cancel = false;
    if (OnBackChanging)
        OnBackChanging(this, cancel);
    if (cancel)
        return;
    if (!m_activePage)
        throw Exception(QStringLiteral("No active page!"));
    // Walks back to the nearest earlier active page; the bound check keeps i inside the list.
    for (int i = m_activePage->WizardIndex() - 1; i >= 0; --i) {
        if (i < PageCount() && PageAt(i)->Active()) {
            ActivatePage(PageAt(i));
            return;
        }
    }
    if (OnBackChange)
        OnBackChange(this);
}

void TZqWizard::CancelClick()
{
    if (OnCancelClick)
        OnCancelClick(this);
}

void TZqWizard::FinishClick()
{
    // The same one-run guard as Next and Back; Cancel and Help have none.
    if (m_stepRunning)
        return;
    QScopedValueRollback running(m_stepRunning, true);
    if (OnFinishClick)
        OnFinishClick(this);
}

void TZqWizard::HelpClick()
{
    // Passes the active page's index and help link, and does nothing without an active page.
    if (m_activePage && OnHelpClick)
        OnHelpClick(this, m_activePage->WizardIndex(), m_activePage->HelpURL());
}

// Enter goes to Next, or to Finish where Finish stands in its place; Escape
// to Cancel. A hidden or disabled button is never pressed by a key.
void TZqWizard::HandleKey(QObject *, int &key)
{
    try {
        if (key == KeyEnter) {
            if (IsShown(m_nextButton)) {
                if (IsUsable(m_nextButton))
                    Next();
            } else if (IsUsable(m_finishButton)) {
                FinishClick();
            }
        } else if (key == KeyEscape) {
            if (IsUsable(m_cancelButton))
                CancelClick();
        }
    } catch (const Exception &error) {
        platform::Interaction().ShowMessage(error.Message());
    }
}

// A wizard that was hidden as its page was activated (disabled with it, no
// control of the page could take the focus) gives the page the focus as it opens.
bool TZqWizard::event(QEvent *event)
{
    // ShowToParent arrives each time the wizard is shown within its parent.
    if (event->type() == QEvent::ShowToParent)
        FocusActivePage();
    return QWidget::event(event);
}

void TZqWizard::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the wizard itself get the same Enter and Escape handling as keys from a
    // page.
    int key = WindowsKey(event);
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    HandleKey(this, key);
    event->accept();
}

bool TZqWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nextButton || watched == m_finishButton) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // The first focus goes to the page's first control, not to Next;
            // a user who tabs to Next means Next.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            if (m_pendingFocus) {
                m_pendingFocus = false;
                if (m_activePage && !byTab)
                    FocusFirstControl(m_activePage);
            }
            break;
        }
        case QEvent::Enter:
        case QEvent::MouseMove:
            // Once the mouse has touched the button, a later focus is the user's own and is left
            // alone.
            m_pendingFocus = false;
            break;
        default:
            break;
        }
    }
    // The event is never consumed; the button still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Look

void TZqWizard::DesignPropertiesChanged(TZqWizardDesignProperties *sender)
{
    // Changes from any other design object are ignored.
    if (sender != &m_design)
        return;
    ArrangeButtons();
    ApplyPanelBevels();
    UpdateTitle();
    LayoutHeader();
}

void TZqWizard::ArrangeButtons()
{
    if (!m_buttonPanel)
        return;
    // Places buttons from right to left, each moving x past itself plus its gap. For example, in a
    // 632-wide panel with 75-wide buttons in the middle order, Next and Finish go at 547, Cancel
    // at 462 and Back at 377.
    int x = m_buttonPanel->width() - RightMargin;
    const auto place = [&x](QAbstractButton *button, int gap) {
        button->move(x - button->width(), button->y());
        x = button->x() - gap;
    };
    const auto placeNextOrFinish = [&] {
        // When both exist and one is shown, they share the wider one's width, so switching between
        // them never moves the other buttons.
        if (m_nextButton && m_finishButton && (IsShown(m_nextButton) || IsShown(m_finishButton))) {
            const int left = x - qMax(m_nextButton->width(), m_finishButton->width());
            m_nextButton->move(left, m_nextButton->y());
            m_finishButton->move(left, m_finishButton->y());
            x = left - ButtonGap;
            return;
        }
        for (QAbstractButton *button : {m_nextButton, m_finishButton}) {
            if (IsShown(button))
                place(button, ButtonGap);
        }
    };

    if (m_design.ButtonSortStyle() == bssCancelRight) {
        if (IsShown(m_cancelButton))
            place(m_cancelButton, CancelRightGap);
        placeNextOrFinish();
    } else {
        placeNextOrFinish();
        if (IsShown(m_cancelButton))
            place(m_cancelButton, ButtonGap);
    }
    if (IsShown(m_backButton))
        place(m_backButton, ButtonGap);

    if (m_helpButton)
        m_helpButton->move(HelpLeft, m_helpButton->y());
    const int panelHeight = m_buttonPanel->height();
    // Every button present, whether shown or hidden, is centred vertically in the panel.
    for (QWidget *button : {static_cast<QWidget *>(m_backButton), static_cast<QWidget *>(m_nextButton),
                            static_cast<QWidget *>(m_finishButton), static_cast<QWidget *>(m_cancelButton),
                            static_cast<QWidget *>(m_helpButton)}) {
        if (button)
            button->move(button->x(), (panelHeight - button->height()) / 2);
    }
}

void TZqWizard::ApplyPanelBevels()
{
    if (!m_headerPanel)
        return;
    const TPanelBevelSet bevels = m_design.PanelBevels();
    m_headerPanel->SetRaisedBevel(bevels.testFlag(pbHeader));
    m_mainPanel->SetRaisedBevel(bevels.testFlag(pbMain));
    m_buttonPanel->SetRaisedBevel(bevels.testFlag(pbButton));
}

void TZqWizard::LayoutHeader()
{
    if (!m_headerIcon)
        return;
    const int iconWidth = m_headerIcon->width();
    // With the icon on the right, the texts use their offsets alone. With the icon on the left,
    // the texts start after the icon plus twice its x offset; for example, an offset of 10 and a
    // 48-wide icon start them at 68 plus their own offsets.
    if (!m_design.HeaderIconLeft()) {
        m_headerIcon->move(m_headerPanel->width() - m_design.HeaderIconOffsetX() - iconWidth,
                           m_design.HeaderIconOffsetY());
        m_titleLabel->move(m_design.TitleOffsetX(), m_design.TitleOffsetY());
        m_subTitleLabel->move(m_design.SubTitleOffsetX(), m_design.SubTitleOffsetY());
    } else {
        const int textLeft = 2 * m_design.HeaderIconOffsetX() + iconWidth;
        m_headerIcon->move(m_design.HeaderIconOffsetX(), m_design.HeaderIconOffsetY());
        m_titleLabel->move(textLeft + m_design.TitleOffsetX(), m_design.TitleOffsetY());
        m_subTitleLabel->move(textLeft + m_design.SubTitleOffsetX(), m_design.SubTitleOffsetY());
    }
    HideHeaderTextsOutsideHeader();
}

// A design may place a text above the header, where the header clips it
// away: it is not shown, so it is hidden and nothing reports it as showing.
void TZqWizard::HideHeaderTextsOutsideHeader()
{
    for (QLabel *label : {m_titleLabel, m_subTitleLabel})
        label->setVisible(m_headerPanel->rect().intersects(label->geometry()));
}

void TZqWizard::SetHeaderIcon(const QImage &icon)
{
    m_headerIconPicture = icon;
    m_headerIcon->setPixmap(QPixmap::fromImage(icon));
    // The label takes the image's size before LayoutHeader reads that width. A null image gives a
    // width of 0 and leaves the label hidden.
    m_headerIcon->resize(icon.size());
    LayoutHeader();
    m_headerIcon->setVisible(!icon.isNull());
}

const QImage &TZqWizard::BackgroundHeader() const
{
    return m_headerPanel->BackgroundImg();
}

void TZqWizard::SetBackgroundHeader(const QImage &picture)
{
    m_headerPanel->SetBackgroundImg(picture);
}

const QImage &TZqWizard::BackgroundMain() const
{
    return m_mainPanel->BackgroundImg();
}

void TZqWizard::SetBackgroundMain(const QImage &picture)
{
    m_mainPanel->SetBackgroundImg(picture);
}

const QImage &TZqWizard::BackgroundButton() const
{
    return m_buttonPanel->BackgroundImg();
}

void TZqWizard::SetBackgroundButton(const QImage &picture)
{
    m_buttonPanel->SetBackgroundImg(picture);
}

void TZqWizard::SetHeaderPanelHight(int height)
{
    m_headerHeight = height;
    // Each height change lays out the panels, pages and buttons again at once.
    LayoutPanels();
}

void TZqWizard::SetButtonPanelHight(int height)
{
    m_buttonHeight = height;
    LayoutPanels();
}

void TZqWizard::LayoutPanels()
{
    if (!m_headerPanel)
        return;
    const int w = width();
    const int h = height();
    m_headerPanel->setGeometry(0, 0, w, m_headerHeight);
    m_buttonPanel->setGeometry(0, h - m_buttonHeight, w, m_buttonHeight);
    // The main panel gets the remaining height and is never negative. For example, a height of 420
    // with a 60 header and 50 for buttons leaves 310.
    m_mainPanel->setGeometry(0, m_headerHeight, w, qMax(0, h - m_headerHeight - m_buttonHeight));
    for (int i = 0; i < PageCount(); ++i)
        PageAt(i)->setGeometry(m_mainPanel->geometry());
    ArrangeButtons();
    LayoutHeader();
}

void TZqWizard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}
