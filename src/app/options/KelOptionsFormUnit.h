#pragma once

#include "app/options/OptionsFormUnit.h"

// The product's options dialog: the generic one as it is.
class TKelOptionsForm : public TBackupAppOptionsForm
{
public:
    using TBackupAppOptionsForm::TBackupAppOptionsForm;
};
