/*
 * Puts the logo picture from the skin into the generic info screen's image label, which it leaves
 * empty.
 */
#include "app/shell/KelInfoScreenFormUnit.h"

#include "app/controls/SkinPictures.h"

#include <QLabel>
#include <QPixmap>

TKelInfoScreenForm::TKelInfoScreenForm(QWidget *owner)
    : TInfoScreenForm(owner)
{
    Image1->setPixmap(QPixmap::fromImage(LoadSkinPicture(QString::fromLatin1(SkinNames::Logo))));
}
