#pragma once

#include "app/controls/ZqImageButton.h"

// The program's image button: its own button pictures, white bold caption.
class TKel4Button : public TZqImageButton
{
    Q_OBJECT

public:
    explicit TKel4Button(QWidget *parent = nullptr);

protected:
    void LoadImages() override;
    void SetFonts() override;
};
