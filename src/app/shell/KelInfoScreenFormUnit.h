#pragma once

#include "app/shell/InfoScreenFormUnit.h"

// The product's info screen: the generic one with the program's logo.
class TKelInfoScreenForm : public TInfoScreenForm
{
    Q_OBJECT

public:
    explicit TKelInfoScreenForm(QWidget *owner = nullptr);
};
