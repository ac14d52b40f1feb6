#pragma once

#include "app/controls/ZqKelWizard.h"
#include "app/shell/BackupAppMainForm.h"

#include <QList>
#include <QStringList>

class QDialog;

// Drives the main window's restore wizard as a user does: clicks, choices
// and the modal dialogs it opens.
class RestoreWizardDriver
{
public:
    explicit RestoreWizardDriver(TBackupAppMainForm &form) : m_form(form) {}

    TZqKelWizard &Wizard() const { return *m_form.RestoreWizard; }
    template <class T>
    T *Child(const char *name) const
    {
        return Wizard().findChild<T *>(QLatin1String(name));
    }

    bool Shown() const { return Wizard().isVisible(); }
    QString PageName() const;

    // The main menu's restore button.
    void Start();
    // The folder as the folder button chooses it.
    void ChooseFolder(const QString &folder);
    void Next();
    // Next on the first page, answering the password dialog with each
    // password in turn until it closes.
    void NextWithPasswords(const QStringList &passwords);
    // Next on the category page, answering the Firefox profile dialog: row r
    // (a backed-up profile) takes entry choices[r] of its list (0: not
    // restored, i: this computer's profile i - 1), the rest stay as offered;
    // then OK. Returns the backed-up profiles the dialog listed.
    QStringList NextAssigningFirefox(const QList<int> &choices);
    // Picks the quick-select entry of that text on the data-file page by typing it.
    void QuickSelect(const QString &entry);
    void Finish();
    void Cancel();

private:
    TBackupAppMainForm &m_form;
};
