#pragma once

#include "app/translation/TranslationManager.h"

// The product's translation: the start buttons' pictures, the data-file
// pages of both wizards with the restore-mapping table's texts, and the
// viewer's data-file tab.
class TKelTranslationManager : public TTranslationManager
{
public:
    using TTranslationManager::TTranslationManager;

    void TranslateMainForm() override;
    void TranslateBackupWizard() override;
    void TranslateRestoreWizard() override;
    void TranslateViewer() override;

    // The generic tables and the product's own.
    static std::vector<TTable> Tables();

    static TTranslationRows KelBackupWizardRows();
    static TTranslationRows KelRestoreWizardRows();
    static TTranslationRows KelViewerRows();

    // The start buttons and the names of their normal and hover pictures.
    struct TStartButtonPictures
    {
        const char *Button;
        const char *Normal;
        const char *Over;
    };
    static const std::vector<TStartButtonPictures> &StartButtonPictures();

    // The quick-action list's items, in their order.
    static const std::vector<int> &QuickActionItems();
};
