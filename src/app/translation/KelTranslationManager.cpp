/*
 * Extends the generic translation with the product's own rows and steps. Each Translate override
 * runs the base version first and then applies the product's rows on the main form, so where both
 * set the same control, the product's text is the one left. The main form also gets the start
 * buttons' pictures, the backup wizard the TODRM table's texts, and the restore wizard a refilled
 * quick-action list with a placeholder. Tables returns the base tables followed by the three
 * product tables.
 */
#include "app/translation/KelTranslationManager.h"

#include "app/controls/SkinPictures.h"
#include "app/controls/ZqImageButton.h"
#include "app/restore/ODRMUnit.h"
#include "backup/outlook/OLDatafile.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace translation;
using C = TTranslationClass;

namespace {

// Text number of the quick-action combo box's placeholder; it goes through a TextHint row, so it
// never becomes an item or a caption.
constexpr int QuickActionHint = 1201;

} // namespace

// Built on the first call and shared afterwards. TranslateMainForm walks it in this order, and
// each entry names a component and the skin pictures for its two states.
const std::vector<TKelTranslationManager::TStartButtonPictures> &TKelTranslationManager::StartButtonPictures()
{
    static const std::vector<TStartButtonPictures> pictures = {
        {"StartBackupBt", SkinNames::BackupBtNormal, SkinNames::BackupBtOver},
        {"StartRestoreBt", SkinNames::RestoreBtNormal, SkinNames::RestoreBtOver},
        {"StartAutoBackupBt", SkinNames::AutoBackupBtNormal, SkinNames::AutoBackupBtOver},
        {"StartViewerBt", SkinNames::ViewerBtNormal, SkinNames::ViewerBtOver},
    };
    return pictures;
}

// An item's position here is its index in the combo box once TranslateRestoreWizard has refilled
// it, so reordering changes which index stands for which action.
const std::vector<int> &TKelTranslationManager::QuickActionItems()
{
    // No restoration, insert into Outlook, only unpack, overwrite Outlook files.
    static const std::vector<int> items = {22400, 22402, 22401, 22404};
    return items;
}

TTranslationRows TKelTranslationManager::KelBackupWizardRows()
{
    // These Title rows replace, page by page, the single title TranslateWizardFrame gave every
    // page in the base step.
    TTranslationRows rows = {
        Title("saveProfileSelectionPage", 10757), Title("saveDatafileSelectionPage", 22450),
        Title("saveDataSelectionPage", 10752),    Title("savePFCEPage", 10753),
        Title("saveCompletePage", 10754),
    };
    // The parent check only knows pages matched earlier in this same call, so this group depends
    // on the Title row above having found saveProfileSelectionPage.
    Append(rows, Within("saveProfileSelectionPage", {Text("saveProfileSelectionInfoLb", C::HtmlLabel, 22432)}));
    Append(rows, Within("saveDatafileSelectionPage", {
                                                         Text("saveDatafielSelectionInfoLb", C::HtmlLabel, 22433),
                                                         Text("saveDatafielPSTInfoLb", C::HtmlLabel, 22435),
                                                         Text("saveDatafielOSTInfoLb", C::HtmlLabel, 22436),
                                                         Text("saveDatafielBCMInfoLb", C::HtmlLabel, 22437),
                                                         Text("saveAddDatafileBt", C::AnyButton, 1176),
                                                     }));
    // This table has no title for saveBackupMethodePage, so without this gate the row below would
    // always be skipped as having an unmatched parent.
    Append(rows, {Gate("saveBackupMethodePage", C::WizardPage)});
    // Applied after the base rows, so this text replaces the one the base table gives the same
    // button.
    Append(rows, Within("saveBackupMethodePage", {Text("saveStartMailsOnlyBackupBt", C::ImageButton, 22438)}));
    return rows;
}

TTranslationRows TKelTranslationManager::KelRestoreWizardRows()
{
    TTranslationRows rows = {
        Title("loadBackupSelectionPage", 10801),
        Title("loadDatafileSelectionPage", 22450),
        Title("loadDataSelectionPage", 10802),
        Title("loadCompletePage", 10804),
    };
    TTranslationRow hint = Text("loadODRMQuickActionCB", C::ComboBox, QuickActionHint);
    // A TextHint row becomes the combo box's placeholder rather than a caption.
    hint.Target = TTranslationTarget::TextHint;
    Append(rows, Within("loadDatafileSelectionPage", {
                                                         Text("loadDatafileSelectionInfoLb", C::HtmlLabel, 22415),
                                                         Text("loadQuickSelectCapLb", C::Label, 1182, gsdColon),
                                                         hint,
                                                     }));
    return rows;
}

TTranslationRows TKelTranslationManager::KelViewerRows()
{
    TTranslationRows rows = {Gate("viewerPanel", C::Panel)};
    Append(rows, Within("viewerPanel", {Text("ViewerOLDatafilesTS", C::TabSheet, 22010)}));
    return rows;
}

std::vector<TTranslationManager::TTable> TKelTranslationManager::Tables()
{
    std::vector<TTable> tables = TTranslationManager::Tables();
    tables.push_back({"KelBackupWizard", TForm::MainForm, KelBackupWizardRows()});
    tables.push_back({"KelRestoreWizard", TForm::MainForm, KelRestoreWizardRows()});
    tables.push_back({"KelViewer", TForm::MainForm, KelViewerRows()});
    return tables;
}

void TKelTranslationManager::TranslateMainForm()
{
    TTranslationManager::TranslateMainForm();
    QObject *form = FormOf(TForm::MainForm);
    if (!form)
        return;
    // Runs after the base captions. A start button that is missing or is no TZqImageButton keeps
    // its caption and gets no pictures.
    for (const TStartButtonPictures &start : StartButtonPictures()) {
        auto *button = qobject_cast<TZqImageButton *>(FindComponent(*form, QString::fromLatin1(start.Button)));
        if (!button)
            continue;
        button->SetImageNormal(LoadSkinPicture(QString::fromLatin1(start.Normal)));
        button->SetImageOver(LoadSkinPicture(QString::fromLatin1(start.Over)));
    }
}

void TKelTranslationManager::TranslateBackupWizard()
{
    TTranslationManager::TranslateBackupWizard();
    Apply(TForm::MainForm, KelBackupWizardRows());
    QObject *form = FormOf(TForm::MainForm);
    // Without a main form or a TODRM named loadODRM, nothing is set.
    if (auto *table = form ? qobject_cast<TODRM *>(FindComponent(*form, QStringLiteral("loadODRM"))) : nullptr)
        table->SetTexts(LoadODRMTexts());
}

void TKelTranslationManager::TranslateRestoreWizard()
{
    TTranslationManager::TranslateRestoreWizard();
    Apply(TForm::MainForm, KelRestoreWizardRows());
    QObject *form = FormOf(TForm::MainForm);
    auto *quickActions =
        form ? qobject_cast<QComboBox *>(FindComponent(*form, QStringLiteral("loadODRMQuickActionCB"))) : nullptr;
    if (!quickActions)
        return;
    // Each id is turned into text with GlobalString, in the list's order.
    QStringList items;
    for (const int id : QuickActionItems())
        items << GlobalString(id);
    // Replacing the items is no choice of the user's.
    const QSignalBlocker quiet(quickActions);
    quickActions->clear();
    quickActions->addItems(items);
    // Index -1 leaves no item selected, so the combo box shows its placeholder until the user
    // picks an action.
    quickActions->setCurrentIndex(-1);
}

void TKelTranslationManager::TranslateViewer()
{
    TTranslationManager::TranslateViewer();
    Apply(TForm::MainForm, KelViewerRows());
}
