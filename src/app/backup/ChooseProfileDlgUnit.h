#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"

#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class TZqLabeledComboBox;

// The form that picks the profile of a QuickBackup.
class TChooseProfileDlgForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TChooseProfileDlgForm(QWidget *owner);

    QLabel *profileSelectionInfoLb;
    TZqLabeledComboBox *sourceProfileCB;
    QFrame *bottomPanel;
    QPushButton *okBt;
    QPushButton *cancelBt;
};

// Lets the user pick the profile whose data a QuickBackup saves.
class TChooseProfileDlg
{
public:
    explicit TChooseProfileDlg(QWidget *owner = nullptr);
    ~TChooseProfileDlg();
    TChooseProfileDlg(const TChooseProfileDlg &) = delete;
    TChooseProfileDlg &operator=(const TChooseProfileDlg &) = delete;

    // Offers the names, the first one chosen; without names the dialog can
    // only be cancelled. True on OK, with ProfileIndex the chosen position.
    bool Execute(const QStringList &profileNames);

    // The chosen position in the list; -1 when none was chosen.
    int ProfileIndex() const { return m_profileIndex; }

    TChooseProfileDlgForm &Form() const { return *m_form; }

private:
    TOwnedForm<TChooseProfileDlgForm> m_form;
    int m_profileIndex = -1;
};
