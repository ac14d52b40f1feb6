/*
 * Holds the generic tables of translation rows, one per screen area, and the steps that apply them
 * to the forms the owning manager provides. Each Translate method looks its form up through
 * FormOf, builds the current context (target application name, product name and file extensions)
 * and hands its rows to ApplyTranslationRows; a missing form makes the step do nothing. Both
 * wizards first get a frame step that titles every page and captions the navigation buttons. The
 * options dialog also gets its window title and a final placement of its spin edits. TranslateAll
 * runs every step once, from the main form to the options dialog.
 */
#include "app/translation/TranslationManager.h"

#include "app/controls/ZqWizard.h"
#include "app/options/OptionsFormUnit.h"
#include "app/shell/BackupAppMainForm.h"
#include "app/shell/BackupAppManager.h"
#include "app/shell/InfoScreenFormUnit.h"
#include "backup/BackupTargetApplication.h"

using namespace translation;
using C = TTranslationClass;
using A = TTranslationArgument;

namespace {

// Short alias for the decoration that ends a caption with a colon, used by the caption rows below.
constexpr TGlobalStringDecorations Colon = gsdColon;
// The value labels of a wizard's last page start where their captions end.
constexpr int ValueLeft = 140;

} // namespace

// These rows have no parent, so each applies whenever a component of that name and class exists
// anywhere on the main form.
TTranslationRows TTranslationManager::MainFormRows()
{
    // Our start-button pictures carry no words, so the image buttons take
    // the caption as a plain button would.
    return {
        Text("mainHeadlineLb", C::Label, 10600),
        Text("StartBackupBt", C::PlainOrImageButton, 10601),
        Text("StartRestoreBt", C::PlainOrImageButton, 10603),
        Text("StartViewerBt", C::PlainOrImageButton, 10605),
        Text("StartAutoBackupBt", C::PlainOrImageButton, 10607),
        Text("ProgramMenuBt", C::AnyButton, 1153),
        Text("ProgramMenuOptionsBt", C::MenuItem, 1155),
        Text("ProgramMenuCloseBt", C::MenuItem, 1063),
        Text("HelpMenuBt", C::AnyButton, 1157),
        Text("HelpMenuHelpBt", C::MenuItem, 1158),
        Text("HelpMenuWebpageBt", C::MenuItem, 1159),
        Text("HelpMenuFAQBt", C::MenuItem, 1160),
        Text("HelpMenuSendMailBt", C::MenuItem, 1161),
        Text("HelpMenuInfoBt", C::MenuItem, 1152),
        Text("ExtrasMenuBt", C::AnyButton, 1162),
        Text("ExtrasMenuUpdateBt", C::MenuItem, 1163),
    };
}

// A page's Within group is only applied if that page matched earlier in the same rows, because
// ApplyTranslationRows skips a row whose parent is not yet recorded. That is why each page's Title
// or SubTitle row comes before its group.
TTranslationRows TTranslationManager::BackupWizardRows()
{
    // The page title set here replaces the frame title TranslateWizardFrame gave this page just
    // before.
    TTranslationRows rows = {Title("saveBackupMethodePage", 10750), SubTitle("saveBackupMethodePage", 10758)};
    Append(rows, Within("saveBackupMethodePage",
                        {
                            Text("manualBackupHeadlineLb", C::Label, 10777),
                            Text("manualBackupInfoLb", C::HtmlLabel, 10778),
                            Text("saveStartManualBackupBt", C::ImageButton, 10779),
                            Text("saveAllwaysDoManualBackupCB", C::CheckBox, 10780),
                            Text("quickBackupHeadlineLb", C::Label, 10781),
                            Text("saveStartCompleteBackupBt", C::ImageButton, 10782),
                            Formatted("saveStartTargetAppOnlyBackupBt", C::ImageButton, 10783, A::TargetAppName),
                            Text("saveStartMailsOnlyBackupBt", C::ImageButton, 10784),
                            Text("saveQuickBackupManualFoderSelectionCB", C::CheckBox, 10785),
                            Text("myQuickBackupsListHeadlineLb", C::Label, 10786),
                        }));
    Append(rows, {Title("saveParamInfoPage", 10751), SubTitle("saveParamInfoPage", 10755)});
    Append(rows, Within("saveParamInfoPage", {
                                                 Text("ParamInfoHtmlLb", C::HtmlLabel, 10770),
                                                 Text("saveShowParamfileInfoPageCB", C::CheckBox, 1086),
                                             }));
    // This SubTitle row is also what lets the next group pass its parent check.
    Append(rows, {SubTitle("saveProfileSelectionPage", 10757)});
    Append(rows, Within("saveProfileSelectionPage", {Text("saveSourceProfileCB", C::LabeledComboBox, 1175, Colon)}));
    Append(rows, {SubTitle("saveDataSelectionPage", 10752), SubTitle("savePFCEPage", 10753)});
    Append(rows, Within("savePFCEPage", {
                                            Text("savePFCEHeadline1Lb", C::Label, 10772),
                                            Text("savePFCEInfo1Lb", C::Label, 10773),
                                            Text("savePathEdit", C::LabeledFolderSelection, 1089, Colon),
                                            Text("saveFilenameEdit", C::LabeledEdit, 1090, Colon),
                                            Text("saveCommentEdit", C::LabeledEdit, 1091, Colon),
                                            Text("savePFCEHeadline2Lb", C::Label, 1087),
                                            Text("saveEncryptCB", C::CheckBox, 10774),
                                            Text("saveEncrypLb1", C::Label, 10775),
                                            Text("savePasswordEdit", C::LabeledEdit, 1092, Colon),
                                            Text("saveVerifyPasswordEdit", C::LabeledEdit, 1093, Colon),
                                        }));
    Append(rows, {SubTitle("saveCompletePage", 10754)});
    // The caption labels come before the Cleared value labels, so when a value label is moved, the
    // captions beside it already hold their translated text and ValueLeft measures its real width.
    Append(rows, Within("saveCompletePage", {
                                                Text("saveCompletePageFolderCap", C::Label, 1089, Colon),
                                                Text("saveCompletePageFilenameCap", C::Label, 1090, Colon),
                                                Text("saveCompletePageStatusCap", C::Label, 1095, Colon),
                                                Cleared("saveFolderLabel", ValueLeft),
                                                Cleared("saveFilenameLabel", ValueLeft),
                                            }));
    return rows;
}

TTranslationRows TTranslationManager::RestoreWizardRows()
{
    // Only the backup-selection and complete pages are covered here; the other restore pages get
    // titles only from the frame step and any product rows.
    TTranslationRows rows = {SubTitle("loadBackupSelectionPage", 10801)};
    Append(rows, Within("loadBackupSelectionPage", {
                                                       Text("loadBackupSelectionInfoLb", C::Label, 10820),
                                                       Text("loadPathEdit", C::LabeledFolderSelection, 1104, Colon),
                                                       Text("loadBackupFileCB", C::LabeledComboBox, 1105, Colon),
                                                       Text("loadTargetProfileCB", C::LabeledComboBox, 1106, Colon),
                                                   }));
    Append(rows, {SubTitle("loadCompletePage", 10804)});
    // As in the backup wizard, the captions are set before their value labels are cleared and
    // placed.
    Append(rows, Within("loadCompletePage", {
                                                Text("loadCompletePageFolderCap", C::Label, 1089, Colon),
                                                Text("loadCompletePageFilenameCap", C::Label, 1090, Colon),
                                                Text("loadCompletePageStatusCap", C::Label, 1095, Colon),
                                                Cleared("loadFolderLabel", ValueLeft),
                                                Cleared("loadFilenameLabel", ValueLeft),
                                            }));
    return rows;
}

TTranslationRows TTranslationManager::ViewerRows()
{
    // The gate only checks that viewerPanel exists as a widget. If it does not, every row below is
    // skipped and the viewer keeps its design-time texts.
    TTranslationRows rows = {Gate("viewerPanel", C::Panel)};
    // ViewerCommentEdit takes no colon, unlike the other labelled fields.
    Append(rows, Within("viewerPanel",
                        {
                            Text("viewerHeadlineLb", C::Label, 1107),
                            Text("ViewerOverviewTS", C::TabSheet, 10850),
                            Text("ViewerDetailsTS", C::TabSheet, 10851),
                            Text("ViewerCheckFileTS", C::TabSheet, 10855),
                            Text("ViewerPathEdit", C::LabeledFolderSelection, 1104, Colon),
                            Text("ViewerFileCB", C::LabeledComboBox, 1105, Colon),
                            Text("ViewerHelpBt", C::PngButton, 1157),
                            Text("ViewerRestoreBt", C::PlainOrImageButton, 1109),
                            Text("ViewerDeleteBt", C::PlainOrImageButton, 1110),
                            Text("ViewerCloseBt", C::PlainOrImageButton, 1067),
                            Text("viewerSourceAppCap", C::Label, 1165),
                            Formatted("ViewerBackupAppVersionCap", C::Label, 1078, A::ProductNamePrefix),
                            Text("viewerWinVerCap", C::Label, 1113),
                            Text("viewerSourceProfileCap", C::Label, 1183),
                            Text("viewerDateCap", C::Label, 1115),
                            Text("viewerCryptCap", C::Label, 1116),
                            Text("viewerSizeCap", C::Label, 1117),
                            Text("viewerUZipSizeCap", C::Label, 10854),
                            Text("ViewerCommentEdit", C::LabeledEdit, 1091),
                            Text("ViewerChangeCommentBt", C::AnyButton, 1118),
                            Text("ViewerCheckInfoLb", C::HtmlLabel, 10856),
                            Text("ViewerCheckStatusCapLb", C::Label, 1095, Colon),
                            Text("ViewerCheckResultCapLb", C::Label, 1180, Colon),
                            Text("ViewerRunCheckBt", C::AnyButton, 1181),
                        }));
    return rows;
}

TTranslationRows TTranslationManager::UpdatePanelRows()
{
    // Gated like the viewer: without the update panel, its two buttons are not translated.
    TTranslationRows rows = {Gate("UpdateAssistantPanel", C::Panel)};
    Append(rows, Within("UpdateAssistantPanel", {
                                                    Text("UpdateHelpBt", C::PngButton, 1157),
                                                    Text("updateBackBt", C::AnyButton, 1067),
                                                }));
    return rows;
}

TTranslationRows TTranslationManager::InfoScreenRows()
{
    // Applied to the info screen form, not the main form, so these names are only looked up there.
    return {
        Text("versionCapLb", C::Label, 1078, Colon),
        Text("buildCapLb", C::Label, 1079, Colon),
        Text("copyrightCapLb", C::Label, 1080, Colon),
        Text("authorCapLb", C::Label, 1081, Colon),
    };
}

TTranslationRows TTranslationManager::OptionsFormRows()
{
    // The dialog's own buttons and its quick-backup page are translated too.
    return {
        Text("FilesTab", C::TabSheet, 1130),
        Formatted("filesLabel1", C::Label, 10635, A::FileExtensions),
        Text("filesLabel2", C::Label, 10640),
        Text("OpenFileInViewerRB", C::RadioButton, 10641),
        Text("OpenFileInRestoreRb", C::RadioButton, 10642),
        Text("FoldersTab", C::TabSheet, 1132),
        Text("foldersLabel1", C::Label, 10645),
        Text("TempDirEdit", C::LabeledFolderSelection, 10646),
        Text("foldersLabel2", C::Label, 10647),
        Text("DefaultBackupDirEdit", C::LabeledFolderSelection, 1104),
        Text("DefaultRestoreDirEdit", C::LabeledFolderSelection, 1109),
        Text("SecurityTab", C::TabSheet, 1135),
        Text("securityLabel1", C::Label, 10650),
        Text("DoCRCCheckCB", C::CheckBox, 10651),
        Text("securityLabel2", C::Label, 10654),
        Text("DoEncryptionCB", C::CheckBox, 10655),
        Text("AutoBackupTab", C::TabSheet, 10625),
        Text("autoBackupLabel1", C::Label, 10668),
        Text("DoSilenteBackupCB", C::CheckBox, 10669),
        Text("autoBackupLabel2", C::Label, 10670),
        Text("DoDeleteAgeCB", C::CheckBox, 10671),
        Text("DoDeleteCountCB", C::CheckBox, 10672),
        Text("UpdatesTab", C::TabSheet, 1137),
        Text("updatesLabel1", C::Label, 10675),
        Text("DoUpdateSearchCB", C::CheckBox, 10676),
        Text("updatesLabel2", C::Label, 10677),
        Text("UseProxySettingsCB", C::CheckBox, 10678),
        Text("ProxyNameEdit", C::LabeledEdit, 1148),
        Text("proxyPortEdit", C::LabeledEdit, 1150),
        Text("ProxyUsernameEdit", C::LabeledEdit, 1147),
        Text("ProxyPasswordEdit", C::LabeledEdit, 1092),
        Text("CompressionTab", C::TabSheet, 1144),
        Text("compressionLevelLb", C::Label, 10681),
        Text("MessagesTab", C::TabSheet, 1143),
        Text("messagesInfoLb", C::Label, 10690),
        Formatted("ShowAppActiveMsgCB", C::CheckBox, 10691, A::TargetAppName),
        Text("ShowOverrideBackupMsgCB", C::CheckBox, 10692),
        Formatted("ShowOverrideExistingMsgCB", C::CheckBox, 10693, A::TargetAppName),
        Text("ShowConfirmCancelMsgCB", C::CheckBox, 10694),
        Text("showParamfileInfoPageCB", C::CheckBox, 10695),
        Text("RestoreMessagesBt", C::PlainButton, 22123),
        Text("AddOnTab", C::TabSheet, 10626),
        Formatted("addOnLabel1", C::Label, 10700, A::TargetAppName),
        Text("addOnInstalledCapLb", C::Label, 10701),
        Text("addOnVersionCapLb", C::Label, 1078, Colon),
        Text("addOnRunningCapLb", C::Label, 1054, gsdUpperFirst | gsdColon),
        Text("AddOnDoAutoRunCB", C::CheckBox, 10702),
        Text("quickBackupTab", C::TabSheet, 22120),
        Text("HTMLabel1", C::HtmlLabel, 22121),
        Text("AktivateQuickBackupOptionsCB", C::CheckBox, 22122),
        Text("btOK", C::PlainButton, 65316),
        Text("cancelBt", C::PlainButton, 1066),
    };
}

// Five of the seven tables are looked up on the main form; the info screen and the options dialog
// each have one.
std::vector<TTranslationManager::TTable> TTranslationManager::Tables()
{
    return {
        {"MainForm", TForm::MainForm, MainFormRows()},
        {"BackupWizard", TForm::MainForm, BackupWizardRows()},
        {"RestoreWizard", TForm::MainForm, RestoreWizardRows()},
        {"Viewer", TForm::MainForm, ViewerRows()},
        {"UpdatePanel", TForm::MainForm, UpdatePanelRows()},
        {"InfoScreen", TForm::InfoScreen, InfoScreenRows()},
        {"OptionsForm", TForm::OptionsForm, OptionsFormRows()},
    };
}

QObject *TTranslationManager::FormOf(TForm form) const
{
    // Any value outside the three enumerators falls through to null, which makes Apply skip the
    // table.
    switch (form) {
    case TForm::MainForm:
        return MainForm();
    case TForm::InfoScreen:
        return Owner().InfoScreen();
    case TForm::OptionsForm:
        return Owner().OptionsForm();
    }
    return nullptr;
}

TTranslationContext TTranslationManager::Context() const
{
    const TProductIdentity &identity = Identity();
    const TBackupTargetApplication *target = TargetApplication();
    // Without a target application, its name is passed as an empty string, so TargetAppName rows
    // get an empty argument.
    return {target ? target->AppName() : QString(), identity.AppName, identity.BackupFileExtension,
            identity.ParameterFileExtension};
}

void TTranslationManager::Apply(TForm form, const TTranslationRows &rows) const
{
    // A form that does not exist makes the whole table a no-op; no row is looked at.
    if (QObject *formObject = FormOf(form))
        ApplyTranslationRows(*formObject, rows, Context());
}

// For example, TranslateBackupWizard passes BackupWizard and 10750: every page of that wizard gets
// text 10750 as its title, and the Title rows applied afterwards can give single pages their own.
void TTranslationManager::TranslateWizardFrame(const char *wizardName, int titleId) const
{
    QObject *form = FormOf(TForm::MainForm);
    auto *wizard = form ? qobject_cast<TZqWizard *>(FindComponent(*form, QString::fromLatin1(wizardName))) : nullptr;
    // A wizard of that name that is missing or is no TZqWizard leaves the wizard untouched,
    // captions included.
    if (!wizard)
        return;
    const QString title = GlobalString(titleId);
    for (int i = 0; i < wizard->PageCount(); ++i)
        wizard->PageAt(i)->SetTitle(title);
    // The button captions are the same for both wizards; only the page title differs per call.
    wizard->SetButtonBackCaption(GlobalString(1067));
    wizard->SetButtonCancelCaption(GlobalString(1066));
    wizard->SetButtonNextCaption(GlobalString(1065));
    wizard->SetButtonFinishCaption(GlobalString(1085));
    wizard->SetButtonHelpCaption(GlobalString(1157));
}

void TTranslationManager::TranslateMainForm()
{
    Apply(TForm::MainForm, MainFormRows());
}

void TTranslationManager::TranslateBackupWizard()
{
    // The frame step must come first, because the Title rows applied afterwards would otherwise be
    // overwritten by the common title.
    TranslateWizardFrame("BackupWizard", 10750);
    Apply(TForm::MainForm, BackupWizardRows());
}

void TTranslationManager::TranslateRestoreWizard()
{
    TranslateWizardFrame("RestoreWizard", 10800);
    Apply(TForm::MainForm, RestoreWizardRows());
}

void TTranslationManager::TranslateViewer()
{
    Apply(TForm::MainForm, ViewerRows());
}

void TTranslationManager::TranslateUpdatePanel()
{
    Apply(TForm::MainForm, UpdatePanelRows());
}

void TTranslationManager::TranslateInfoScreen()
{
    Apply(TForm::InfoScreen, InfoScreenRows());
}

void TTranslationManager::TranslateOptionsForm()
{
    // Without an options dialog, nothing happens at all, the window title included.
    auto *form = Owner().OptionsForm();
    if (!form)
        return;
    form->setWindowTitle(GlobalString(1128));
    Apply(TForm::OptionsForm, OptionsFormRows());
    // The spin edits sit in the run of blanks of their check boxes' new
    // texts, measured in the dialog's font rather than at fixed positions.
    form->PlaceSpinEdits();
}

void TTranslationManager::TranslateAll()
{
    // Each step does its own form lookup, so one missing form only skips the steps that use it.
    TranslateMainForm();
    TranslateBackupWizard();
    TranslateRestoreWizard();
    TranslateViewer();
    TranslateUpdatePanel();
    TranslateInfoScreen();
    TranslateOptionsForm();
}
