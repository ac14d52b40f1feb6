/*
 * Builds the small PNG button from the skin's normal and hover pictures, then puts its caption on
 * a fixed line, 12.
 */
#include "app/controls/Kel3ButtonUnit.h"

#include "app/controls/SkinPictures.h"

namespace {
constexpr int Kel3CaptionLine = 12;
}

TKel3Button::TKel3Button(QWidget *parent) : TZqPngButton(parent)
{
    // The base constructor ran its own hooks; these are the program's.
    LoadImages();
    SetFonts();
    AdoptImageSize();
}

void TKel3Button::LoadImages()
{
    SetImageNormal(LoadSkinPicture(QString::fromLatin1(SkinNames::Kel3ButtonNormal)));
    SetImageOver(LoadSkinPicture(QString::fromLatin1(SkinNames::Kel3ButtonOver)));
}

void TKel3Button::SetFonts()
{
    // Base font setup runs first; the caption line is set after it.
    TZqPngButton::SetFonts();
    SetCaptionLine(Kel3CaptionLine);
}
