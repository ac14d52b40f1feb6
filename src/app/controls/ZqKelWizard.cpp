/*
 * Gives TZqWizard a skin with flat header, main and button panels of fixed heights, skin
 * background pictures, black titles, and TKel4Button image buttons in place of the standard ones,
 * centred vertically in the button panel. SetUpMainWindowWizard applies the size and design
 * settings of the main window wizard.
 */
#include "app/controls/ZqKelWizard.h"

#include "app/controls/Kel4Button.h"
#include "app/controls/SkinPictures.h"

#include <QLabel>

namespace {
constexpr int KelHeaderHeight = 30;
constexpr int KelButtonPanelHeight = 46;
constexpr int KelButtonHeight = 27;
} // namespace

TZqKelWizard::TZqKelWizard(QWidget *owner) : TZqWizard(owner, DeferConstruction{})
{
    // Construct runs in this class's constructor body, where virtual calls reach this class's
    // overrides.
    Construct();
}

void TZqKelWizard::SetPanelSizes()
{
    SetHeaderPanelHight(KelHeaderHeight);
    SetButtonPanelHight(KelButtonPanelHeight);
    // The bevel is off on all three panels.
    for (TBgImgPanel *panel : {HeaderPanel(), MainPanel(), ButtonPanel()})
        panel->SetRaisedBevel(false);
}

void TZqKelWizard::LoadSkinPictures()
{
    SetBackgroundHeader(LoadSkinPicture(QString::fromLatin1(SkinNames::WizardHeader)));
    SetBackgroundMain(LoadSkinPicture(QString::fromLatin1(SkinNames::WizardMain)));
    SetBackgroundButton(LoadSkinPicture(QString::fromLatin1(SkinNames::WizardButton)));
}

void TZqKelWizard::SetFonts()
{
    for (QLabel *label : {TitleLabel(), SubTitleLabel()}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(colours);
    }
    DesignProperties().SetSubTitleOffsetY(-20);
    DesignProperties().SetTitleOffsetY(3);
    QFont title(QStringLiteral("Segoe UI"));
    title.setPointSize(12);
    title.setBold(true);
    TitleLabel()->setFont(title);
}

void TZqKelWizard::CreateButtons()
{
    // The base class creates the standard buttons first, so their captions exist to be copied.
    TZqWizard::CreateButtons();
    // The standard buttons' captions carry over to the image buttons.
    const auto replace = [this](QAbstractButton *standard, const char *name) {
        auto *button = new TKel4Button(ButtonPanel());
        button->setObjectName(QString::fromLatin1(name));
        button->setText(standard->text());
        button->SetTabStop(true);
        return button;
    };
    SetCancelButton(replace(CancelButton(), "CancelButton"));
    SetFinishButton(replace(FinishButton(), "FinishButton"));
    SetNextButton(replace(NextButton(), "NextButton"));
    SetBackButton(replace(BackButton(), "BackButton"));
}

void TZqKelWizard::ArrangeButtons()
{
    TZqWizard::ArrangeButtons();
    if (!ButtonPanel())
        return;
    // With a 46-high panel and 27-high buttons, top is 9, since (46 − 27) / 2 rounds down.
    const int top = (ButtonPanel()->height() - KelButtonHeight) / 2;
    for (QAbstractButton *button : {BackButton(), NextButton(), FinishButton(), CancelButton()}) {
        // Missing buttons are skipped; each button keeps the x set by the base arrangement.
        if (button)
            button->move(button->x(), top);
    }
}

void SetUpMainWindowWizard(TZqKelWizard &wizard)
{
    wizard.resize(MainWindowWizardWidth, MainWindowWizardHeight);
    TZqWizardDesignProperties &design = wizard.DesignProperties();
    design.SetButtonSortStyle(bssCancelMiddle);
    design.SetHeaderIconLeft(false);
    design.SetHeaderIconOffsetX(0);
    design.SetHeaderIconOffsetY(0);
    design.SetTitleOffsetX(8);
    design.SetTitleOffsetY(3);
    design.SetSubTitleOffsetX(8);
    design.SetSubTitleOffsetY(-20);
    design.SetShowHelpButton(true);
    // These are the same heights that KelHeaderHeight and KelButtonPanelHeight give.
    wizard.SetHeaderPanelHight(30);
    wizard.SetButtonPanelHight(46);
}
