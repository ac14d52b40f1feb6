#include "app/backup/BackupWizardFlow.h"
#include "app/controls/FolderButton.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/dialogs/ReportDlg.h"
#include "app/restore/RestoreWizardDriver.h"
#include "app/viewer/ViewerManager.h"
#include "fixtures/ModalScript.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Prefix.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int HelpFileMissing = 22103;
constexpr int ConfirmDeletion = 2008;
constexpr int HelpFileName = 22006;
constexpr int OnlyUnpack = 22401;
constexpr int RestoredTo = 22472;
constexpr int RefusedFolder = 22421;

struct PlaceCase
{
    const char *name;
    bool inTheMachine;
};

// Where the user keeps backups and where the program lives: on the prefix's
// drive C:, or elsewhere on this computer (reached only through Wine's Z:).
// The folder dialog hands over host paths either way; every control, page,
// report and message shows a place of the machine in its Windows form and
// any other place as its host path.
class ShownPaths : public testflow::BackupWizardFlow, public testing::WithParamInterface<PlaceCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_outside = std::make_unique<QTemporaryDir>();
        QDir(s_outside->path()).mkpath(QStringLiteral("Program"));
        QFile program(s_outside->filePath(QStringLiteral("Program/serravel")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    }
    static void TearDownTestSuite() { s_outside.reset(); }

    ShownPaths()
        : BackupWizardFlow(samplemachine::MachineKind::Sample,
                           GetParam().inTheMachine ? QString()
                                                   : s_outside->filePath(QStringLiteral("Program/serravel")))
        , m_previousBrowser(SetBrowseForFolderFunction([this](const QString &, const QString &) { return m_chosen; }))
    {
        Manager().ViewerManager()->ShowWaitScreen = false;
    }
    ~ShownPaths() override { SetBrowseForFolderFunction(m_previousBrowser); }

    // A folder, made: as the folder dialog returns it and as it is to be shown.
    struct Folder
    {
        QString host;
        QString shown;
    };
    // A folder below C:'s folder (given as on C:, with "/").
    Folder MachineFolder(const QString &onC)
    {
        const QString host = Prefix().HostPath(QStringLiteral("drive_c/") + onC);
        QDir().mkpath(host);
        return {host, QStringLiteral("C:\\") + QString(onC).replace(u'/', u'\\') + u'\\'};
    }
    Folder OutsideFolder(const QString &name)
    {
        const QString host = s_outside->filePath(name);
        QDir().mkpath(host);
        return {host, host + u'/'};
    }
    // A folder in the user's documents, or elsewhere on this computer.
    Folder PlaceFolder(const QString &name)
    {
        return GetParam().inTheMachine ? MachineFolder(Documents() + name) : OutsideFolder(name);
    }
    static QString Documents()
    {
        return QStringLiteral("users/") + platform::LoginName() + QStringLiteral("/Documents/");
    }

    // The values a message of the string table was filled in with; empty
    // when the text is not that message.
    static QStringList Filling(int id, const QString &text)
    {
        QString pattern = QRegularExpression::escape(GlobalString(id));
        pattern.replace(QStringLiteral("\\%s"), QStringLiteral("(.+)"));
        pattern.replace(QStringLiteral("\\%u"), QString::number(id));
        const QRegularExpression filled(QRegularExpression::anchoredPattern(pattern));
        const QRegularExpressionMatch match = filled.match(text);
        return match.hasMatch() ? match.capturedTexts().mid(1) : QStringList();
    }

    QString HelpFile() const
    {
        return (GetParam().inTheMachine ? QStringLiteral("C:\\Program Files\\Serravel\\")
                                        : s_outside->filePath(QStringLiteral("Program")) + u'/')
               + GlobalString(HelpFileName);
    }

    // Clicks the folder button; the folder dialog answers with the folder.
    void ChooseWith(QAbstractButton *folderButton, const Folder &folder)
    {
        ASSERT_NE(folderButton, nullptr);
        m_chosen = folder.host;
        QTest::mouseClick(folderButton, Qt::LeftButton);
    }

    QString MessageText(int id) const
    {
        for (const platform::MessageBoxRequest &box : std::as_const(m_recorder.boxes))
            if (box.messageId == id)
                return box.text;
        return QStringLiteral("<not shown>");
    }

    template <class T>
    T *InMain(const char *name)
    {
        return Form().findChild<T *>(QLatin1String(name));
    }

    fixtures::RecordingInteraction &m_recorder = User();
    QString m_chosen;
    TBrowseForFolderFunction m_previousBrowser;
    static inline std::unique_ptr<QTemporaryDir> s_outside;
};

TEST_P(ShownPaths, EveryControlPageReportAndMessageOfAFlowShowsAPlaceInOneForm)
{
    const Folder backups = PlaceFolder(QStringLiteral("Backups"));
    // The restore refuses to unpack into the Windows folder or off the machine's drives.
    const Folder refused = GetParam().inTheMachine ? MachineFolder(QStringLiteral("windows/Unpacked"))
                                                   : OutsideFolder(QStringLiteral("Unpacked"));
    const Folder unpacked = MachineFolder(Documents() + QStringLiteral("Unpacked"));
    struct Shown
    {
        const char *where;
        QString text;
        QString expected;
    };
    std::vector<Shown> table;

    // The backup wizard: the target page, the last page, a Help button.
    OpenAtTargetPage();
    m_chosen = backups.host;
    FillTargetPage(QString(), QString(), QString(), false);
    table.push_back({"backup target folder", InMain<QComboBox>("savePathEdit")->currentText(), backups.shown});
    ClickNext();
    ASSERT_EQ(ActivePageName(), "saveCompletePage");
    table.push_back({"backup last page", Label("saveFolderLabel"), backups.shown});
    Click(Wizard().HelpButton());
    table.push_back({"missing help file", MessageText(HelpFileMissing),
                     FormatMessageText(GlobalString(HelpFileMissing), {HelpFile()}, {HelpFileMissing})});
    ClickFinish();
    ASSERT_TRUE(QFile::exists(backups.host + u'/' + TargetName())) << m_recorder.messages.join(u'\n').toStdString();

    // The viewer: its folder box, and the question before a backup is deleted.
    Click(InMain<QAbstractButton>("startViewerBt"));
    auto *viewerFolder = InMain<TZqLabeledFolderSelectionComboBox>("ViewerPathEdit");
    ChooseWith(viewerFolder->FolderButton(), backups);
    table.push_back({"viewer folder box", viewerFolder->currentText(), backups.shown});
    m_recorder.answers = {{mrCancel, false}};
    Click(InMain<QAbstractButton>("ViewerDeleteBt"));
    table.push_back({"viewer deletion question", MessageText(ConfirmDeletion),
                     FormatMessageText(GlobalString(ConfirmDeletion), {backups.shown + TargetName()},
                                       {ConfirmDeletion})});
    Click(InMain<QAbstractButton>("ViewerCloseBt"));

    // The restore wizard: its folder box, an "Only unpack" target, its last
    // page and the report that names where each data file went.
    RestoreWizardDriver restore(Form());
    restore.Start();
    auto *source = restore.Child<TZqLabeledFolderSelectionComboBox>("loadPathEdit");
    ChooseWith(source->FolderButton(), backups);
    table.push_back({"restore folder box", source->currentText(), backups.shown});
    restore.NextWithPasswords({});
    ASSERT_EQ(restore.PageName(), "loadDatafileSelectionPage") << m_recorder.messages.join(u'\n').toStdString();
    restore.QuickSelect(GlobalString(OnlyUnpack));
    QList<QLineEdit *> targets;
    for (QLineEdit *edit : restore.Wizard().findChildren<QLineEdit *>(QStringLiteral("PathEdit")))
        if (edit->isVisible())
            targets << edit;
    ASSERT_FALSE(targets.isEmpty());
    const auto chooseTargets = [&](const Folder &folder) {
        for (QLineEdit *edit : targets) {
            const QString button = QStringLiteral("PathEditFolderButton");
            ChooseWith(edit->parentWidget()->findChild<QAbstractButton *>(button), folder);
            table.push_back({"only-unpack target", edit->text(), folder.shown});
        }
    };
    chooseTargets(refused);
    restore.Next();
    ASSERT_EQ(restore.PageName(), "loadDatafileSelectionPage");
    table.push_back(
        {"refused target message", Filling(RefusedFolder, MessageText(RefusedFolder)).value(1), refused.shown});
    chooseTargets(unpacked);
    restore.Next();
    ASSERT_EQ(restore.PageName(), "loadDataSelectionPage");
    QTest::mouseClick(restore.Child<QAbstractButton>("SelectNoneBt"), Qt::LeftButton);
    restore.Next();
    ASSERT_EQ(restore.PageName(), "loadCompletePage") << m_recorder.messages.join(u'\n').toStdString();
    table.push_back({"restore last page", restore.Child<QLabel>("loadFolderLabel")->text(), backups.shown});

    QStringList reportLines;
    QStringList memoLines;
    fixtures::ModalScript reader({[&](QDialog &dialog) {
        ASSERT_EQ(dialog.objectName(), "ReportForm");
        reportLines = static_cast<TReportForm &>(dialog).Lines();
        memoLines = fixtures::Child<QPlainTextEdit>(dialog, "ReportMemo")->toPlainText().split(u'\n');
        QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    }});
    restore.Finish();
    EXPECT_TRUE(reader.Finished()) << m_recorder.messages.join(u'\n').toStdString();
    int restored = 0;
    for (const QString &line : std::as_const(reportLines))
        if (const QStringList filling = Filling(RestoredTo, line); !filling.isEmpty()) {
            ++restored;
            table.push_back({"restore report", ExtractFilePath(filling.value(1)), unpacked.shown});
        }
    EXPECT_GE(restored, targets.size()) << reportLines.join(u'\n').toStdString();

    for (const Shown &shown : table)
        EXPECT_EQ(shown.text, shown.expected) << shown.where;
    // The window wraps the report's long lines within its columns, never
    // between a drive letter and the rest of its path.
    const QRegularExpression afterDriveLetter(QStringLiteral("\"[A-Za-z]:$"));
    for (const QString &line : memoLines) {
        EXPECT_LE(line.size(), 76) << line.toStdString();
        EXPECT_FALSE(afterDriveLetter.match(line).hasMatch()) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ShownPaths,
                         testing::Values(PlaceCase{"InsideTheMachine", true},
                                         PlaceCase{"ElsewhereOnThisComputer", false}),
                         [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

} // namespace
