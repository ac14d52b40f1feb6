#pragma once

#include "app/controls/ZqWizard.h"

// The program's skinned wizard: its own background pictures, image buttons
// and a larger title.
class TZqKelWizard : public TZqWizard
{
    Q_OBJECT

public:
    explicit TZqKelWizard(QWidget *owner);

protected:
    void SetPanelSizes() override;
    void LoadSkinPictures() override;
    void CreateButtons() override;
    void SetFonts() override;
    void ArrangeButtons() override;
};

// The size of the main window's two wizards.
inline constexpr int MainWindowWizardWidth = 632;
inline constexpr int MainWindowWizardHeight = 420;

// Sets up a wizard of the main window: both are laid out alike.
void SetUpMainWindowWizard(TZqKelWizard &wizard);
