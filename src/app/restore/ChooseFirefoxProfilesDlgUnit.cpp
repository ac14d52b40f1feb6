/*
 * Builds the Firefox profile mapping dialog: a fixed-size form with absolute geometry, to which
 * Execute adds one label and combo box row per backed-up profile. Each combo box lists "No
 * restoration" at index 0 followed by the existing profiles, so an index is the existing profile's
 * position plus one. The form grows by RowHeight per row, and PlaceBottom re-anchors the line and
 * buttons to the new bottom. Execute preselects the rows, runs the form modally and turns the
 * chosen indices back into the assignment.
 */
#include "app/restore/ChooseFirefoxProfilesDlgUnit.h"

#include "app/controls/SkinPictures.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

constexpr int CaptionText = 10500;
constexpr int InfoText = 10501;
constexpr int BackedUpText = 10502;
constexpr int ExistingText = 10503;
constexpr int NoRestorationText = 10088;
constexpr int OkText = 1151;
constexpr int CancelText = 1066;

constexpr int ClientWidth = 361;
constexpr int BaseHeight = 123;
constexpr int RowHeight = 30;
constexpr int ButtonHeight = 25;

} // namespace

TChooseFirefoxProfilesDlgForm::TChooseFirefoxProfilesDlgForm(QWidget *owner)
    : TReadingOrderDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ChooseFirefoxProfilesDlgForm"));
    setWindowTitle(GlobalString(CaptionText));

    FirefoxImage = new QLabel(this);
    FirefoxImage->setObjectName(QStringLiteral("FirefoxImage"));
    FirefoxImage->setPixmap(QPixmap::fromImage(LoadSkinPicture(QString::fromLatin1(SkinNames::FirefoxProfiles))));
    FirefoxImage->setGeometry(16, 12, 32, 32);

    InfoTextLb = new QLabel(GlobalString(InfoText), this);
    InfoTextLb->setObjectName(QStringLiteral("InfoTextLb"));
    PlaceWrappedLabel(*InfoTextLb, 60, 12, ClientWidth - 60 - 16);

    // The captions and rows keep their places under a short text and move
    // down under a longer one.
    const int shift = qMax(0, InfoTextLb->geometry().bottom() + 10 - 66);
    // With a text bottom of 80, shift is 80 + 10 - 66 = 24: the captions sit at 90, the rows start
    // at 114 and the form is 147 high before any row is added.
    BackupProfilesCapLb = new QLabel(GlobalString(BackedUpText), this);
    BackupProfilesCapLb->setObjectName(QStringLiteral("BackupProfilesCapLb"));
    BackupProfilesCapLb->setGeometry(20, 66 + shift, 150, fontMetrics().height());
    SystemProfilesCapLb = new QLabel(GlobalString(ExistingText), this);
    SystemProfilesCapLb->setObjectName(QStringLiteral("SystemProfilesCapLb"));
    SystemProfilesCapLb->setGeometry(175, 66 + shift, 175, fontMetrics().height());
    QFont bold = BackupProfilesCapLb->font();
    bold.setBold(true);
    BackupProfilesCapLb->setFont(bold);
    SystemProfilesCapLb->setFont(bold);
    m_rowsTop = 90 + shift;

    LinePanel = new QFrame(this);
    LinePanel->setObjectName(QStringLiteral("LinePanel"));
    LinePanel->setFrameShape(QFrame::HLine);
    LinePanel->setFrameShadow(QFrame::Sunken);
    okBt = MakeModalButton(*this, this, "okBt", GlobalString(OkText), mrOk);
    okBt->setDefault(true);
    cancelBt = MakeModalButton(*this, this, "cancelBt", GlobalString(CancelText), mrCancel);
    setFixedSize(ClientWidth, BaseHeight + shift);
    PlaceBottom();
}

void TChooseFirefoxProfilesDlgForm::PlaceBottom()
{
    const int bottom = height();
    // Placed from the current height, so it must run after every setFixedSize. With width 361,
    // Cancel starts at x 265 and OK at 177, and the line lies 6 pixels above the buttons' top.
    LinePanel->setGeometry(0, bottom - ButtonHeight - 10, width(), 2);
    cancelBt->setGeometry(width() - 16 - 80, bottom - ButtonHeight - 4, 80, ButtonHeight);
    okBt->setGeometry(cancelBt->x() - 8 - 80, bottom - ButtonHeight - 4, 80, ButtonHeight);
}

void TChooseFirefoxProfilesDlgForm::AddRow(const QString &backedUpProfile, const QStringList &existingProfiles)
{
    // Taken before the append, so the first row is 0 and its combo box sits at m_rowsTop.
    const int row = int(Rows.size());
    TProfileComps comps;
    comps.label = new QLabel(backedUpProfile, this);
    comps.label->setObjectName(QStringLiteral("ProfileLb%1").arg(row));
    comps.label->setGeometry(20, m_rowsTop + 4 + RowHeight * row, 125, fontMetrics().height() + 2);
    comps.label->setToolTip(backedUpProfile);
    comps.comboBox = new QComboBox(this);
    comps.comboBox->setObjectName(QStringLiteral("ProfileCB%1").arg(row));
    comps.comboBox->addItem(GlobalString(NoRestorationText));
    comps.comboBox->addItems(existingProfiles);
    comps.comboBox->setCurrentIndex(0);
    comps.comboBox->setGeometry(175, m_rowsTop + RowHeight * row, 175, 24);
    comps.comboBox->setAccessibleName(backedUpProfile);
    comps.label->setBuddy(comps.comboBox);
    // Only user choices reach ProfileChosen, because activated is not emitted by setCurrentIndex;
    // Execute's preselection therefore clears no other row.
    connect(comps.comboBox, &QComboBox::activated, this, [this, row] { ProfileChosen(row); });
    comps.label->show();
    comps.comboBox->show();
    Rows.append(comps);
    // Each row adds RowHeight; for example, three rows grow a 123-high form to 213.
    setFixedSize(width(), height() + RowHeight);
    PlaceBottom();
}

void TChooseFirefoxProfilesDlgForm::ProfileChosen(int row)
{
    const int chosen = Rows[row].comboBox->currentIndex();
    if (chosen == 0)
        return;
    for (int other = 0; other < Rows.size(); ++other)
        if (other != row && Rows[other].comboBox->currentIndex() == chosen)
            Rows[other].comboBox->setCurrentIndex(0);
}

TChooseFirefoxProfilesDlg::TChooseFirefoxProfilesDlg(QWidget *owner)
    : m_form(DialogOwner(owner))
{
}

TChooseFirefoxProfilesDlg::~TChooseFirefoxProfilesDlg() = default;

bool TChooseFirefoxProfilesDlg::Execute(const QStringList &backedUpProfiles, const QStringList &existingProfiles,
                                        TSmallIntArray &assignment)
{
    TChooseFirefoxProfilesDlgForm &form = *m_form;
    // Rows are added on every call, so each Execute expects a form without rows.
    for (const QString &profile : backedUpProfiles)
        form.AddRow(profile, existingProfiles);
    const TProfileCompsArray &rows = form.Rows;
    for (qsizetype row = rows.size() - 1; row >= 0; --row) {
        const qsizetype existing = existingProfiles.indexOf(backedUpProfiles[row]);
        if (existing >= 0)
            rows[row].comboBox->setCurrentIndex(int(existing) + 1);
    }
    // This pass overrides the name match. A value of -1 selects "No restoration" and 0 to count-1
    // selects an existing profile. Any other value, or an element beyond the rows, is ignored; for
    // example, 5 with three existing profiles keeps the name match.
    for (qsizetype row = qMin(rows.size(), qsizetype(assignment.size())) - 1; row >= 0; --row) {
        const int chosen = assignment[std::size_t(row)];
        if (chosen >= -1 && chosen < existingProfiles.size())
            rows[row].comboBox->setCurrentIndex(chosen + 1);
    }

    if (form.exec() != mrOk)
        return false;
    // Reached only on OK; the assignment now has exactly one element per row, whatever its earlier
    // length.
    assignment.resize(std::size_t(rows.size()));
    m_anyProfileChosen = false;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // Index 0 gives -1, and index k gives existing profile k-1.
        const auto chosen = std::int8_t(rows[row].comboBox->currentIndex() - 1);
        assignment[std::size_t(row)] = chosen;
        m_anyProfileChosen = m_anyProfileChosen || chosen != -1;
    }
    return true;
}
