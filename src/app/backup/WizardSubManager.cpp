/*
 * Connects a wizard's button events to overridable checks of a sub-manager, and hides the main
 * form's close and menu buttons while the wizard is open. SetWizard installs callbacks that call
 * this object's virtual handlers, and it refuses a new wizard while one is active. Activate
 * enables the wizard buttons, shows the first page and locks the main form. Cancel and Finish call
 * Deactivate when CanCancel or CanFinish allow it, and Deactivate undoes the lock. Subclasses
 * override the Can* checks and BindEvents.
 */
#include "app/backup/WizardSubManager.h"

#include "app/controls/ZqWizard.h"
#include "app/shell/Abort.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "platform/Exception.h"

#include <QAbstractButton>

TWizardSubManager::TWizardSubManager(TBackupAppManager &owner, TZqWizard *wizard) : TBackupAppSubManager(owner)
{
    // Subclasses bind their controls in their own constructors, once they exist.
    TWizardSubManager::SetWizard(wizard);
}

void TWizardSubManager::SetWizard(TZqWizard *wizard)
{
    // Swapping the wizard while it is open would move its callbacks to a different wizard mid-run.
    if (m_active)
        throw Exception(
            QStringLiteral("Es kann kein neuer Wizard gesetzt werden, während der Wizard aktiv ist!"));
    ZqAssert(wizard != nullptr, QStringLiteral("Als Wizard wurde NIL übergeben!"));
    m_wizard = wizard;
    // Each callback captures this and calls the virtual handler, so a subclass's override is the
    // one that runs.
    m_wizard->OnBackChanging = [this](QObject *sender, bool &cancel) { WizardBackChanging(sender, cancel); };
    m_wizard->OnNextChanging = [this](QObject *sender, bool &cancel) { WizardNextChanging(sender, cancel); };
    m_wizard->OnCancelClick = [this](QObject *sender) { WizardCancelClick(sender); };
    m_wizard->OnFinishClick = [this](QObject *sender) { WizardFinishClick(sender); };
    m_wizard->OnNextChange = [this](QObject *sender) { WizardNextChange(sender); };
    // When called from the constructor, this virtual call runs the base BindEvents, because the
    // subclass is not built yet.
    BindEvents();
}

void TWizardSubManager::EnableWizardButtons()
{
    // Buttons the wizard lacks come back null and are skipped.
    for (QAbstractButton *button : {m_wizard->FinishButton(), m_wizard->NextButton(), m_wizard->CancelButton(),
                                    m_wizard->BackButton()})
        if (button)
            button->setEnabled(true);
}

bool TWizardSubManager::CanLeavePage()
{
    return true;
}

bool TWizardSubManager::CanCancel()
{
    return true;
}

bool TWizardSubManager::CanFinish()
{
    return true;
}

void TWizardSubManager::WizardNextChanging(QObject *, bool &cancel)
{
    ZqAssert(m_wizard != nullptr, QStringLiteral("Wizard wurde nicht initialisiert"));
    // Setting cancel stops the wizard from moving on while the page reports it cannot be left.
    cancel = !CanLeavePage();
}

void TWizardSubManager::WizardBackChanging(QObject *, bool &cancel)
{
    ZqAssert(m_wizard != nullptr, QStringLiteral("Wizard wurde nicht initialisiert"));
    // Going back is always allowed.
    cancel = false;
}

void TWizardSubManager::WizardCancelClick(QObject *)
{
    if (CanCancel())
        Deactivate();
}

void TWizardSubManager::WizardFinishClick(QObject *)
{
    if (CanFinish())
        Deactivate();
}

void TWizardSubManager::WizardNextChange(QObject *) {}

void TWizardSubManager::WizardHelpClick(QObject *, int, const QString &helpUrl)
{
    ShowHelpTopic(helpUrl);
}

void TWizardSubManager::BindEvents()
{
    m_wizard->OnHelpClick = [this](QObject *sender, int pageIndex, const QString &helpUrl) {
        WizardHelpClick(sender, pageIndex, helpUrl);
    };
}

void TWizardSubManager::PageControlClick(QObject *) {}

bool TWizardSubManager::Activate()
{
    ZqAssert(m_wizard != nullptr, QStringLiteral("Wizard wurde nicht initialisiert"));
    const bool wasActive = m_active;
    m_active = true;
    // m_active is set before the buttons are enabled and put back to its earlier value if that
    // throws. An EAbort turns into false; any other exception passes on.
    try {
        EnableWizardButtons();
    } catch (const EAbort &) {
        m_active = wasActive;
        return false;
    } catch (...) {
        m_active = wasActive;
        throw;
    }
    m_wizard->ActivateFirstPage();
    m_wizard->show();
    m_wizard->raise();
    // The main form is locked only after the wizard is shown, so an aborted set-up leaves it
    // untouched.
    SetMainFormCloseEnabled(false);
    SetMainMenuReachable(false);
    // Menu items are re-evaluated after m_active changes, here and in Deactivate.
    Owner().EnableMenuItems();
    return true;
}

void TWizardSubManager::Deactivate()
{
    ZqAssert(m_wizard != nullptr, QStringLiteral("Wizard ist nicht initialisiert!"));
    // The menu is reachable again before the wizard goes, so the focus can
    // move from the hidden wizard onto it.
    SetMainMenuReachable(true);
    m_wizard->hide();
    m_wizard->lower();
    m_active = false;
    SetMainFormCloseEnabled(true);
    Owner().EnableMenuItems();
}

void TWizardSubManager::SetMainFormCloseEnabled(bool enabled) const
{
    // The close button is found by its object name; if there is no form or no such button, nothing
    // happens.
    if (TBackupAppMainForm *form = MainForm())
        if (auto *close = form->findChild<QWidget *>(QStringLiteral("appCloseBt")))
            close->setEnabled(enabled);
}

// The wizard lies over the main menu, whose panel the main form hides while
// it is covered; the title bar's menus are hidden here while the wizard is
// open, and disabled too, so no accessibility action opens them unseen.
void TWizardSubManager::SetMainMenuReachable(bool reachable) const
{
    TBackupAppMainForm *form = MainForm();
    if (!form)
        return;
    for (QWidget *button : {static_cast<QWidget *>(form->ProgramMenuBt), static_cast<QWidget *>(form->ExtrasMenuBt),
                            static_cast<QWidget *>(form->HelpMenuBt)}) {
        button->setVisible(reachable);
        button->setEnabled(reachable);
    }
}

void TWizardSubManager::SetPageActive(const QString &pageType, bool active)
{
    // Only the first page of that type changes; if no page matches, nothing changes.
    for (int index = 0; index < m_wizard->PageCount(); ++index) {
        TZqWizardPage *page = m_wizard->PageByIndex(index);
        if (page && page->PageType() == pageType) {
            page->SetActive(active);
            return;
        }
    }
}

bool TWizardSubManager::IsPageActive(const QString &pageType) const
{
    for (int index = 0; index < m_wizard->PageCount(); ++index) {
        const TZqWizardPage *page = m_wizard->PageByIndex(index);
        if (page && page->PageType() == pageType)
            return page->Active();
    }
    // False when no page has that type.
    return false;
}

bool TWizardSubManager::IsCurrentPageType(const QString &pageType) const
{
    const TZqWizardPage *page = m_wizard->ActivePage();
    // For example, a page type of " Summary" matches "SUMMARY".
    return page && page->PageType().trimmed().toUpper() == pageType.trimmed().toUpper();
}
