#pragma once

#include "app/shell/BackupAppSubManager.h"
#include "app/translation/TranslationRows.h"

class QObject;

// Replaces the design-time captions of the program's forms with the numbered
// texts of the string table, control by control, once at start-up. A control
// that is missing or of another class keeps its caption.
class TTranslationManager : public TBackupAppSubManager
{
public:
    // The form a table's controls are looked up on.
    enum class TForm { MainForm, InfoScreen, OptionsForm };

    struct TTable
    {
        const char *Name; // for test reports
        TForm Form;
        TTranslationRows Rows;
    };

    using TBackupAppSubManager::TBackupAppSubManager;

    virtual void TranslateMainForm();
    virtual void TranslateBackupWizard();
    virtual void TranslateRestoreWizard();
    virtual void TranslateViewer();
    virtual void TranslateUpdatePanel();
    virtual void TranslateInfoScreen();
    virtual void TranslateOptionsForm();
    virtual void TranslateAll();

    // Every table this manager applies, in the order TranslateAll applies them.
    static std::vector<TTable> Tables();

    static TTranslationRows MainFormRows();
    static TTranslationRows BackupWizardRows();
    static TTranslationRows RestoreWizardRows();
    static TTranslationRows ViewerRows();
    static TTranslationRows UpdatePanelRows();
    static TTranslationRows InfoScreenRows();
    static TTranslationRows OptionsFormRows();

protected:
    // The form of a table; null when the program has none.
    QObject *FormOf(TForm form) const;
    TTranslationContext Context() const;
    void Apply(TForm form, const TTranslationRows &rows) const;
    // Every page of the main form's wizard `wizardName` gets the title, and
    // the wizard's buttons their captions.
    void TranslateWizardFrame(const char *wizardName, int titleId) const;
};
