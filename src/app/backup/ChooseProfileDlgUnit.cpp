/*
 * Shows a fixed-size dialog that offers profile names in a labelled combo box, above a white strip
 * with Start and Cancel buttons. TChooseProfileDlg keeps one form through TOwnedForm. Each Execute
 * refills that form, runs it modally and records the chosen position.
 */
#include "app/backup/ChooseProfileDlgUnit.h"

#include "app/controls/ZqLabeledComboBox.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int CaptionText = 22502;
constexpr int ProfileText = 22503;
constexpr int StartText = 22504;
constexpr int InfoText = 22505;
constexpr int CancelText = 1066;

constexpr QSize ClientSize(533, 230);
constexpr int BottomPanelHeight = 52;

} // namespace

TChooseProfileDlgForm::TChooseProfileDlgForm(QWidget *owner)
    : TReadingOrderDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ChooseProfileDlgForm"));
    setWindowTitle(GlobalString(CaptionText));
    setFixedSize(ClientSize);

    profileSelectionInfoLb = MakeHtmlLabel(this, "profileSelectionInfoLb");
    profileSelectionInfoLb->setText(GlobalString(InfoText));
    PlaceWrappedLabel(*profileSelectionInfoLb, 20, 20, ClientSize.width() - 40);

    sourceProfileCB = new TZqLabeledComboBox(this);
    sourceProfileCB->setObjectName(QStringLiteral("sourceProfileCB"));
    sourceProfileCB->SetLabelPosition(TLabelPosition::lpLeft);
    sourceProfileCB->SetLabelSpacing(8);
    sourceProfileCB->SetCaption(GlobalString(ProfileText));
    // The combo box starts right of its caption plus the 8 pixel spacing and ends 20 pixels from
    // the right edge: with a 100 pixel caption, left is 128 and width is 533 - 20 - 128 = 385.
    const int comboLeft = 20 + sourceProfileCB->CaptionLabel()->width() + 8;
    sourceProfileCB->setGeometry(comboLeft, 110, ClientSize.width() - 20 - comboLeft, 26);

    // The buttons stand on a white strip along the bottom, under a line.
    bottomPanel = new QFrame(this);
    bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
    bottomPanel->setGeometry(0, ClientSize.height() - BottomPanelHeight, ClientSize.width(), BottomPanelHeight);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A 2 pixel sunken line sits right above the strip, at y 230 - 52 - 2 = 176.
    line->setGeometry(0, bottomPanel->y() - 2, ClientSize.width(), 2);
    bottomPanel->setAutoFillBackground(true);
    QPalette white = bottomPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    bottomPanel->setPalette(white);

    okBt = MakeModalButton(*this, bottomPanel, "okBt", GlobalString(StartText), mrOk);
    okBt->setDefault(true);
    // OK starts disabled; Execute enables it only when there are names.
    okBt->setEnabled(false);
    cancelBt = MakeModalButton(*this, bottomPanel, "cancelBt", GlobalString(CancelText), mrAbort);
    const int buttonHeight = 28;
    // (52 - 28) / 2 = 12 centres the buttons vertically in the strip.
    const int top = (BottomPanelHeight - buttonHeight) / 2;
    const int cancelWidth = qMax(88, cancelBt->sizeHint().width());
    const int okWidth = qMax(88, okBt->sizeHint().width() + 16);
    // Right aligned: Cancel ends 16 pixels from the edge and OK ends 8 pixels left of Cancel, both
    // at least 88 wide. A Cancel hint of 70 gives x 533 - 16 - 88 = 429, and an OK hint of 80
    // gives width 96 at x 325.
    cancelBt->setGeometry(ClientSize.width() - 16 - cancelWidth, top, cancelWidth, buttonHeight);
    okBt->setGeometry(cancelBt->x() - 8 - okWidth, top, okWidth, buttonHeight);
}

TChooseProfileDlg::TChooseProfileDlg(QWidget *owner)
    : m_form(DialogOwner(owner))
{
}

TChooseProfileDlg::~TChooseProfileDlg() = default;

bool TChooseProfileDlg::Execute(const QStringList &profileNames)
{
    TChooseProfileDlgForm &form = *m_form;
    // Reset first, so a cancelled run reports -1.
    m_profileIndex = -1;
    form.sourceProfileCB->clear();
    form.sourceProfileCB->addItems(profileNames);
    form.sourceProfileCB->setCurrentIndex(profileNames.isEmpty() ? -1 : 0);
    form.okBt->setEnabled(!profileNames.isEmpty());
    // Any result other than mrOk, including mrAbort from Cancel, returns false and leaves the
    // index at -1.
    if (form.exec() != mrOk)
        return false;
    m_profileIndex = form.sourceProfileCB->currentIndex();
    return true;
}
