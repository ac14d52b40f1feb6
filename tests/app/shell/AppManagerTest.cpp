/*
 * Starts the application manager on a temporary Wine prefix that holds a placeholder program file.
 * It checks how the first command-line argument picks a start mode and what messages follow, which
 * values the start records under the current user's key, and how a failure to record them is
 * hinted. It also covers the help, program and extras menus. The fixture creates the program file
 * in SetUp and records message boxes through ScopedRecording. One main form is kept across all
 * starts of a test. Stored reads a value back and reports <missing> when it is absent.
 */
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/KelInfoScreenFormUnit.h"
#include "app/shell/OLBackupAppManager.h"
#include "app/shell/StartApplication.h"
#include "fixtures/ModalScript.h"
#include "functions/ZqFormat.h"
#include "functions/ZqGlobalStringIDs.h"

#include "fixtures/RecordingInteraction.h"
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/ScopedFileSizeLimit.h"
#include "fixtures/TemporaryPrefix.h"
#include "fixtures/WineRunner.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::RegistryValue;
using platform::RootKey;

// Message ids compared with the recorded shownIds. In these starts TargetNotFound always comes
// first, because the prefix lacks the target application.
constexpr int InvalidParameters = 2019;
constexpr int TargetNotFound = 10250;
constexpr int NotAvailableYet = 22090;
constexpr int ParameterFileDamaged = 10273;
constexpr int ParameterFileMissing = 10274;
constexpr int BackupFileMissing = 22251;
// The program's key under the current user, without the leading and trailing backslashes that
// Identity().RegistryKey carries.
const QString AppKey = QStringLiteral("Software\\Varnholt Software\\Serravel");

class AppManager : public testing::Test
{
protected:
    void SetUp() override
    {
        m_prefix.WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
        m_program = m_prefix.HostPath("drive_c/Program Files/Serravel/serravel.exe");
    }

    std::unique_ptr<TBackupAppManager> Start(const QStringList &arguments = {})
    {
        // The program path goes first, as argv[0] would, so the first given argument is the one
        // the start mode is chosen from.
        return StartApplication(m_form, QStringList{m_program} + arguments);
    }

    QString Stored(const QString &name)
    {
        const auto value = platform::RegistryStore::Instance().ReadValue(RootKey::CurrentUser, AppKey, name);
        return value ? value->ToString() : QStringLiteral("<missing>");
    }

    void Store(const QString &name, const QString &text)
    {
        // Writes the value into the prefix so that the next Start reads it.
        m_prefix.WithValue(RootKey::CurrentUser, AppKey, name, RegistryValue::FromString(text));
    }

    fixtures::TemporaryPrefix m_prefix;
    fixtures::ScopedRecording m_recording;
    // Bound to the recorder of m_recording, which is declared just above and is therefore
    // constructed first.
    fixtures::RecordingInteraction &m_user = m_recording.recorder();
    TBackupAppMainForm m_form;
    QString m_program;
};

TEST_F(AppManager, StartModeFollowsTheFirstArgumentsExtensionExactly)
{
    const auto manager = Start();
    // Only a lower-case .kel or .kep at the very end counts. An upper-case extension, a further
    // extension, an option or a .kel folder inside the path all give smInvalidArgument, as does an
    // empty argument.
    const std::pair<QString, TBackupAppManager::StartMode> cases[] = {
        {"", TBackupAppManager::smInvalidArgument},
        {"C:\\Backups\\Outlook 2024-05-01.kel", TBackupAppManager::smBackupFile},
        {"/home/me/weekly.kep", TBackupAppManager::smParameterFile},
        {"C:\\Backups\\OUTLOOK.KEL", TBackupAppManager::smInvalidArgument},
        {"backup.kel.txt", TBackupAppManager::smInvalidArgument},
        {"--help", TBackupAppManager::smInvalidArgument},
        {"folder.kel\\backup", TBackupAppManager::smInvalidArgument},
    };
    for (const auto &[argument, mode] : cases)
        EXPECT_EQ(manager->StartModeOf(argument), mode) << argument.toStdString();
}

TEST_F(AppManager, EachStartModeTellsTheUserWhatHappens)
{
    struct Case
    {
        QString argument;
        QList<int> shown;
        QString function;
    };
    // Every start shows TargetNotFound. A missing .kel adds BackupFileMissing, an upper-case
    // extension adds InvalidParameters, and with no argument nothing more is shown.
    const Case cases[] = {
        {"", {TargetNotFound}, {}},
        {"backup.kel", {TargetNotFound, BackupFileMissing}, {}}, // said missing, then opens in the viewer
        {"backup.KEL", {TargetNotFound, InvalidParameters}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        m_user.shownIds.clear();
        m_user.boxes.clear();
        // An empty argument means a start with no argument at all, not with an empty string.
        const auto manager = Start(c.argument.isEmpty() ? QStringList{} : QStringList{c.argument});
        EXPECT_EQ(m_user.shownIds, c.shown);
        if (!c.function.isEmpty()) {
            EXPECT_TRUE(m_user.boxes.last().text.contains('"' + c.function + '"'));
        }
        // Whatever the argument, the manager ends up in normal mode with the form shown.
        EXPECT_EQ(manager->CurrentStartMode(), TBackupAppManager::smNormal);
        EXPECT_TRUE(m_form.isVisible());
    }
    // Only the last box of the upper-case case is checked for the closing sentence that tells the
    // user the program runs normally.
    EXPECT_TRUE(m_user.boxes.last().text.contains("\r\n\r\nThe program is now running normally."));
}

// A silent (unattended) automatic run ends the program after the loader's
// message; an attended one goes on normally. Either way the exit status says
// that the parameter file could not be loaded.
TEST_F(AppManager, ParameterFileThatCannotBeLoadedEndsTheAutomaticRun)
{
    // With no DoSilentBackup value stored, the run is treated as silent: the program ends and the
    // form stays hidden.
    auto manager = Start({"weekly.kep"});
    EXPECT_EQ(m_user.shownIds, (QList<int>{TargetNotFound, ParameterFileMissing}));
    EXPECT_TRUE(manager->IsProgramEnded());
    EXPECT_FALSE(m_form.isVisible());
    // The failed load's status is returned even though 0 is passed in.
    EXPECT_EQ(manager->ExitStatus(0), int(TAutomaticRunStatus::ParameterFileNotLoadable));
    // The first manager is destroyed before the second start reuses the same form.
    manager.reset();

    // A stored DoSilentBackup of 0 turns the same run into an attended one.
    m_prefix.WithValue(RootKey::CurrentUser, AppKey, "DoSilentBackup", RegistryValue::FromDword(0));
    m_user.shownIds.clear();
    manager = Start({"weekly.kep"});
    EXPECT_EQ(m_user.shownIds, (QList<int>{TargetNotFound, ParameterFileMissing}));
    EXPECT_FALSE(manager->IsProgramEnded());
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_EQ(manager->CurrentStartMode(), TBackupAppManager::smNormal);
    EXPECT_EQ(manager->ExitStatus(0), int(TAutomaticRunStatus::ParameterFileNotLoadable));
}

// A file on the command line is a path of this machine: the messages name it
// as the user gave it, never in the program's "Z:\" form nor made absolute,
// and a relative one is looked for in the working folder. The program goes on
// after the message.
TEST_F(AppManager, FileOnTheCommandLineIsNamedAsGivenAndFoundByItsHostPath)
{
    QTemporaryDir folder;
    const QString previousFolder = QDir::currentPath();
    // The relative arguments below are resolved against this folder; the previous working folder
    // is restored at the end.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Parameters"));
    QFile damaged(folder.filePath("Parameters/damaged.kep"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // An empty file counts as a damaged parameter file, not a missing one.
    damaged.close();
    struct Case
    {
        QString argument;
        int message;
    };
    // The cases mix absolute and relative paths, including one through .. that resolves to the
    // missing weekly.kep.
    const Case cases[] = {
        {folder.filePath("Backups/none.kel"), BackupFileMissing},
        {"none.kel", BackupFileMissing},
        {folder.filePath("weekly.kep"), ParameterFileMissing},
        {"weekly.kep", ParameterFileMissing},
        {"./Parameters/../weekly.kep", ParameterFileMissing},
        {"Parameters/damaged.kep", ParameterFileDamaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        m_user.shownIds.clear();
        m_user.boxes.clear();
        const auto manager = Start({c.argument});
        EXPECT_EQ(m_user.shownIds, (QList<int>{TargetNotFound, c.message}));
        ASSERT_FALSE(m_user.boxes.isEmpty());
        // The message must be the stored text formatted with the argument exactly as given and
        // with the message id.
        EXPECT_EQ(m_user.boxes.last().text, Format(GlobalString(c.message), {c.argument, c.message}));
        // A missing backup file leads on to the viewer, so the parameter-file exit status is
        // checked only for .kep arguments.
        if (c.message != BackupFileMissing) {
            EXPECT_EQ(manager->ExitStatus(0), int(TAutomaticRunStatus::ParameterFileNotLoadable));
        }
        EXPECT_EQ(manager->CurrentStartMode(), TBackupAppManager::smNormal);
    }
    QDir::setCurrent(previousFolder);
}

TEST_F(AppManager, FreshPrefixReceivesTheStartValues)
{
    const auto manager = Start();
    const QString programPath = platform::WindowsPath(m_program);
    // InstallDir and the stored folder end in a backslash, while EXEPath and Kel hold the full
    // program path; all of them are in Windows form.
    const QString programFolder = platform::WindowsPath(QFileInfo(m_program).absolutePath()) + "\\";
    EXPECT_EQ(Stored("InstallDir"), programFolder);
    EXPECT_EQ(Stored("EXEPath"), programPath);
    EXPECT_EQ(Stored("Kel"), programPath);
    EXPECT_EQ(manager->StoredProgramFolder(), programFolder);
    EXPECT_EQ(manager->StoredProgramPath(), programPath);
}

TEST_F(AppManager, StoredValuesAreKeptUnlessTheProgramPathIsGone)
{
    // The old program file exists, so the stored values are kept as they are. InstallDir even
    // keeps its missing trailing backslash, which StoredProgramFolder adds.
    m_prefix.WithFile("drive_c/Old/serravel.exe");
    Store("InstallDir", "C:\\Old");
    Store("EXEPath", "C:\\Old\\serravel.exe");
    Store("Kel", "C:\\Old\\serravel.exe");
    auto manager = Start();
    EXPECT_EQ(Stored("InstallDir"), "C:\\Old");
    EXPECT_EQ(manager->StoredProgramFolder(), "C:\\Old\\");
    EXPECT_EQ(Stored("EXEPath"), "C:\\Old\\serravel.exe");
    EXPECT_EQ(manager->StoredProgramPath(), "C:\\Old\\serravel.exe");

    // Once EXEPath names a file that does not exist, it is replaced by the running program's path,
    // while Kel keeps its old value.
    Store("EXEPath", "C:\\Deleted\\serravel.exe");
    manager = Start();
    EXPECT_EQ(Stored("EXEPath"), platform::WindowsPath(m_program));
    EXPECT_EQ(manager->StoredProgramPath(), platform::WindowsPath(m_program));
    EXPECT_EQ(Stored("Kel"), "C:\\Old\\serravel.exe");
}

TEST_F(AppManager, StartValuesThatCannotBeRecordedGiveOneHintAndTheStartGoesOn)
{
    const QString programPath = platform::WindowsPath(m_program);
    // Two ways to make the registry write fail: a file size limit of 1 byte, so user.reg cannot be
    // written, or a persistent wineserver running on the prefix.
    for (const bool serverRuns : {false, true}) {
        SCOPED_TRACE(serverRuns ? "the prefix's wineserver runs" : "the registry file cannot be written");
        m_user.shownIds.clear();
        {
            // The limit lasts only inside this block, so the start after it can write again.
            std::optional<fixtures::ScopedFileSizeLimit> fullDisk;
            if (!serverRuns)
                fullDisk.emplace(1);
            else if (!fixtures::WineRunner::StartPersistentServer())
                GTEST_SKIP() << "Wine cannot start here";
            const auto manager = Start();
            const auto *hint = m_form.findChild<QLabel *>("startHintLb");
            ASSERT_NE(hint, nullptr);
            EXPECT_TRUE(hint->isVisibleTo(&m_form));
            EXPECT_TRUE(hint->text().startsWith("The program could not record its folder and path in the registry of "
                                                "the Wine prefix and goes on without them.\r\n\r\n"))
                << hint->text().toStdString();
            EXPECT_TRUE(hint->text().contains(serverRuns ? "wineserver -k" : "user.reg")) << hint->text().toStdString();
            EXPECT_TRUE(hint->text().endsWith("(Hint 22102)"));
            EXPECT_EQ(m_user.shownIds, QList<int>{TargetNotFound}) << "the hint needs no answer";
            EXPECT_TRUE(m_form.isVisible());
            // The manager still holds the program path in memory even though nothing was stored.
            EXPECT_EQ(manager->StoredProgramPath(), programPath);
            // The server is stopped inside the block, so the next start finds the registry free.
            if (serverRuns)
                fixtures::WineRunner::StopServer();
        }
        // The failed start wrote nothing. A plain start afterwards stores the value and shows no
        // hint.
        EXPECT_EQ(Stored("EXEPath"), "<missing>");
        const auto manager = Start();
        EXPECT_FALSE(m_form.findChild<QLabel *>("startHintLb")->isVisibleTo(&m_form));
        EXPECT_EQ(Stored("EXEPath"), programPath);
        // Deleting the key resets the prefix, so the second case starts from a fresh registry.
        platform::RegistryStore::Instance().DeleteKey(RootKey::CurrentUser, AppKey);
    }
}

TEST_F(AppManager, WithoutTheTargetApplicationOnlyTheViewerCanStart)
{
    const auto manager = Start();
    ASSERT_FALSE(m_user.boxes.isEmpty());
    // The first box reports the missing target application; after it only the viewer button stays
    // enabled.
    EXPECT_TRUE(m_user.boxes[0].text.startsWith("The application Outlook was not found"));
    EXPECT_TRUE(manager->IsTargetUnusable());
    EXPECT_FALSE(m_form.StartBackupBt->isEnabled());
    EXPECT_FALSE(m_form.StartRestoreBt->isEnabled());
    EXPECT_FALSE(m_form.StartAutoBackupBt->isEnabled());
    EXPECT_TRUE(m_form.startViewerBt->isEnabled());
    // The version label shows the short version text after "V ".
    EXPECT_EQ(m_form.mainVersionLb->text(), "V " + manager->ProgramVersion().GetShortText());
    EXPECT_NE(manager->ProgramVersion().GetText(), "0.0.0.0");
}

TEST_F(AppManager, MenusOpenUnderTheirButtonsAndMissingFunctionsSaySo)
{
    const auto manager = Start();
    m_user.boxes.clear();

    // The viewer opens without any message, even with the target application missing.
    QTest::mouseClick(m_form.startViewerBt, Qt::LeftButton);
    EXPECT_TRUE(m_user.boxes.isEmpty());
    EXPECT_TRUE(m_form.findChild<QWidget *>("viewerPanel")->isVisible());

    QTest::mouseClick(m_form.HelpMenuBt, Qt::LeftButton);
    EXPECT_TRUE(m_form.HelpMenuPopUp->isVisible());
    // The help menu pops up at the bottom-left corner of its button, in global coordinates.
    EXPECT_EQ(m_form.HelpMenuPopUp->pos(), m_form.HelpMenuBt->mapToGlobal(QPoint(0, m_form.HelpMenuBt->height())));
    m_form.HelpMenuPopUp->hide();

    // The program and extras menus act only once the options dialog is there.
    m_form.ProgramMenuOptionsBt->trigger();
    m_form.ExtrasMenuUpdateBt->trigger();
    EXPECT_TRUE(m_user.boxes.isEmpty());
    EXPECT_FALSE(m_form.UpdateAssistantPanel->isVisible());
}

TEST_F(AppManager, TheHelpMenuShowsTheInfoScreenWithTheProgramsTexts)
{
    TKelInfoScreenForm infoScreen(&m_form);
    // The info screen is passed to StartApplication, and the labels are then read from this same
    // instance.
    const auto manager = StartApplication(m_form, {m_program}, nullptr, &infoScreen);
    QString shown;
    // The script answers the modal dialog: it collects six label texts, each followed by |, and
    // presses OK. stepsRun shows that this step ran once.
    fixtures::ModalScript user({[&shown](QDialog &form) {
        for (const char *name : {"TitleLb", "SubTitleLb", "versionCapLb", "VersionLb", "copyrightCapLb", "rightsLabelLb"})
            shown += fixtures::Child<QLabel>(form, name)->text() + u'|';
        QTest::mouseClick(fixtures::Child<QPushButton>(form, "OKBt"), Qt::LeftButton);
    }});
    m_form.HelpMenuInfoBt->trigger();
    EXPECT_EQ(shown, "Serravel|Data backup for Outlook|Version:|" + manager->ProgramVersion().GetText() +
                         "|Copyright:|Microsoft Outlook is a product and a registered trademark of Microsoft "
                         "Corporation.|");
    // The full version text has four dot-separated parts.
    EXPECT_EQ(manager->ProgramVersion().GetText().count(u'.'), 3);
    EXPECT_FALSE(fixtures::Child<QLabel>(infoScreen, "Image1")->pixmap().isNull());
    EXPECT_EQ(user.stepsRun, 1);
}

TEST_F(AppManager, ProductIdentityNamesSerravelAndReadsTheAddInsParameterFile)
{
    // The add-in's parameter file is stored under a subkey of the program key; AddInParameterFile
    // must read it back unchanged.
    m_prefix.WithValue(RootKey::CurrentUser, AppKey + "\\Outlook AddIn", "paramFilePath",
                       RegistryValue::FromString("C:\\Quick\\mails.kep"));
    const auto manager = Start();
    const TProductIdentity &identity = manager->Identity();
    EXPECT_EQ(identity.AppName, "Serravel");
    EXPECT_EQ(identity.ShortName, "Kel");
    EXPECT_EQ(identity.RegistryKey, "\\Software\\Varnholt Software\\Serravel\\");
    EXPECT_EQ(identity.BackupFileExtension, ".kel");
    EXPECT_EQ(identity.ParameterFileExtension, ".kep");
    EXPECT_EQ(identity.HelpFile, platform::WindowsPath(QFileInfo(m_program).absolutePath()) + "\\Help.chm");
    EXPECT_TRUE(identity.KnowledgeBase.endsWith(
        "/helpdesk/index.php?_m=knowledgebase&_a=view&parentcategoryid=2&pcid=0&nav=0"));

    const auto *product = dynamic_cast<const TOLBackupAppManager *>(manager.get());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->AddInValuesKey(), "\\Software\\Varnholt Software\\Serravel\\Outlook AddIn\\");
    EXPECT_EQ(product->AddInParameterFile(), "C:\\Quick\\mails.kep");
}

TEST_F(AppManager, HelpMenuOpensTheMakersPagesAndMail)
{
    QStringList opened;
    // Replaces the shell opener for as long as shell lives. Each target is recorded and success is
    // reported, so nothing is launched.
    platform::ScopedShellOpener shell([&opened](const QString &target) {
        opened << target;
        return true;
    });
    const auto manager = Start();
    m_form.HelpMenuWebpageBt->trigger();
    m_form.HelpMenuFAQBt->trigger();
    m_form.HelpMenuSendMailBt->trigger();
    const TProductIdentity &identity = manager->Identity();
    // The web page, knowledge base and support mail open in menu order, the mail address prefixed
    // with mailto:.
    EXPECT_EQ(opened, (QStringList{identity.WebPage, identity.KnowledgeBase, "mailto:" + identity.SupportMail}));
}

TEST_F(AppManager, WindowsOlderThan98IsHintedButStartsNormally)
{
    const QString ntKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    const QString key9x = "Software\\Microsoft\\Windows\\CurrentVersion";
    platform::RegistryStore &registry = platform::RegistryStore::Instance();
    // Deletes both version sources in the LocalMachine hive, then writes back only the non-empty
    // ones of the case.
    const auto setVersion = [&](const QString &nt, const QString &version9x) {
        registry.DeleteValue(RootKey::LocalMachine, ntKey, "CurrentVersion");
        registry.DeleteValue(RootKey::LocalMachine, ntKey, "CurrentMajorVersionNumber");
        registry.DeleteValue(RootKey::LocalMachine, key9x, "VersionNumber");
        if (!nt.isEmpty())
            m_prefix.WithValue(RootKey::LocalMachine, ntKey, "CurrentVersion", RegistryValue::FromString(nt));
        if (!version9x.isEmpty())
            m_prefix.WithValue(RootKey::LocalMachine, key9x, "VersionNumber", RegistryValue::FromString(version9x));
    };
    struct Case
    {
        QString nt;
        QString version9x;
        QString hinted; // empty: no hint
    };
    // A 9x version number of 4.00.950 is hinted as Windows 95, and no version at all as Unknown.
    // 4.10.1998 and NT 6.1 give no hint.
    const Case cases[] = {
        {"", "4.00.950", "You are currently using Windows 95,"},
        {"", "", "You are currently using Unknown,"},
        {"", "4.10.1998", ""},
        {"6.1", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.nt + c.version9x).toStdString());
        setVersion(c.nt, c.version9x);
        m_user.boxes.clear();
        const auto manager = Start();
        QStringList hints;
        // Only boxes with id 10253 count as the version hint, and at most one may appear per
        // start.
        for (const platform::MessageBoxRequest &box : m_user.boxes)
            if (box.messageId == 10253)
                hints << box.text;
        EXPECT_EQ(hints.size(), c.hinted.isEmpty() ? 0 : 1);
        if (!hints.isEmpty()) {
            EXPECT_TRUE(hints[0].startsWith(c.hinted)) << hints[0].toStdString();
            EXPECT_TRUE(hints[0].endsWith("(Hint 10253)"));
        }
        // Hinted or not, the start goes on and the viewer stays available.
        EXPECT_TRUE(m_form.startViewerBt->isEnabled());
    }
}

TEST_F(AppManager, HelpAndWebLinksSayWhatIsMissing)
{
    const auto manager = Start();
    m_user.boxes.clear();
    const auto item = [this](const char *name) { return m_form.findChild<QAction *>(name); };

    // No help file exists next to the program, so the help item has to report that.
    item("HelpMenuHelpBt")->trigger();
    {
        const QTemporaryDir emptyBin;
        // PATH points at an empty folder, so xdg-open cannot be found while the web page item
        // runs.
        const fixtures::ScopedEnvironment path("PATH", QFile::encodeName(emptyBin.path()));
        item("HelpMenuWebpageBt")->trigger();
    }

    ASSERT_EQ(m_user.boxes.size(), 2);
    EXPECT_EQ(m_user.boxes[0].text, "The help file \"" + manager->Identity().HelpFile +
                                        "\" was not found, so the help cannot be shown. (Error 22103)");
    EXPECT_TRUE(m_user.boxes[1].text.startsWith("\"" + manager->Identity().WebPage +
                                                "\" cannot be opened: the program \"xdg-open\""))
        << m_user.boxes[1].text.toStdString();
    EXPECT_EQ(m_user.boxes[1].messageId, 22104);
}

TEST_F(AppManager, TemporaryFolderIsAFolderPath)
{
    const auto manager = Start();
    // The temporary folder must end in a backslash so that file names can be appended directly.
    EXPECT_TRUE(manager->GetTempFolder().endsWith('\\')) << manager->GetTempFolder().toStdString();
}

// The start on a prefix folder that exists but is still empty, and on one
// that Wine would refuse.
TEST(WinePrefixAtStart, AnEmptyFolderIsFilledAndARelativePathIsRefused)
{
    // The prefix folder is not created at first, so the relative-path case runs before any prefix
    // exists.
    fixtures::TemporaryPrefix prefix(fixtures::TemporaryPrefix::Creation::Missing);
    fixtures::ScopedRecording recording;
    fixtures::RecordingInteraction &user = recording.recorder();
    const QTemporaryDir programFolder;
    const QString program = programFolder.filePath("serravel.exe");
    QFile(program).open(QIODevice::WriteOnly);

    {
        // A relative WINEPREFIX is refused with one message, and no folder of that name is created
        // in the working folder.
        const fixtures::ScopedEnvironment relative("WINEPREFIX", QByteArray("wine-prefix"));
        EXPECT_FALSE(PrepareWinePrefix());
        ASSERT_EQ(user.boxes.size(), 1);
        EXPECT_EQ(user.boxes[0].text, "The Wine prefix \"wine-prefix\" in WINEPREFIX is not an absolute path, and "
                                      "Wine refuses it as well. Set WINEPREFIX to a full path that starts with \"/\" "
                                      "(or remove it to use ~/.wine) and start the program again. (Error 22100)");
        EXPECT_FALSE(QFileInfo::exists("wine-prefix"));
    }

    // An existing but empty prefix folder is accepted and filled by PrepareWinePrefix.
    ASSERT_TRUE(QDir().mkpath(prefix.Path()));
    user.boxes.clear();
    user.shownIds.clear();
    ASSERT_TRUE(PrepareWinePrefix());
    TBackupAppMainForm form;
    const auto manager = StartApplication(form, {program});
    // The filled prefix reports Windows 7, so no hint about an unknown Windows appears and the
    // start hint stays hidden.
    EXPECT_EQ(manager->WindowsVersion(), wvWin7);
    EXPECT_EQ(user.shownIds, QList<int>{TargetNotFound}) << "no hint about an unknown Windows";
    EXPECT_FALSE(form.startHintLb->isVisibleTo(&form));
}

} // namespace
