/*
 * Drives the backup viewer page: it lists the backups of a folder, opens the chosen one through a
 * reader, fills the overview, details and check pages from it, and acts on the page's buttons.
 * Signals from the page's controls all go to ControlClick, which dispatches to file selection,
 * testing, comment saving, deletion or the hand-over to the restore wizard. Open and the two file
 * boxes lead to BackupFileSelected, which runs ClearDetails and then ShowBackupDetails; that
 * method replaces m_reader, asks for a password when the backup is encrypted, and fills the
 * labels. A separate zip object tests the archive the reader names and reports progress and bad
 * entries through callbacks set in the constructor. TBusyScope marks a running test or comment
 * write, and EnableForState then disables whatever could change or remove the shown backup.
 */
#include "app/viewer/ViewerManager.h"

#include "app/backup/OLDatafilesListViewFrameUnit.h"
#include "app/backup/OLStatusLabelFrameUnit.h"
#include "app/backup/RefusedEntriesMark.h"
#include "app/controls/EnabledItself.h"
#include "app/controls/FolderButton.h"
#include "app/controls/OverflowScrollArea.h"
#include "app/controls/ReadingOrder.h"
#include "app/controls/ZqGlyphLabel.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/dialogs/ReportDlg.h"
#include "app/dialogs/ZipPasswordDlgUnit.h"
#include "app/options/OptionsManager.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/ProductIdentity.h"
#include "app/viewer/ViewerPanel.h"
#include "app/viewer/WaitScreenDlg.h"
#include "backup/AppProfile.h"
#include "backup/BackupCategory.h"
#include "backup/BackupFileFormat.h"
#include "backup/BackupFileReader.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipExceptions.h"
#include "zip/ZipWriter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// Identifiers of translated texts, looked up through GlobalString and GlobalStringFmt.
constexpr int YesText = 1050;
constexpr int NoText = 1051;
constexpr int UnknownText = 1076;
constexpr int CancelText = 1066;
constexpr int ReadyText = 1083;
constexpr int NotVerifiedText = 1173;
constexpr int FileMissingText = 2001;
constexpr int FolderMissingText = 2003;
constexpr int ConfirmDeletionText = 2008;
constexpr int CheckingText = 10084;
constexpr int FaultyBackupText = 10082;
constexpr int NoBackupFoundText = 10086;
constexpr int InvalidPasswordText = 10087;
constexpr int InvalidFormatText = 10094;
constexpr int NotABackupText = 10095;
constexpr int UnreadableText = 10096;
constexpr int StartTestText = 10101;
constexpr int NoErrorsText = 10102;
constexpr int AbortedText = 10103;
constexpr int CrcErrorReportText = 10376;
constexpr int CrcErrorAdviceText = 10385;
constexpr int CommentNotSavedText = 22600;
constexpr int NotDeletedText = 22601;
constexpr int TestNotCompletedText = 22602;
constexpr int WrongPasswordEntryText = 22603;
constexpr int DamagedDataEntryText = 22604;
constexpr int RefusedEntriesNoteText = 23200;

// FindFilesInFolder lists only names matching this mask as backups.
const QString BackupFileMask = QStringLiteral("*.kel");
// BindControls sets this registry value name and count on the folder box, under the product's
// registry key.
const QString RecentFoldersValue = QStringLiteral("RecentBackupFolderList");
constexpr quint8 RecentFolderCount = 5;

// Colours of the check result: Black while nothing is decided, Green for a passed test, Red for an
// aborted or faulty one.
const QColor Black(0, 0, 0);
const QColor Green(0, 0x80, 0);
const QColor Red(0xff, 0, 0);

// The text for a reader result other than "opened".
int OpenFailureText(quint8 errorState)
{
    // Only called when the reader's state is not Opened, so state 0 never reaches here; 1, 2 and 3
    // have their own texts and any other state counts as unreadable.
    switch (errorState) {
    case 1: return FileMissingText;
    case 2: return InvalidFormatText;
    case 3: return NotABackupText;
    default: return UnreadableText;
    }
}

QString DateTimeText(TDateTime value)
{
    // A zero date means the backup carries none; any other value is shown as the system locale's
    // short date and long time, joined by one space.
    if (value == 0)
        return GlobalString(UnknownText);
    const QDateTime moment = platform::ToQDateTime(value);
    const QLocale locale = QLocale::system();
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(moment.time(), QLocale::LongFormat);
}


} // namespace

TViewerManager::TViewerManager(TBackupAppManager &owner) : TBackupAppSubManager(owner)
{
    // BindControls runs first and returns at once when there is no main window yet.
    BindControls();
    m_zip = std::make_unique<zip::TZipWriter>();
    m_zip->OEMConvert = zip::oemFlexible;
    m_zip->KeepZipOpen = false;
    m_zip->IncompleteZipMode = zip::izAssumeBad;
    // These callbacks fire during TestAllEntries in RunCheck; the lists they fill are cleared at
    // the start of each test.
    m_zip->OnTotalPercentDone = [this](zip::TZipReader &, int percent) { ZipTotalPercentDone(percent); };
    m_zip->OnBadCRC = [this](zip::TZipReader &, std::uint32_t computed, std::uint32_t stored, int index) {
        ZipBadCRC(computed, stored, index);
    };
    m_zip->OnSkippingFile = [this](zip::TZipReader &, zip::TSkipReason reason, const QString &name, int, bool &) {
        // Any skip reason other than a bad password counts as damaged data; the entry's name goes
        // into the text.
        const int text = reason == zip::srBadPassword ? WrongPasswordEntryText : DamagedDataEntryText;
        m_failedEntries << GlobalStringFmt(text, FormatArgs{name});
    };
}

TViewerManager::~TViewerManager() = default;

TViewerPanel *TViewerManager::Page() const
{
    // Null before the main window exists; the methods that can run that early check for it.
    return MainForm() ? MainForm()->ViewerPage.get() : nullptr;
}

void TViewerManager::SetRestoreHandOver(RestoreHandOver handOver)
{
    // With no hand-over set, EnableFileButtons keeps the restore button disabled and
    // HandOverToRestore does nothing.
    m_restoreHandOver = std::move(handOver);
}

void TViewerManager::SetReader(std::unique_ptr<TBackupFileReader> reader)
{
    m_reader = std::move(reader);
}

void TViewerManager::BindControls()
{
    TViewerPanel *page = Page();
    if (!page)
        return;
    // Delete and restore stay off until a backup is opened; EnableFileButtons turns them on.
    page->ViewerCloseBt->setEnabled(true);
    page->ViewerDeleteBt->setEnabled(false);
    page->ViewerRestoreBt->setEnabled(false);
    page->ViewerPathEdit->SetSaveRecentRegKey(Identity().RegistryKey);
    page->ViewerPathEdit->SetSaveRecentRegValue(RecentFoldersValue);
    page->ViewerPathEdit->SetSaveRecentCount(RecentFolderCount);

    for (QAbstractButton *button :
         std::initializer_list<QAbstractButton *>{page->ViewerCloseBt, page->ViewerDeleteBt, page->ViewerRestoreBt,
                                                  page->ViewerChangeCommentBt, page->ViewerRunCheckBt, page->viewerHelpBt})
        connect(button, &QAbstractButton::clicked, this, [this, button] { ControlClick(button); });
    // A press records which backup was shown; ChangeComment compares this with m_shownBackup when
    // the click arrives.
    connect(page->ViewerChangeCommentBt, &QAbstractButton::pressed, this, [this] { m_savePressedOn = m_shownBackup; });
    connect(page->ViewerPathEdit, &TZqFolderSelectionComboBox::Change, this,
            [this, page] { ControlClick(page->ViewerPathEdit); });
    // A folder typed into the box counts once the user leaves it.
    connect(page->ViewerPathEdit->lineEdit(), &QLineEdit::editingFinished, this, [page] {
        const QString typed = page->ViewerPathEdit->currentText().trimmed();
        // Text equal to the current folder once a trailing backslash is added is ignored. For
        // example, "C:\Backups" against a current "C:\Backups\" does not set the folder again.
        if (!typed.isEmpty() && AddTrailingBackslash(typed) != platform::ShownPath(page->ViewerPathEdit->Directory()))
            page->ViewerPathEdit->SetDirectory(typed);
    });
    // Picking an entry or pressing Return in the file box reloads the selection. Typing in the
    // comment box re-evaluates the save button.
    connect(page->ViewerFileCB, &QComboBox::activated, this, [this, page] { ControlClick(page->ViewerFileCB); });
    connect(page->ViewerFileCB->lineEdit(), &QLineEdit::returnPressed, this,
            [this, page] { ControlClick(page->ViewerFileCB); });
    connect(page->ViewerCommentEdit, &QLineEdit::textChanged, this,
            [this, page] { ControlClick(page->ViewerCommentEdit); });
}

void TViewerManager::Show()
{
    // An empty file name takes Open's branch that shows a folder.
    Open(QString());
}

void TViewerManager::Open(const QString &file)
{
    TViewerPanel *page = Page();
    if (!page)
        return;
    {
        // Blocking signals keeps the recent-folder list from firing Change and reloading the
        // selection halfway through.
        const QSignalBlocker quiet(page->ViewerPathEdit);
        page->ViewerPathEdit->LoadRecentFolders();
    }
    page->viewerPanel->show();
    page->viewerPanel->raise();

    // With no file, an empty folder box gets the default backup folder; otherwise the current
    // folder is listed again.
    if (file.isEmpty()) {
        if (page->ViewerPathEdit->Directory().trimmed().isEmpty())
            page->ViewerPathEdit->SetDirectory(OptionsManager()->Options().Backup.DefaultBackupFolder);
        else
            BackupFileSelected(false);
        FocusFirstControl();
        return;
    }

    // A host path that starts with '/' is converted to Windows form. The name is what follows the
    // folder part: "C:\B\x.kel" gives folder "C:\B\" and name "x.kel".
    const QString windowsFile = file.startsWith(u'/') ? platform::WindowsPath(file) : file;
    const QString folder = ExtractFilePath(windowsFile);
    const QString name = windowsFile.mid(folder.size());
    // Both boxes are filled with signals blocked, so no selection runs until
    // BackupFileSelected(true) below.
    page->ViewerPathEdit->setEnabled(false);
    page->ViewerFileCB->setEnabled(false);
    {
        const QSignalBlocker quietFolder(page->ViewerPathEdit);
        const QSignalBlocker quietFiles(page->ViewerFileCB);
        page->ViewerPathEdit->SetDirectory(folder);
        QStringList names;
        FindFilesInFolder(folder, BackupFileMask, names, true, 0);
        page->ViewerFileCB->clear();
        page->ViewerFileCB->addItems(names);
        // A file that does not match the mask is added anyway, so findText can select it. The
        // comparison ignores case.
        if (!names.contains(name, Qt::CaseInsensitive))
            page->ViewerFileCB->addItem(name);
        page->ViewerFileCB->setCurrentIndex(page->ViewerFileCB->findText(name, Qt::MatchFixedString));
    }
    // The given file stays chosen even when its name is not a backup's.
    BackupFileSelected(true);
    // The file box was enabled again by BackupFileSelected; only the folder box remains to enable.
    page->ViewerPathEdit->setEnabled(true);
    FocusFirstControl();
}

// The viewer opens with the focus on its first control, as a wizard's page does.
void TViewerManager::FocusFirstControl()
{
    // Dereferences Page() unchecked; Open calls this only after confirming the page exists.
    const QList<QWidget *> controls = ReadingOrder::Controls(*Page()->viewerPanel);
    if (!controls.isEmpty())
        controls.first()->setFocus(Qt::OtherFocusReason);
}

void TViewerManager::BackupFileSelected(bool keepTypedName)
{
    TViewerPanel *page = Page();
    if (!page)
        return;
    // Each selection starts on the first tab, which is the overview.
    page->ViewerPageControl->setCurrentIndex(0);
    // Clearing first means a failed open leaves no details of the previous backup and advances
    // m_shownBackup.
    ClearDetails();
    const QString folder = AddTrailingBackslash(page->ViewerPathEdit->Directory().trimmed());
    const QString typed = page->ViewerFileCB->currentText().trimmed();
    page->ViewerFileCB->setEnabled(true);
    page->ViewerHintLb->hide();

    TZqLabeledComboBox &files = *page->ViewerFileCB;
    // With a missing folder the list is emptied and disabled, and no reader is opened.
    if (folder.isEmpty() || !DirectoryExists(folder)) {
        {
            const QSignalBlocker quiet(&files);
            files.clear();
        }
        files.setEnabled(false);
        ShowHint(GlobalString(FolderMissingText));
        return;
    }
    QStringList names;
    FindFilesInFolder(folder, BackupFileMask, names, true, 0);
    QString chosen;
    {
        const QSignalBlocker quiet(&files);
        files.clear();
        files.addItems(names);
        // An exact match is preferred, then one that differs only in case. Typed "daily.KEL" with
        // the list {"Daily.kel"} gives typedIndex -1, and find_if yields "Daily.kel".
        const qsizetype typedIndex = typed.isEmpty() ? -1 : names.indexOf(typed);
        const auto sameName = [&typed](const QString &name) { return name.compare(typed, Qt::CaseInsensitive) == 0; };
        const auto match = std::find_if(names.cbegin(), names.cend(), sameName);
        if (typedIndex >= 0 || match != names.cend()) {
            chosen = typedIndex >= 0 ? names.at(typedIndex) : *match;
        } else if (keepTypedName && !typed.isEmpty()) {
            files.addItem(typed);
            chosen = typed;
        } else if (names.isEmpty()) {
            // The message sits in the edit text of a disabled box; SelectedFile treats a box
            // disabled itself as naming no file.
            files.setEditText(GlobalString(NoBackupFoundText));
            files.setEnabled(false);
            return;
        } else {
            chosen = names.first();
        }
        // chosen is an item's exact text, or the item just added, so the case-sensitive search
        // finds it.
        files.setCurrentIndex(files.findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
    ShowBackupDetails(folder + chosen);
}

void TViewerManager::ClearDetails()
{
    TViewerPanel *page = Page();
    if (!page)
        return;
    // Every overview label is disabled and unmarked; ShowBackupDetails enables those whose
    // category has data.
    TStatusLabelFrame &labels = *page->ViewerStatusLabelFrame;
    labels.DisableAll();
    for (int index = 0; index < labels.LabelCount(); ++index)
        labels.MarkRefusedEntries(index, false);
    page->ViewerOverviewScrollBox->ensureVisible(0, 0);
    page->ViewerPageControl->setEnabled(false);
    page->ViewerDeleteBt->setEnabled(false);
    page->ViewerRestoreBt->setEnabled(false);
    page->ViewerChangeCommentBt->setEnabled(false);
    // Nothing of the previous backup stays in view.
    for (QLabel *value : {page->viewerSourceAppLb, page->ViewerBackupAppVersionLb, page->ViewerWinVerLb,
                          page->viewerSourceProfileLb, page->ViewerDateLb, page->ViewerEncryptionLb,
                          page->ViewerOrigSizeLb, page->ViewerZipSizeLb, page->ViewerCheckResultLb,
                          page->ViewerCheckStatusLb})
        value->clear();
    {
        // Blocking signals keeps textChanged from reaching ControlClick while the comment is
        // cleared.
        const QSignalBlocker quiet(page->ViewerCommentEdit);
        page->ViewerCommentEdit->clear();
    }
    page->viewerOLDatafilesListViewFrame->ClearItems();
    page->ViewerCheckProgressBar->setValue(0);
    m_passwordAccepted = false;
    // Advancing the counter makes any pending save click belong to no backup.
    ++m_shownBackup;
    // Pending events, including painting of the cleared page, are handled before the next file is
    // read.
    QCoreApplication::processEvents();
}

void TViewerManager::CreateBackupFileReader()
{
    m_reader.reset();
}

void TViewerManager::ShowDataFiles() {}

void TViewerManager::ShowBackupDetails(const QString &file)
{
    TViewerPanel *page = Page();
    if (!page)
        return;
    // The wait screen and the reader are not touched for a file that does not exist.
    if (!FileExistsQuiet(file)) {
        ShowHint(GlobalString(FileMissingText));
        return;
    }
    page->ViewerHintLb->hide();
    // The wait screen lasts until this scope ends. That happens on any return, or earlier when a
    // password must be asked.
    auto wait = std::make_unique<TWaitScreenScope>(MainForm()->mainPanel, ShowWaitScreen);

    CreateBackupFileReader();
    // Without a reader from CreateBackupFileReader, the file counts as unreadable.
    if (!m_reader) {
        ShowHint(GlobalString(UnreadableText));
        return;
    }
    m_reader->Open(file);
    // On a failed open, the early return leaves the buttons as ClearDetails set them: disabled.
    if (m_reader->ErrorState() != TBackupFileReader::Opened) {
        ShowHint(GlobalString(OpenFailureText(m_reader->ErrorState())));
        return;
    }

    if (m_reader->Encrypted()) {
        // The question needs the windows the wait screen disables. Until it
        // is answered the backup counts as one without a valid password.
        wait.reset();
        if (const std::optional<QString> password = AskForPassword()) {
            m_reader->SetPassword(*password);
            m_passwordAccepted = true;
        } else {
            ShowHint(GlobalString(InvalidPasswordText));
        }
    } else {
        m_passwordAccepted = true;
    }

    // An encrypted backup without a password keeps its tabs disabled, and its details stay empty.
    if (m_passwordAccepted) {
        TBackupFileReader &reader = *m_reader;
        page->ViewerPageControl->setEnabled(true);
        page->viewerSourceAppLb->setText(reader.SourceAppName() + u' ' + reader.SourceAppVersion().GetText());
        const QString backupAppVersion = reader.BackupAppVersion().GetText();
        page->ViewerBackupAppVersionLb->setText(backupAppVersion == QLatin1String("0.0.0.0") ? QStringLiteral("1.x")
                                                                                             : backupAppVersion);
        page->ViewerWinVerLb->setText(WindowsVersionText(reader.WindowsVersion(), false));
        page->viewerSourceProfileLb->setText(reader.Name());
        page->ViewerOrigSizeLb->setText(FormatFileSize(reader.Structure()->ArchiveSize()));
        page->ViewerZipSizeLb->setText(FormatFileSize(reader.Structure()->TotalSize()));
        {
            // Signals are blocked so filling the comment does not enable the save button.
            const QSignalBlocker quiet(page->ViewerCommentEdit);
            page->ViewerCommentEdit->setText(reader.UserComment());
        }
        page->ViewerCommentEdit->setReadOnly(!CanChangeComment());
        page->ViewerDateLb->setText(DateTimeText(reader.BackupDate()));
        page->ViewerEncryptionLb->setText(GlobalString(reader.Encrypted() ? YesText : NoText));
        ShowDataFiles();
        TStatusLabelFrame &labels = *page->ViewerStatusLabelFrame;
        // Each label index is also the category index in the profile. A label is enabled when its
        // category has files or holds refused entries. An exception leaves the label disabled from
        // ClearDetails.
        for (int index = 0; index < labels.LabelCount(); ++index) {
            try {
                const TBackupCategory *category = reader.Profile() ? reader.Profile()->GetCategory(index) : nullptr;
                // Entries a restore refuses are data all the same, marked as the restore wizard marks them.
                const bool refused = RefusedEntriesMark::Applies(category);
                labels.MarkRefusedEntries(index, refused);
                if (refused || (category && category->HasFiles()))
                    labels.GetLabel(index)->setEnabled(true);
            } catch (const std::exception &) {
                // A category that cannot tell leaves its label as it is.
            }
        }
    }

    // Reached with or without an accepted password, so delete is possible even when restore is
    // not.
    EnableFileButtons();
    page->ViewerCheckStatusLb->setText(GlobalString(ReadyText));
    page->ViewerCheckProgressBar->setValue(0);
    ShowCheckResult(GlobalString(NotVerifiedText), Black);
}

std::optional<QString> TViewerManager::AskForPassword()
{
    std::optional<QString> password;
    {
        // The dialog is scoped so that it is gone before the activation check below.
        TZipPasswordDlg dialog(MainForm());
        if (dialog.CheckBackupPassword(*m_reader))
            password = dialog.Password();
    }
    // Where no window manager hands the activation back, the keyboard would
    // reach no window once the dialog is gone.
    if (MainForm() && !QApplication::activeWindow())
        MainForm()->activateWindow();
    return password;
}

bool TViewerManager::CanChangeComment() const
{
    // A comment can be changed only on an opened backup whose password, if any, was given.
    return m_reader && m_reader->ErrorState() == TBackupFileReader::Opened && m_passwordAccepted;
}

void TViewerManager::ShowCheckReport(const QStringList &entries)
{
    TReportDlg report(MainForm());
    // The report has the intro text, one line per entry, a blank line, then the advice with the
    // support address.
    report.AddWrappedText(GlobalString(CrcErrorReportText));
    report.AddLines(entries);
    report.AddLine(QString());
    report.AddWrappedText(GlobalStringFmt(CrcErrorAdviceText, FormatArgs{Identity().SupportMail}));
    report.Execute(QString());
}

void TViewerManager::EnableFileButtons()
{
    TViewerPanel *page = Page();
    // Delete needs only an opened backup. Restore also needs the password, no running work, a
    // hand-over and a usable target.
    const bool opened = m_reader && m_reader->ErrorState() == TBackupFileReader::Opened;
    page->ViewerDeleteBt->setEnabled(opened && !Busy());
    // A backup whose password was not given cannot be restored either.
    page->ViewerRestoreBt->setEnabled(opened && m_passwordAccepted && !Busy() && m_restoreHandOver &&
                                      !IsTargetUnusable());
}

void TViewerManager::ZipTotalPercentDone(int percent)
{
    // The bar's range is 0 to 100, so the percentage is used as it stands.
    if (TViewerPanel *page = Page())
        page->ViewerCheckProgressBar->setValue(percent);
}

void TViewerManager::ZipBadCRC(std::uint32_t, std::uint32_t, int entryIndex)
{
    // The CRC values are not used; only the entry's full path is listed.
    m_damagedEntries << m_zip->EntryFullPath(entryIndex);
}

QString TViewerManager::SelectedFile() const
{
    const TViewerPanel *page = Page();
    const QString name = page->ViewerFileCB->currentText().trimmed();
    // A box disabled by itself names no file. An empty folder shows "no backup" text there, and
    // delete must not take that text as a file name.
    if (name.isEmpty() || !IsEnabledItself(*page->ViewerFileCB))
        return QString();
    return AddTrailingBackslash(page->ViewerPathEdit->Directory().trimmed()) + name;
}

bool TViewerManager::HoldsRefusedEntries() const
{
    const TAppProfile *profile = m_reader ? m_reader->Profile() : nullptr;
    if (!profile)
        return false;
    // The first category with refused entries ends the scan.
    for (int index = 0; index < profile->CategoryCount(); ++index) {
        try {
            if (RefusedEntriesMark::Applies(profile->GetCategory(index)))
                return true;
        } catch (const std::exception &) {
            // A category that cannot tell counts as one without refused entries, as on the overview.
        }
    }
    return false;
}

QString TViewerManager::StoredComment() const
{
    // Compared with the edited text to decide whether the save button is on.
    return m_reader && m_reader->ErrorState() == TBackupFileReader::Opened ? m_reader->UserComment().trimmed()
                                                                          : QString();
}

void TViewerManager::ShowHint(const QString &text)
{
    TViewerPanel *page = Page();
    // Uses Page() unchecked; every caller runs while the page exists.
    page->ViewerHintLb->setText(text);
    page->ViewerHintLb->show();
}

void TViewerManager::ShowCheckResult(const QString &text, const QColor &colour)
{
    QLabel &result = *Page()->ViewerCheckResultLb;
    // The colour is set on a copy of the label's palette, which is then applied.
    QPalette palette = result.palette();
    palette.setColor(QPalette::WindowText, colour);
    result.setPalette(palette);
    result.setText(text);
}

void TViewerManager::ControlClick(QObject *sender)
{
    TViewerPanel *page = Page();
    if (!page || !sender)
        return;
    if (sender == page->ViewerCloseBt) {
        // Close is ignored while a test or comment write runs.
        if (!Busy())
            ShowMainMenu();
    } else if (sender == page->ViewerDeleteBt) {
        DeleteShownFile();
    } else if (sender == page->ViewerRestoreBt) {
        HandOverToRestore();
    } else if (sender == page->ViewerChangeCommentBt) {
        ChangeComment();
    } else if (sender == page->ViewerCommentEdit) {
        // The save button is on only when the trimmed edit differs from the stored comment. A
        // stored "weekly" against an edit of " weekly " keeps it off.
        page->ViewerChangeCommentBt->setEnabled(CanChangeComment() &&
                                                page->ViewerCommentEdit->text().trimmed() != StoredComment());
    } else if (sender == page->viewerHelpBt) {
        ShowHelpTopic(QStringLiteral("viewer.html"));
    } else if (sender == page->ViewerRunCheckBt) {
        // While a test runs, this click reaches here. It sets m_cancel, which RunCheck reads
        // afterwards, and asks the zip to stop.
        if (m_testRunning) {
            m_cancel = true;
            m_zip->RequestCancel();
        } else if (!Busy()) {
            RunCheck();
        }
    } else if (sender == page->ViewerPathEdit || sender == page->ViewerFileCB) {
        // Folder and file changes are ignored while busy, so the shown reader is not replaced
        // mid-work.
        if (!Busy())
            BackupFileSelected(false);
    }
}

void TViewerManager::ChangeComment()
{
    TViewerPanel *page = Page();
    // A click lands some time after its press (a screen reader's press
    // clicks later): once another backup is shown, it belongs to none.
    if (m_savePressedOn != m_shownBackup || !CanChangeComment() || Busy())
        return;
    // The new comment goes into the in-memory description first, because WriteContentDescription
    // writes that description to the file.
    const QString previous = m_reader->UserComment();
    TFileInfoIni &description = m_reader->Structure()->ContentDescription();
    description.WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment,
                            page->ViewerCommentEdit->text().trimmed(), true);
    bool written = false;
    {
        // Rewriting the archive lets the window take clicks: until it is
        // done, nothing may change, free or remove the shown backup.
        const TBusyScope writing(*this, m_writingComment);
        written = m_reader->WriteContentDescription();
    }
    if (!written) {
        // The file was left as it was; so is the description in memory.
        description.WriteString(BackupFormat::BasicInfos, BackupFormat::UserComment, previous, true);
        ShowHint(GlobalString(CommentNotSavedText));
        return;
    }
    page->ViewerHintLb->hide();
    // The saved text now matches the file, so there is nothing left to save.
    page->ViewerChangeCommentBt->setEnabled(false);
}

void TViewerManager::DeleteShownFile()
{
    const QString file = SelectedFile();
    // The confirmation shows the path in the platform's display form.
    if (file.isEmpty() || Busy() || !ConfirmMessageFmt(ConfirmDeletionText, FormatArgs{platform::ShownPath(file)}))
        return;
    if (!DeleteToRecycleBin(file)) {
        ShowHint(GlobalString(NotDeletedText));
        return;
    }
    // The deleted file's reader is dropped before Show lists the folder again and opens another
    // backup.
    m_reader.reset();
    Show();
}

void TViewerManager::HandOverToRestore()
{
    if (!m_restoreHandOver || !m_reader || !m_passwordAccepted || Busy())
        return;
    // On true, the hand-over has moved the reader out, so the viewer hides. On false, the viewer
    // keeps it.
    if (m_restoreHandOver(m_reader))
        Page()->viewerPanel->hide();
}

void TViewerManager::EnableForState()
{
    TViewerPanel *page = Page();
    const bool busy = Busy();
    // The folder box may have no button, hence the null check on each control.
    for (QWidget *control : std::initializer_list<QWidget *>{
             page->ViewerCloseBt, page->ViewerPathEdit, static_cast<QWidget *>(page->ViewerPathEdit->FolderButton()), page->ViewerFileCB,
             page->ViewerChangeCommentBt, page->ViewerCommentEdit})
        if (control)
            control->setEnabled(!busy);
    // While a test runs its button cancels it.
    page->ViewerRunCheckBt->setEnabled(!m_writingComment);
    // The main window's close button is blocked as well, so the window cannot close mid-test or
    // mid-write.
    if (QWidget *closeWindow = MainForm()->appCloseBt)
        closeWindow->setEnabled(!busy);
    if (!busy) {
        // The loop above turned the save button on; here it is narrowed to an edited comment.
        page->ViewerChangeCommentBt->setEnabled(CanChangeComment() &&
                                                page->ViewerCommentEdit->text().trimmed() != StoredComment());
    }
    EnableFileButtons();
}

void TViewerManager::RunCheck()
{
    TViewerPanel *page = Page();
    // Only an opened backup is tested.
    if (!m_reader || m_reader->ErrorState() != TBackupFileReader::Opened)
        return;
    // Lists and the cancel flag are reset, so results from an earlier test never mix in.
    m_damagedEntries.clear();
    m_failedEntries.clear();
    m_cancel = false;

    page->ViewerRunCheckBt->setText(GlobalString(CancelText));
    page->ViewerCheckStatusLb->setText(GlobalString(CheckingText));
    page->ViewerCheckProgressBar->setValue(0);
    ShowCheckResult(QString(), Black);

    bool passed = false;
    QString failure;
    {
        // The busy scope ends before the captions are restored, so EnableForState has run by then.
        const TBusyScope testing(*this, m_testRunning);
        try {
            m_zip->SetZipName(QString());
            m_zip->SetZipName(m_reader->FileName());
            // The test uses the password the reader holds; without one, an empty password is
            // passed.
            m_zip->Password = zip::ZipPassword(m_reader->UserPassword());
            m_zip->LoadArchiveDirectory();
            passed = m_zip->TestAllEntries();
        } catch (const Exception &error) {
            failure = error.Message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
    }
    page->ViewerRunCheckBt->setText(GlobalString(StartTestText));
    page->ViewerCheckStatusLb->setText(GlobalString(ReadyText));

    // A cancelled test reports only the abort, whatever the lists hold.
    if (m_cancel) {
        ShowCheckResult(GlobalString(AbortedText), Red);
        return;
    }
    const bool entriesFailed = !m_damagedEntries.isEmpty() || !m_failedEntries.isEmpty();
    // A pass needs all three: TestAllEntries true, no listed entry, and no exception.
    if (passed && !entriesFailed && failure.isEmpty()) {
        // Refused entries are no damage of the archive, but they will not come back.
        ShowCheckResult(HoldsRefusedEntries() ? GlobalString(NoErrorsText) + u'\n' + GlobalString(RefusedEntriesNoteText)
                                              : GlobalString(NoErrorsText),
                        Green);
        return;
    }
    // Without a list of entries the reason is all the user gets.
    ShowCheckResult(failure.isEmpty() ? GlobalString(FaultyBackupText)
                                      : GlobalString(FaultyBackupText) + u'\n' +
                                            GlobalStringFmt(TestNotCompletedText, FormatArgs{failure}),
                    Red);
    // An exception or a false result with no listed entries shows only the red text above.
    if (!entriesFailed)
        return;
    // Damaged entries come first in the report, then those skipped for a reason.
    ShowCheckReport(m_damagedEntries + m_failedEntries);
}
