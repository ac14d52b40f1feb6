/*
 * Keeps the program's options in memory for the whole run, loading them from the registry-backed
 * storage when created and writing them back on confirm and on destruction. Load merges the stored
 * message switches with the remembered "don't show again" answers kept under a separate Messages
 * key, and Save deletes only the answers whose messages were switched on since the last load or
 * save. ShowDialog runs one pass of the options dialog: Load, ToForm to fill the controls, exec,
 * then FromForm and Save on OK, or a restore of the loaded copy on cancel. The dialog's buttons
 * are connected once and handled here: file-type registration, add-on start/stop and re-enabling
 * all messages.
 */
#include "app/options/OptionsManager.h"

#include "app/controls/EnabledItself.h"
#include "app/controls/ReadableCaption.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/options/OptionsFormUnit.h"
#include "app/shell/BackupAppManager.h"
#include "backup/AddOnFunctionsUnit.h"
#include "backup/BackupTargetApplication.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "platform/RegistryStore.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// Encodes the image as PNG into a byte array through an in-memory buffer.
QByteArray Png(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A picture at every size the desktop asks for, scaled down from its largest
// form so that each size is sharp.
template <typename Install>
void InstallAtEverySize(const QImage &source, Install install)
{
    // KeepAspectRatio fits the picture inside size×size, so a non-square source yields one side
    // shorter than the requested size.
    for (const int size : platform::DesktopIconSizes())
        install(size, Png(source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The program's icon, from the largest picture of the logo.
void InstallDesktopIcons()
{
    const QIcon icon = ProgramIcon();
    // Starts as an invalid size with width -1, so the first available size always replaces it; the
    // widest one wins.
    QSize largest;
    for (const QSize &size : icon.availableSizes())
        if (size.width() > largest.width())
            largest = size;
    // At its own pixels, whatever the screen's scale.
    InstallAtEverySize(icon.pixmap(largest, 1.0).toImage(), platform::InstallDesktopIcon);
}

// Ids of the texts looked up with GlobalString, GlobalStringFmt and the message functions.
constexpr int YesText = 1050;
constexpr int NoText = 1051;
constexpr int StartText = 1052;
constexpr int StopText = 1055;
constexpr int FileTypesExplained = 10635;
constexpr int FileTypeNotRegistered = 10395;
constexpr int BackupFileTypeName = 23040;
constexpr int ParameterFileTypeName = 23041;
constexpr int ProxyPasswordUnreadableHint = 22124;
constexpr int ProxyPasswordNotProtected = 22125;
constexpr int OptionsNotSaved = 22126;

// The remembered answers that the message options stand for: the question
// when the target application runs, and the two cancel confirmations.
constexpr int AppActiveMessage = 10256;
// These ids, written in decimal, are also the value names under the Messages key.
constexpr int ConfirmCancelBackupMessage = 10259;
constexpr int ConfirmCancelRestoreMessage = 10260;

// Only these four fields differ from the type's own defaults; the app data folder is built with
// backslashes and ends in one.
TBackupAppOptions DefaultOptions(const QString &appName, const QString &defaultFolder)
{
    TBackupAppOptions defaults;
    defaults.General.AppDataFolder = GetAppDataFolder() + QStringLiteral("Varnholt\\") + appName + u'\\';
    defaults.Backup.DefaultBackupFolder = defaultFolder;
    defaults.Backup.DefaultRestoreFolder = defaultFolder;
    defaults.Backup.TempFolder = GetTempFolder();
    return defaults;
}

} // namespace

// m_defaultFolder must stay declared before m_storage in the header, because m_storage's
// initializer reads it; if the order were swapped, the defaults would be built from an empty
// string.
TBackupOptionsManager::TBackupOptionsManager(TBackupAppManager &owner)
    : TBackupAppSubManager(owner)
    , m_defaultFolder(GetMyDocumentsFolder() + QStringLiteral("Backups\\"))
    , m_storage(owner.Identity().RegistryKey, DefaultOptions(owner.Identity().AppName, m_defaultFolder))
{
    Load();
}

TBackupOptionsManager::~TBackupOptionsManager()
{
    // The result is ignored here, so a failed write at shutdown goes unreported.
    Save();
}

TBackupAppOptionsForm *TBackupOptionsManager::Form() const
{
    return Owner().OptionsForm();
}

QString TBackupOptionsManager::MessagesKey() const
{
    return AddTrailingBackslash(Identity().RegistryKey) + QStringLiteral("Messages\\");
}

// A missing remembered answer means the message is still shown.
bool TBackupOptionsManager::Remembered(int messageId) const
{
    // The value name is the message id in decimal, for example "10256"; any stored false means the
    // user chose not to see that message again.
    return RegReadBool(HKEY_CURRENT_USER, MessagesKey(), QString::number(messageId), true);
}

void TBackupOptionsManager::Load()
{
    m_options = m_storage.Read();
    TMessageOptions &messages = m_options.Messages;
    // A message counts as shown only if both its option and its remembered answer allow it.
    messages.ShowAppActiveMsg = messages.ShowAppActiveMsg && Remembered(AppActiveMessage);
    // One checkbox stands for both cancel confirmations, so a remembered answer for either of them
    // turns it off.
    messages.ShowConfirmCancelMsg = messages.ShowConfirmCancelMsg && Remembered(ConfirmCancelBackupMessage)
                                    && Remembered(ConfirmCancelRestoreMessage);
    // Kept so Save can tell which messages were switched on after this point.
    m_savedMessages = messages;
    m_forgetAllAnswers = false;

    m_addOn.Installed = IsAddOnInstalled();
    // The running check is made only when the add-on is installed; otherwise Running is false.
    m_addOn.Running = m_addOn.Installed && IsAddOnRunning();
    m_addOn.Version = TVersion::CreateFromText(GetAddOnVersion());
    RegisterAddOnApplication(Owner().ProgramPath());
}

bool TBackupOptionsManager::Save()
{
    TRegistryBatch batch;
    // AddTo returns false when the proxy password could not be stored protected; the batch is
    // still committed.
    const bool passwordStored = m_storage.AddTo(batch, m_options);
    const TMessageOptions &messages = m_options.Messages;
    // Only a message switched on since the load brings its remembered answer
    // back; answers given meanwhile ("Don't show this again") are kept.
    if (m_forgetAllAnswers) {
        // Forgetting all answers removes the whole Messages key rather than single values.
        batch.DeleteKey(HKEY_CURRENT_USER, MessagesKey());
    } else {
        if (messages.ShowAppActiveMsg && !m_savedMessages.ShowAppActiveMsg)
            batch.DeleteValue(HKEY_CURRENT_USER, MessagesKey(), QString::number(AppActiveMessage));
        if (messages.ShowConfirmCancelMsg && !m_savedMessages.ShowConfirmCancelMsg)
            for (const int message : {ConfirmCancelBackupMessage, ConfirmCancelRestoreMessage})
                batch.DeleteValue(HKEY_CURRENT_USER, MessagesKey(), QString::number(message));
    }
    // On failure m_savedMessages and m_forgetAllAnswers keep their old values, so the next Save
    // tries the same deletions again.
    if (!batch.Commit()) {
        m_saveProblem = OptionsNotSaved;
        return false;
    }
    m_savedMessages = messages;
    m_forgetAllAnswers = false;
    // A committed batch can still return false: for example, with an unprotected password,
    // m_saveProblem becomes ProxyPasswordNotProtected and the caller shows that hint instead of an
    // error.
    m_saveProblem = passwordStored ? 0 : ProxyPasswordNotProtected;
    return passwordStored;
}

void TBackupOptionsManager::ShowDialog()
{
    TBackupAppOptionsForm *form = Form();
    if (!form)
        return;
    // Reloading first drops any changes made to m_options since the last save and refreshes the
    // add-on state shown on the page.
    Load();
    ToForm();
    if (ProxyPasswordUnreadable())
        ShowInfoMessage(ProxyPasswordUnreadableHint);
    // EnableAllMessages changes m_options while the dialog is open, so this copy is what Cancel
    // restores.
    const TBackupAppOptions loaded = m_options;
    if (form->exec() != QDialog::Accepted) {
        m_options = loaded;
        m_forgetAllAnswers = false;
        return;
    }
    FromForm();
    if (Save())
        return;
    // Only a failed commit is reported as an error with the registry's last error; any other
    // problem is an information message.
    if (m_saveProblem == OptionsNotSaved)
        ShowErrorMessageFmt(OptionsNotSaved, FormatArgs{platform::RegistryStore::Instance().LastError()});
    else
        ShowInfoMessage(m_saveProblem);
}

TBackupOptionsManager::TFileType TBackupOptionsManager::BackupFileType() const
{
    const TProductIdentity &identity = Identity();
    // Field order follows TFileType: extension, description, icon index, register text, registered
    // text, shown-name text, skin picture.
    return {identity.BackupFileExtension, identity.BackupFileDescription, 1, 10636, 10637, BackupFileTypeName,
            SkinNames::BackupFileIcon};
}

TBackupOptionsManager::TFileType TBackupOptionsManager::ParameterFileType() const
{
    const TProductIdentity &identity = Identity();
    return {identity.ParameterFileExtension, identity.ParameterFileDescription, 2, 10638, 10639,
            ParameterFileTypeName, SkinNames::ParameterFileIcon};
}

// The desktop opens documents with the program's own file on this machine.
QString TBackupOptionsManager::ExecutablePath() const
{
    return platform::HostPath(Owner().ProgramPath());
}

QString TBackupOptionsManager::TFileType::TypeName() const
{
    // Plain concatenation with no separator, as in the header's example.
    return Description + Extension;
}

QString TBackupOptionsManager::TFileType::ShownName() const
{
    return GlobalStringFmt(ShownNameTextId, FormatArgs{Description});
}

void TBackupOptionsManager::ShowFileTypeState(QPushButton *button, const TFileType &type, bool registered) const
{
    // The caption's text id depends on the state; the extension is formatted into it.
    SetButtonCaption(*button, GlobalStringFmt(registered ? type.RegisteredTextId : type.RegisterTextId,
                                              FormatArgs{type.Extension}));
    // A registered type cannot be registered again from here, so its button is disabled.
    button->setEnabled(!registered);
}

void TBackupOptionsManager::ShowAddOnState() const
{
    TBackupAppOptionsForm &form = *Form();
    form.AddOnIsInstalledLb->setText(GlobalString(m_addOn.Installed ? YesText : NoText));
    // No version is shown when the add-on is missing.
    form.AddOnVersionLb->setText(m_addOn.Installed ? m_addOn.Version.GetText() : QStringLiteral("-"));
    form.AddOnIsActiveLb->setText(GlobalString(m_addOn.Running ? YesText : NoText));
    form.AddOnStartBt->setText(GlobalString(m_addOn.Running ? StopText : StartText));
    form.AddOnStartBt->setEnabled(m_addOn.Installed);
}

void TBackupOptionsManager::BindButtons()
{
    // ToForm runs on every ShowDialog and again from EnableAllMessages; without this guard each
    // call would add another connection, and one click would run its handler several times.
    if (m_buttonsBound)
        return;
    m_buttonsBound = true;
    TBackupAppOptionsForm &form = *Form();
    for (QPushButton *button : {form.RegBackupFileExtBt, form.RegParamFileExtBt})
        connect(button, &QPushButton::clicked, this, [this, button] { FileTypeButtonClick(button); });
    connect(form.RestoreMessagesBt, &QPushButton::clicked, this, [this] { EnableAllMessages(); });
    connect(form.AddOnStartBt, &QPushButton::clicked, this, [this, &form] { AddOnButtonClick(form.AddOnStartBt); });
}

void TBackupOptionsManager::ToForm()
{
    TBackupAppOptionsForm *form = Form();
    if (!form)
        return;
    BindButtons();
    // The same path is passed to each registration check, so a type registered for another program
    // file counts as unregistered.
    const QString executable = ExecutablePath();
    const TFileType backupType = BackupFileType();
    const TFileType parameterType = ParameterFileType();
    form->filesLabel1->setText(
        GlobalStringFmt(FileTypesExplained, FormatArgs{backupType.Extension, parameterType.Extension}));
    ShowFileTypeState(form->RegBackupFileExtBt, backupType, IsFileTypeRegistered(backupType.TypeName(), executable));
    ShowFileTypeState(form->RegParamFileExtBt, parameterType,
                      IsFileTypeRegistered(parameterType.TypeName(), executable));
    // Only when a target application exists; otherwise the form keeps its current texts.
    if (const TBackupTargetApplication *target = TargetApplication())
        form->SetTargetApplicationName(target->AppName());

    const TBackupAppOptions &o = m_options;
    form->OpenFileInViewerRB->setChecked(o.General.OpenInViewer);
    form->OpenFileInRestoreRb->setChecked(!o.General.OpenInViewer);

    form->TempDirEdit->SetDirectory(o.Backup.TempFolder);
    form->DefaultBackupDirEdit->SetDirectory(o.Backup.DefaultBackupFolder);
    form->DefaultRestoreDirEdit->SetDirectory(o.Backup.DefaultRestoreFolder);

    form->DoCRCCheckCB->setChecked(o.Backup.DoCRCCheck);
    form->DoEncryptionCB->setChecked(o.Backup.DoEnctyption);
    // Through both ends, so the level's caption and hint always follow.
    form->CompressionLevelTB->setValue(0);
    // A setValue equal to the current value emits no change signal. Going through 0 and 2 first
    // makes sure the final value is always signalled: starting at 0 with a stored 0, the calls 0,
    // 2, 0 emit for 2 and then 0.
    form->CompressionLevelTB->setValue(2);
    form->CompressionLevelTB->setValue(o.Backup.CompressionLevel);
    // The checkbox shows the inverse of AllwaysDoManualBackup, and FromForm inverts it back.
    form->AktivateQuickBackupOptionsCB->setChecked(!o.Backup.AllwaysDoManualBackup);

    form->DoSilenteBackupCB->setChecked(o.AutoBackup.DoSilentBackup);
    form->DoDeleteAgeCB->setChecked(o.AutoBackup.DoDeleteAge);
    form->DeleteAgeSE->setValue(o.AutoBackup.DeleteAge);
    form->DoDeleteCountCB->setChecked(o.AutoBackup.DoDeleteCount);
    form->DeleteCountSE->setValue(o.AutoBackup.DeleteCount);

    form->ShowAppActiveMsgCB->setChecked(o.Messages.ShowAppActiveMsg);
    form->ShowOverrideBackupMsgCB->setChecked(o.Messages.ShowOverrideBackupMsg);
    form->ShowOverrideExistingMsgCB->setChecked(o.Messages.ShowOverrideExistingMsg);
    form->ShowConfirmCancelMsgCB->setChecked(o.Messages.ShowConfirmCancelMsg);
    form->showParamfileInfoPageCB->setChecked(o.Messages.ShowParamfileInfoPage);

    ShowAddOnState();
    form->AddOnDoAutoRunCB->setEnabled(m_addOn.Installed);
    // Without the add-on the box is disabled and shown checked; FromForm then skips it, so the
    // stored DoAutoRun stays unchanged.
    form->AddOnDoAutoRunCB->setChecked(!m_addOn.Installed || o.AddOn.DoAutoRun);

    form->DoUpdateSearchCB->setChecked(o.UpdateSearch.DoUpdateSearch);
    form->SearchIntervalSE->setValue(o.UpdateSearch.SearchInterval);
    form->UseProxySettingsCB->setChecked(o.UpdateSearch.UseProxySettings);
    form->ProxyNameEdit->setText(o.UpdateSearch.ProxyName);
    // A port of 0 is shown as "0", not as an empty edit.
    form->proxyPortEdit->setText(QString::number(o.UpdateSearch.ProxyPort));
    form->ProxyUsernameEdit->setText(o.UpdateSearch.ProxyUsername);
    form->ProxyPasswordEdit->setText(o.UpdateSearch.ProxyPassword);
    // Runs last, because SetTargetApplicationName can change the check box texts that the spin
    // edits are placed in.
    form->PlaceSpinEdits();
}

void TBackupOptionsManager::FromForm()
{
    const TBackupAppOptionsForm *form = Form();
    if (!form)
        return;
    TBackupAppOptions &o = m_options;
    o.General.OpenInViewer = form->OpenFileInViewerRB->isChecked();

    // An empty folder edit leaves the stored folder unchanged; a filled one is stored with a
    // trailing separator.
    for (const auto &[edit, folder] : {std::pair{form->TempDirEdit, &o.Backup.TempFolder},
                                       std::pair{form->DefaultBackupDirEdit, &o.Backup.DefaultBackupFolder},
                                       std::pair{form->DefaultRestoreDirEdit, &o.Backup.DefaultRestoreFolder}})
        if (!edit->Directory().isEmpty())
            *folder = WithTrailingSeparator(edit->Directory());

    o.Backup.DoCRCCheck = form->DoCRCCheckCB->isChecked();
    o.Backup.DoEnctyption = form->DoEncryptionCB->isChecked();
    // The slider's range is not checked here; the value is simply cast to quint8.
    o.Backup.CompressionLevel = quint8(form->CompressionLevelTB->value());
    o.Backup.AllwaysDoManualBackup = !form->AktivateQuickBackupOptionsCB->isChecked();

    o.AutoBackup.DoSilentBackup = form->DoSilenteBackupCB->isChecked();
    o.AutoBackup.DoDeleteAge = form->DoDeleteAgeCB->isChecked();
    o.AutoBackup.DeleteAge = quint16(form->DeleteAgeSE->value());
    o.AutoBackup.DoDeleteCount = form->DoDeleteCountCB->isChecked();
    o.AutoBackup.DeleteCount = form->DeleteCountSE->value();

    o.Messages.ShowAppActiveMsg = form->ShowAppActiveMsgCB->isChecked();
    o.Messages.ShowOverrideBackupMsg = form->ShowOverrideBackupMsgCB->isChecked();
    o.Messages.ShowOverrideExistingMsg = form->ShowOverrideExistingMsgCB->isChecked();
    o.Messages.ShowConfirmCancelMsg = form->ShowConfirmCancelMsgCB->isChecked();
    o.Messages.ShowParamfileInfoPage = form->showParamfileInfoPageCB->isChecked();

    if (IsEnabledItself(*form->AddOnDoAutoRunCB))
        o.AddOn.DoAutoRun = form->AddOnDoAutoRunCB->isChecked();

    o.UpdateSearch.DoUpdateSearch = form->DoUpdateSearchCB->isChecked();
    o.UpdateSearch.SearchInterval = quint16(form->SearchIntervalSE->value());
    o.UpdateSearch.UseProxySettings = form->UseProxySettingsCB->isChecked();
    o.UpdateSearch.ProxyName = form->ProxyNameEdit->text();
    bool isNumber = false;
    // Surrounding blanks are ignored: " 8080 " gives 8080, while "70000", "-1", "abc" or an empty
    // edit all give 0.
    const uint port = form->proxyPortEdit->text().trimmed().toUInt(&isNumber);
    o.UpdateSearch.ProxyPort = isNumber && port <= 65535 ? quint16(port) : 0;
    o.UpdateSearch.ProxyUsername = form->ProxyUsernameEdit->text();
    o.UpdateSearch.ProxyPassword = form->ProxyPasswordEdit->text();
}

void TBackupOptionsManager::FileTypeButtonClick(QObject *sender)
{
    TBackupAppOptionsForm *form = Form();
    if (!form || !sender)
        return;
    QPushButton *button = nullptr;
    TFileType type;
    // Only the two registration buttons are accepted; any other sender is ignored.
    if (sender == form->RegBackupFileExtBt) {
        button = form->RegBackupFileExtBt;
        type = BackupFileType();
    } else if (sender == form->RegParamFileExtBt) {
        button = form->RegParamFileExtBt;
        type = ParameterFileType();
    } else {
        return;
    }
    // The desktop shows the program's logo beside the entry and the type's
    // own icon beside its files; an icon that cannot be written leaves the
    // desktop's default icon there.
    InstallDesktopIcons();
    const QString typeName = type.TypeName();
    // The installer's result is discarded by InstallAtEverySize, so a failed icon does not stop
    // the registration.
    InstallAtEverySize(LoadSkinPicture(QString::fromLatin1(type.IconPicture)),
                       [&typeName](int size, const QByteArray &png) {
                           return platform::InstallFileTypeIcon(typeName, size, png);
                       });
    QString unwritableFolder;
    // "%1" is the argument pattern passed with the executable. On failure the function fills
    // unwritableFolder, and that folder is named in the message.
    if (RegisterFileType(type.Extension, typeName, type.ShownName(), ExecutablePath(), QStringLiteral("%1"),
                         type.IconIndex, &unwritableFolder))
        ShowFileTypeState(button, type, true);
    else
        ShowInfoMessageFmt(FileTypeNotRegistered, FormatArgs{unwritableFolder});
}

void TBackupOptionsManager::AddOnButtonClick(QObject *sender)
{
    TBackupAppOptionsForm *form = Form();
    if (!form || sender != form->AddOnStartBt || !m_addOn.Installed)
        return;
    // The click does nothing when the add-on is not installed.
    if (m_addOn.Running)
        StopAddOn();
    else
        StartAddOn();
    // The state is queried again instead of flipped, so a failed start or stop shows the real
    // state.
    m_addOn.Running = IsAddOnRunning();
    ShowAddOnState();
}

void TBackupOptionsManager::EnableAllMessages()
{
    // What the user changed on the other pages stays.
    FromForm();
    // Changes only m_options; nothing reaches the registry until Save, and Cancel in ShowDialog
    // discards both these values and the forget flag.
    TMessageOptions &messages = m_options.Messages;
    messages.ShowAppActiveMsg = true;
    messages.ShowOverrideBackupMsg = true;
    messages.ShowOverrideExistingMsg = true;
    messages.ShowConfirmCancelMsg = true;
    messages.ShowParamfileInfoPage = true;
    // Makes the next successful Save delete the whole Messages key.
    m_forgetAllAnswers = true;
    // Refreshes every page, so the message checkboxes show as checked while the dialog stays open.
    ToForm();
}
