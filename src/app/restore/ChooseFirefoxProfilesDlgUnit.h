#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"
#include "functions/ZqCommonTypes.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The controls of one backed-up profile's row.
struct TProfileComps
{
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
};
using TProfileCompsArray = QList<TProfileComps>;

// The form that maps backed-up Firefox profiles to the existing ones.
class TChooseFirefoxProfilesDlgForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TChooseFirefoxProfilesDlgForm(QWidget *owner);

    QLabel *FirefoxImage;
    QLabel *InfoTextLb;
    QLabel *BackupProfilesCapLb;
    QLabel *SystemProfilesCapLb;
    QFrame *LinePanel;
    QPushButton *okBt;
    QPushButton *cancelBt;
    TProfileCompsArray Rows;

    // Adds the row of a backed-up profile ("ProfileLb<r>", "ProfileCB<r>")
    // offering "No restoration" and the existing profiles; the form grows.
    void AddRow(const QString &backedUpProfile, const QStringList &existingProfiles);
    // One existing profile receives at most one backed-up profile: another
    // row with the same choice goes back to "No restoration".
    void ProfileChosen(int row);

private:
    // The line and the buttons stand at the bottom of the form as it grows.
    void PlaceBottom();

    int m_rowsTop = 90;
};

// Lets the user choose which existing Firefox profile receives the
// bookmarks of each backed-up profile.
class TChooseFirefoxProfilesDlg
{
public:
    explicit TChooseFirefoxProfilesDlg(QWidget *owner = nullptr);
    ~TChooseFirefoxProfilesDlg();
    TChooseFirefoxProfilesDlg(const TChooseFirefoxProfilesDlg &) = delete;
    TChooseFirefoxProfilesDlg &operator=(const TChooseFirefoxProfilesDlg &) = delete;

    // The assignment has one element per backed-up profile: -1 = do not
    // restore it, otherwise the index of the existing profile that receives it.
    // Preselects each row with the existing profile of the same name, then
    // with the assignment passed in where it names one. True on OK, with the
    // assignment rewritten (one element per backed-up profile) and
    // AnyProfileChosen set; on Cancel the assignment stays as it was.
    bool Execute(const QStringList &backedUpProfiles, const QStringList &existingProfiles, TSmallIntArray &assignment);

    bool AnyProfileChosen() const { return m_anyProfileChosen; }

    TChooseFirefoxProfilesDlgForm &Form() const { return *m_form; }

private:
    TOwnedForm<TChooseFirefoxProfilesDlgForm> m_form;
    bool m_anyProfileChosen = false;
};
