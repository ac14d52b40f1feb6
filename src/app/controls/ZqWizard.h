/*
 * Declares a wizard page panel and the wizard widget that hosts such pages, and ties the two
 * together. A page keeps a guarded pointer to its wizard and a flag telling whether it has joined
 * it. The two classes are friends, so each can reach the other's private members. The wizard owns
 * its page list and has virtual hooks for additions, deletions, clears, replacements, swaps and
 * sorting of that list. It keeps its look in a TZqWizardDesignProperties value and its steps in
 * the Changing/Change callbacks.
 */
#pragma once

#include "app/controls/BgImgPanelUnit.h"
#include "app/controls/ZqList.h"
#include "app/controls/ZqWizardProperties.h"
#include "app/controls/ZqWizardTypes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;
class TZqImageButton;
// Declared ahead because the page keeps a pointer to the wizard before the wizard class is
// defined.
class TZqWizard;

// One page of a wizard. It joins the wizard that is its parent once it has a
// WizardIndex, and forwards Enter and Escape typed in its controls.
class TZqWizardPage : public TBgImgPanel
{
    Q_OBJECT

public:
    using TKeyPressHandler = std::function<void(QObject *sender, int &key)>;

    explicit TZqWizardPage(QWidget *parent = nullptr);
    ~TZqWizardPage() override;

    const QString &Title() const { return m_title; }
    virtual void SetTitle(const QString &title);
    const QString &SubTitle() const { return m_subTitle; }
    virtual void SetSubTitle(const QString &subTitle);
    const QString &HelpURL() const { return m_helpUrl; }
    void SetHelpURL(const QString &url) { m_helpUrl = url; }
    const QString &PageType() const { return m_pageType; }
    void SetPageType(const QString &pageType) { m_pageType = pageType; }
    bool Active() const { return m_active; }
    virtual void SetActive(bool active);
    TZqWizardButtonTypeSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TZqWizardButtonTypeSet buttons) { m_visibleButtons = buttons; }
    bool ShowPageCounter() const { return m_showPageCounter; }
    void SetShowPageCounter(bool show) { m_showPageCounter = show; }
    bool EnableForPageCount() const { return m_enableForPageCount; }
    void SetEnableForPageCount(bool enable) { m_enableForPageCount = enable; }
    int WizardIndex() const { return m_wizardIndex; }
    virtual void SetWizardIndex(int index);

    // Reports m_registered, which tells whether the page has joined its wizard.
    bool Registered() const { return m_registered; }
    // Handlers take the key by reference, so a handler can change the value its caller sees
    // afterwards.
    virtual void SetKeyPressHandler(TKeyPressHandler handler) { m_keyPressHandler = std::move(handler); }

protected:
    // Same shape as TKeyPressHandler, so the key can be altered in place.
    virtual void ChildKeyPress(QObject *sender, int &key);
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Gives the wizard direct access to the page's private fields and helpers.
    friend class TZqWizard;
    TZqWizard *OwningWizard() const;
    void TryRegister();

    QString m_title;
    QString m_subTitle;
    QString m_helpUrl;
    QString m_pageType;
    bool m_active = true;
    // All three flags of TZqWizardButtonType are set, so a new page offers Back, Next-or-Finish
    // and Cancel. Help is not one of these flags.
    TZqWizardButtonTypeSet m_visibleButtons = wbtBack | wbtNextOrFinish | wbtCancel;
    bool m_showPageCounter = true;
    bool m_enableForPageCount = true;
    // The -1 default stands for no index yet, the state in which a page stays out of its wizard.
    int m_wizardIndex = -1;
    bool m_registered = false;
    // A QPointer becomes null on its own when the wizard is destroyed, so a page that outlives its
    // wizard does not keep a dangling pointer.
    QPointer<TZqWizard> m_wizard;
    TKeyPressHandler m_keyPressHandler;
};

// A wizard panel: a header with title, subtitle and icon, a page area and a
// row of Back, Next, Finish, Cancel and Help buttons. It walks the active
// pages in WizardIndex order and asks its owner before every step; what
// Cancel and Finish mean is left to the handlers.
class TZqWizard : public QWidget
{
    Q_OBJECT

public:
    explicit TZqWizard(QWidget *owner);
    ~TZqWizard() override;

    // Pages
    TZqList *WizardPages() const { return m_pages.get(); }
    int PageCount() const;
    TZqWizardPage *PageByIndex(int index) const;
    TZqWizardPage *PageAt(int position) const;
    TZqWizardPage *ActivePage() const { return m_activePage; }
    TZqWizardPage *PreviousPage() const { return m_previousPage; }
    void ActivateFirstPage();
    virtual void ActivatePage(TZqWizardPage *page);
    virtual void UpdateTitle();
    virtual int ActivePageCount() const;
    virtual QString GetPageCaption(const TZqWizardPage *page) const;

    // Steps, as the buttons and keys take them.
    virtual void Next();
    virtual void Back();
    virtual void CancelClick();
    virtual void FinishClick();
    virtual void HelpClick();
    // The Next button's click, for automatic runs: the same road as the user's.
    void ClickNext();
    // Has the TKeyPressHandler shape (sender, key by reference), so it fits where a page expects
    // its handler.
    virtual void HandleKey(QObject *sender, int &key);
    // While held, Help is disabled whatever the page offers (as while a run
    // works, which its message would hold up); released, it follows the page.
    void HoldHelp(bool held);

    // Buttons
    QAbstractButton *BackButton() const { return m_backButton; }
    QAbstractButton *NextButton() const { return m_nextButton; }
    QAbstractButton *FinishButton() const { return m_finishButton; }
    QAbstractButton *CancelButton() const { return m_cancelButton; }
    // Unlike the other four buttons, Help is a TZqImageButton and has no setter, so it cannot be
    // swapped out.
    TZqImageButton *HelpButton() const { return m_helpButton; }
    void SetBackButton(QAbstractButton *button);
    void SetNextButton(QAbstractButton *button);
    void SetFinishButton(QAbstractButton *button);
    void SetCancelButton(QAbstractButton *button);
    QString ButtonBackCaption() const;
    void SetButtonBackCaption(const QString &caption);
    QString ButtonNextCaption() const;
    void SetButtonNextCaption(const QString &caption);
    QString ButtonCancelCaption() const;
    void SetButtonCancelCaption(const QString &caption);
    QString ButtonFinishCaption() const;
    void SetButtonFinishCaption(const QString &caption);
    QString ButtonHelpCaption() const;
    void SetButtonHelpCaption(const QString &caption);

    // Look
    TZqWizardDesignProperties &DesignProperties() { return m_design; }
    QLabel *TitleLabel() const { return m_titleLabel; }
    QLabel *SubTitleLabel() const { return m_subTitleLabel; }
    const QImage &HeaderIcon() const { return m_headerIconPicture; }
    virtual void SetHeaderIcon(const QImage &icon);
    const QImage &BackgroundHeader() const;
    virtual void SetBackgroundHeader(const QImage &picture);
    const QImage &BackgroundMain() const;
    virtual void SetBackgroundMain(const QImage &picture);
    const QImage &BackgroundButton() const;
    virtual void SetBackgroundButton(const QImage &picture);
    // The getter and setter names keep the spelling Hight.
    int HeaderPanelHight() const { return m_headerHeight; }
    virtual void SetHeaderPanelHight(int height);
    int ButtonPanelHight() const { return m_buttonHeight; }
    virtual void SetButtonPanelHight(int height);
    TBgImgPanel *HeaderPanel() const { return m_headerPanel; }
    TBgImgPanel *MainPanel() const { return m_mainPanel; }
    TBgImgPanel *ButtonPanel() const { return m_buttonPanel; }

    // The Changing handlers get a cancel flag they may set to stop the step. The Change handlers
    // get only the sender.
    TZqWizardClickEvent OnNextChanging;
    TZqWizardClickEvent OnBackChanging;
    TZqWizardNotifyEvent OnNextChange;
    TZqWizardNotifyEvent OnBackChange;
    TZqWizardNotifyEvent OnCancelClick;
    TZqWizardNotifyEvent OnFinishClick;
    // Gets a page index and a help URL alongside the sender.
    TZqWizardHelpClick OnHelpClick;

protected:
    // An empty tag type whose only use is to select the deferred constructor overload.
    struct DeferConstruction
    {
    };
    // For subclasses: builds nothing until they call Construct(), so that
    // the hooks below run in their overridden form.
    TZqWizard(QWidget *owner, DeferConstruction);
    // Virtual calls made inside a base constructor reach TZqWizard's own versions. A subclass that
    // overrides the hooks therefore uses DeferConstruction and calls this from its own constructor
    // body, where its overrides are in effect.
    void Construct();

    // Empty in the base class, like LoadSkinPictures and SetFonts. They are places for a subclass
    // to add its own panel sizes, pictures and fonts.
    virtual void SetPanelSizes() {}
    virtual void LoadSkinPictures() {}
    virtual void CreateButtons();
    virtual void SetFonts() {}
    virtual void ArrangeButtons();
    virtual void ApplyPanelBevels();
    virtual void LayoutHeader();
    void HideHeaderTextsOutsideHeader();
    // Protected and virtual, so a subclass can react to page list changes. PagesSwapped gets the
    // two indices that traded places.
    virtual void PageAdded(TZqList *sender, const TZqListChange &change);
    virtual void PageDeleted(TZqList *sender, const TZqListChange &change);
    virtual void PagesCleared(TZqList *sender);
    virtual void PageReplaced(TZqList *sender, const TZqListChange &change);
    virtual void PagesSwapped(TZqList *sender, int index1, int index2);
    // Takes a low and a high bound, so it can sort part of the page list.
    virtual void SortPages(int low, int high);

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives TZqWizardPage access to the private members below, such as AddPage and ForgetPage.
    friend class TZqWizardPage;
    // Covers only the four replaceable buttons. Help has no role here and is reached through
    // HelpClick.
    enum class ButtonRole { Back, Next, Finish, Cancel };

    void AddPage(TZqWizardPage *page);
    void ForgetPage(TZqWizardPage *page);
    // Takes the member pointer by reference, so one routine can fill any of the four button slots.
    // The role is the same value ButtonClicked receives.
    void InstallButton(QAbstractButton *&slot, QAbstractButton *button, ButtonRole role);
    void ButtonClicked(ButtonRole role);
    void DesignPropertiesChanged(TZqWizardDesignProperties *sender);
    void LayoutPanels();
    bool IsShown(const QAbstractButton *button) const;
    bool IsUsable(const QAbstractButton *button) const;
    bool FocusFirstControl(QWidget *container);
    void FocusDefaultButton();
    void FocusActivePage();
    void EnableHelp();

    // Held by value, so its lifetime is the wizard's own.
    TZqWizardDesignProperties m_design;
    // Owned by the wizard. The raw pointer that WizardPages hands out is only valid while the
    // wizard exists.
    std::unique_ptr<TZqList> m_pages;
    TBgImgPanel *m_headerPanel = nullptr;
    TBgImgPanel *m_mainPanel = nullptr;
    TBgImgPanel *m_buttonPanel = nullptr;
    // The label that shows the icon. The image itself is kept in m_headerIconPicture, which
    // HeaderIcon returns.
    QLabel *m_headerIcon = nullptr;
    QImage m_headerIconPicture;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subTitleLabel = nullptr;
    QAbstractButton *m_backButton = nullptr;
    QAbstractButton *m_nextButton = nullptr;
    QAbstractButton *m_finishButton = nullptr;
    QAbstractButton *m_cancelButton = nullptr;
    TZqImageButton *m_helpButton = nullptr;
    TZqWizardPage *m_activePage = nullptr;
    TZqWizardPage *m_previousPage = nullptr;
    // Default heights of the header panel and the button panel.
    int m_headerHeight = 65;
    int m_buttonHeight = 51;
    bool m_pendingFocus = true;
    bool m_stepRunning = false;
    // Stored by HoldHelp.
    bool m_helpHeld = false;
    bool m_sorting = false;
};
