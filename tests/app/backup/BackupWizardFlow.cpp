/*
 * Drives the real application through the backup wizard step by step, as a user would. The
 * constructor writes a program file and makes a host backup folder. It then replaces the folder
 * dialog with a function that returns that folder and starts the application. The destructor puts
 * the previous dialog function back. Each navigation step asserts the page it should reach, so a
 * test fails at the first wrong page. Controls are looked up by object name, in the backup wizard
 * before the rest of the form.
 */
#include "app/backup/BackupWizardFlow.h"

#include "app/backup/BackupWizardPages.h"
#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/shell/StartApplication.h"
#include "functions/ZqCommonFunctions.h"
#include "platform/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace testflow {

BackupWizardFlow::BackupWizardFlow(samplemachine::MachineKind kind, const QString &programFile) : m_machine(kind)
{
    // The prefix gets the program file even when another program is given.
    Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
    const QString program = programFile.isEmpty() ? Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")
                                                  : programFile;
    m_backupFolder = Prefix().HostPath("backups");
    QDir().mkpath(m_backupFolder);
    // The stub hands back the backup folder in its Windows form, so the folder button on the
    // target page fills in the folder without any dialog. The function it replaces is kept for the
    // destructor.
    m_previousBrowser = SetBrowseForFolderFunction(
        [folder = m_backupFolder](const QString &, const QString &) { return platform::WindowsPath(folder); });
    m_manager = StartApplication(m_form, {program});
    // Messages shown while starting are dropped, so Shown() holds only what the test's own steps
    // bring up.
    User().shownIds.clear();
}

BackupWizardFlow::~BackupWizardFlow()
{
    // The application is stopped before the earlier browse function is restored.
    m_manager.reset();
    SetBrowseForFolderFunction(m_previousBrowser);
}

QString BackupWizardFlow::TargetName() const
{
    // For example, "Outlook - " + DateStamp() + ".kel", the same stamp the wizard puts in the name
    // it proposes.
    return QStringLiteral("Outlook - ") + DateStamp() + QStringLiteral(".kel");
}

void BackupWizardFlow::Click(const char *objectName)
{
    // The restore wizard has controls of the same names: the backup wizard's come first.
    const QString name = QString::fromLatin1(objectName);
    auto *button = m_form.BackupWizard->findChild<QAbstractButton *>(name);
    if (!button)
        button = m_form.findChild<QAbstractButton *>(name);
    // A failed ASSERT here returns from this helper only. The test goes on and fails at its next
    // check.
    ASSERT_NE(button, nullptr) << objectName;
    Click(button);
}

void BackupWizardFlow::Click(QAbstractButton *button)
{
    // A click on a hidden button would do nothing, so the button must be visible for the click to
    // act as a user's.
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    // A check box takes clicks on its box and caption only, which start at its left.
    const QPoint where = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

void BackupWizardFlow::PressEnter()
{
    // Return goes to the active page, which then reacts as its own key handling decides.
    QTest::keyClick(Wizard().ActivePage(), Qt::Key_Return);
}

void BackupWizardFlow::UntickAllDataFiles()
{
    QTreeWidget *list = m_form.BackupPages->saveOLDatafilesListViewFrame->DataFilesLV;
    list->setFocus();
    // Space toggles each row. Rows end up unticked only if they were ticked before.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        list->setCurrentItem(list->topLevelItem(row));
        QTest::keyClick(list, Qt::Key_Space);
    }
}

QString BackupWizardFlow::ActivePageName() const
{
    const TZqWizardPage *page = m_form.BackupWizard->ActivePage();
    // With no active page, the result is an empty string, so a comparison with a page name fails
    // instead of crashing.
    return page ? page->objectName() : QString();
}

QString BackupWizardFlow::Label(const char *objectName) const
{
    const QString name = QString::fromLatin1(objectName);
    const auto *label = m_form.BackupWizard->findChild<QLabel *>(name);
    if (!label)
        label = m_form.findChild<QLabel *>(name);
    // The placeholder makes a failed comparison show that the label was never found.
    return label ? label->text() : QStringLiteral("<no label>");
}

void BackupWizardFlow::OpenAtCategoryPage()
{
    // The form must be shown and exposed first, because Click insists that its button be visible.
    m_form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_form));
    Click("StartBackupBt");
    ASSERT_EQ(ActivePageName(), "saveBackupMethodePage");
    Click("saveStartManualBackupBt");
    ASSERT_EQ(ActivePageName(), "saveProfileSelectionPage");
    QComboBox *profiles = m_form.BackupPages->saveSourceProfileCB;
    // The profile is chosen by its text, so the order of profiles in the box does not matter.
    profiles->setCurrentIndex(profiles->findText(QStringLiteral("Outlook")));
    ClickNext();
    ASSERT_EQ(ActivePageName(), "saveDatafileSelectionPage");
    ClickNext();
    ASSERT_EQ(ActivePageName(), "saveDataSelectionPage");
    // Ticks every category. The data-file page was passed with its defaults.
    Click("SelectAllBt");
}

void BackupWizardFlow::OpenAtTargetPage()
{
    OpenAtCategoryPage();
    ClickNext();
    ASSERT_EQ(ActivePageName(), "savePFCEPage");
}

void BackupWizardFlow::FillTargetPage(const QString &comment, const QString &password, const QString &verification,
                                      bool encrypt)
{
    TBackupWizardPages &pages = *m_form.BackupPages;
    Click("savePathEditFolderButton");
    QTest::keyClicks(pages.saveCommentEdit, comment);
    // The box is clicked only when its state differs from the wanted one. Clicking it blindly
    // would undo a box that is already set.
    if (pages.saveEncryptCB->isChecked() != encrypt)
        Click(pages.saveEncryptCB);
    // The password fields are typed into only when encrypting. They follow the box's state.
    if (encrypt) {
        QTest::keyClicks(pages.savePasswordEdit, password);
        QTest::keyClicks(pages.saveVerifyPasswordEdit, verification);
    }
}

void BackupWizardFlow::WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // WriteOnly empties any earlier file. If the file cannot be opened, only this helper stops.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray BackupWizardFlow::ReadFile(const QString &path)
{
    QFile file(path);
    // The placeholder keeps an absent file apart from an empty one in comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace testflow
