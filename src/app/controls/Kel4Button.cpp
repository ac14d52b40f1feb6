#include "app/controls/Kel4Button.h"

#include "app/controls/SkinPictures.h"

namespace {
constexpr int CaptionLayoutHeight = 27;
}

TKel4Button::TKel4Button(QWidget *parent) : TZqImageButton(parent)
{
    // The base constructor ran its own hooks; these are the program's.
    LoadImages();
    SetFonts();
    AdoptImageSize();
    // The wizards' and the viewer's buttons are reached with Tab, like every control.
    SetTabStop(true);
}

void TKel4Button::LoadImages()
{
    SetImageNormal(LoadSkinPicture(QString::fromLatin1(SkinNames::Kel3ButtonNormal)));
    SetImageOver(LoadSkinPicture(QString::fromLatin1(SkinNames::Kel3ButtonOver)));
}

void TKel4Button::SetFonts()
{
    TZqImageButton::SetFonts();
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, Qt::white);
    setPalette(colours);
    SetLayoutHeight(CaptionLayoutHeight);
}
