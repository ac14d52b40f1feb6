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
