#pragma once

#include "app/controls/ZqKelWizard.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "fixtures/RecordingInteraction.h"
#include "fixtures/SampleMachine.h"
#include "functions/ZqRegistryFunctions.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace testflow {

// The program started on the sample Outlook machine, with the steps a user
// takes through the backup wizard: every step clicks or types into the
// widget a user would use, found by its object name.
class BackupWizardFlow : public testing::Test
{
protected:
    // The program is started from the prefix's "Program Files", or from the
    // host file given.
    explicit BackupWizardFlow(samplemachine::MachineKind kind = samplemachine::MachineKind::Sample,
                              const QString &programFile = {});
    ~BackupWizardFlow() override;

    TBackupAppMainForm &Form() { return m_form; }
    TBackupAppManager &Manager() { return *m_manager; }
    TZqKelWizard &Wizard() { return *m_form.BackupWizard; }
    fixtures::RecordingInteraction &User() { return m_recording.recorder(); }
    fixtures::TemporaryPrefix &Prefix() { return m_machine.Prefix(); }
    // The text IDs of every message shown so far.
    const QList<int> &Shown() { return User().shownIds; }

    // The folder the user picks for the backup (a host path) and the backup
    // file the wizard proposes there for the profile "Outlook".
    QString BackupFolder() const { return m_backupFolder; }
    QString TargetName() const;
    QString TargetFile() const { return m_backupFolder + u'/' + TargetName(); }

    // From the main menu: the backup button, the manual backup, the profile
    // "Outlook", all data files; then all categories and the target page.
    void OpenAtCategoryPage();
    void OpenAtTargetPage();
    // Picks the backup folder with the folder button and types the rest.
    void FillTargetPage(const QString &comment, const QString &password, const QString &verification,
                        bool encrypt = true);

    void Click(const char *objectName);
    void Click(QAbstractButton *button);
    void ClickNext() { Click(Wizard().NextButton()); }
    void ClickFinish() { Click(Wizard().FinishButton()); }
    void PressEnter();
    // Space on each row of the data-file list.
    void UntickAllDataFiles();
    QString ActivePageName() const;
    QString Label(const char *objectName) const;

    static void WriteFile(const QString &path, const QByteArray &content);
    static QByteArray ReadFile(const QString &path);

private:
    fixtures::SampleMachine m_machine;
    fixtures::ScopedRecording m_recording;
    QString m_backupFolder;
    TBrowseForFolderFunction m_previousBrowser;
    TBackupAppMainForm m_form;
    std::unique_ptr<TBackupAppManager> m_manager;
};

} // namespace testflow
