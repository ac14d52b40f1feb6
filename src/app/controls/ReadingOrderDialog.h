#pragma once

#include "app/controls/ReadingOrder.h"

#include <QDialog>

// The program's dialogs: Tab and Shift+Tab go through the shown controls in
// reading order.
class TReadingOrderDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    bool focusNextPrevChild(bool next) override { return ReadingOrder::FocusNext(*this, next); }
};
