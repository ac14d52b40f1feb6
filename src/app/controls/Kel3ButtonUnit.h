#pragma once

#include "app/controls/ZqPngButton.h"

// The program's small PNG button, its caption on a fixed line.
class TKel3Button : public TZqPngButton
{
    Q_OBJECT

public:
    explicit TKel3Button(QWidget *parent = nullptr);

protected:
    void LoadImages() override;
    void SetFonts() override;
};
