#pragma once

#include "app/shell/BackupAppSubManager.h"

#include <QObject>
#include <QString>

class TZqWizard;

// Binds one wizard of the main window to a sub-manager: the wizard's steps
// ask the manager's checks first, and while the wizard is open the window's
// close button and menu buttons are out of the way.
class TWizardSubManager : public QObject, public TBackupAppSubManager
{
    Q_OBJECT

public:
    // Binds the wizard; the manager starts inactive.
    TWizardSubManager(TBackupAppManager &owner, TZqWizard *wizard);

    // Raises an exception while the wizard is open.
    virtual void SetWizard(TZqWizard *wizard);
    virtual void EnableWizardButtons();
    virtual bool CanLeavePage();
    virtual bool CanCancel();
    virtual bool CanFinish();
    virtual void WizardNextChanging(QObject *sender, bool &cancel);
    virtual void WizardBackChanging(QObject *sender, bool &cancel);
    virtual void WizardCancelClick(QObject *sender);
    virtual void WizardFinishClick(QObject *sender);
    virtual void WizardNextChange(QObject *sender);
    virtual void WizardHelpClick(QObject *sender, int pageIndex, const QString &helpUrl);
    virtual void BindEvents();
    // Subclasses bind the click events of their pages' controls here.
    virtual void PageControlClick(QObject *sender);
    // Opens the wizard at its first active page; False when its set-up
    // ended with an EAbort (the user has been told why).
    virtual bool Activate();
    // Closes the wizard and gives the main window its buttons back.
    virtual void Deactivate();

    TZqWizard *Wizard() const { return m_wizard; }
    bool Active() const { return m_active; }

    // The first page of that type (compared exactly) is switched on or off.
    void SetPageActive(const QString &pageType, bool active);
    bool IsPageActive(const QString &pageType) const;
    // Whether the page shown is of that type (trimmed, ignoring case).
    bool IsCurrentPageType(const QString &pageType) const;

protected:
    void SetMainFormCloseEnabled(bool enabled) const;
    void SetMainMenuReachable(bool reachable) const;

private:
    TZqWizard *m_wizard = nullptr;
    bool m_active = false;
};
