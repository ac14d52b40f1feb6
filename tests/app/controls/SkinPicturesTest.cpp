/*
 * Checks the skin pictures the program loads by name: each named picture must load at the exact
 * size given for it, an unknown name must give a null image, and the three wizard backgrounds must
 * be stored as JPEG while the sampled others are PNG.
 */
#include "app/controls/SkinPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Every picture the program loads by name, at the size its place needs.
TEST(SkinPictures, EveryNameResolvesAtItsSize)
{
    // A picture name and the exact pixel size expected of it.
    struct Expected
    {
        const char *name;
        QSize size;
    };
    // The three 632-pixel wizard pictures stack 30, 344 and 46 high, 420 in all, the same height
    // as the main menu background.
    const Expected pictures[] = {
        {"KelWizardHeaderJPG", {632, 30}},     {"KelWizardMainJPG", {632, 344}},
        {"KelWizardButtonJPG", {632, 46}},     {"HelpIcon", {16, 16}},
        {"Kel3ButtonNormal", {90, 27}},        {"Kel3ButtonOver", {90, 27}},
        {"FolderIcon", {32, 16}},              {"Kel_EN_BackupBtNormal", {418, 53}},
        {"Kel_EN_BackupBtOver", {418, 53}},    {"Kel_EN_RestoreBtNormal", {418, 53}},
        {"Kel_EN_RestoreBtOver", {418, 53}},   {"Kel_EN_AutoBackupBtNormal", {418, 53}},
        {"Kel_EN_AutoBackupBtOver", {418, 53}}, {"Kel_EN_ViewerBtNormal", {418, 53}},
        {"Kel_EN_ViewerBtOver", {418, 53}},    {"MainTitleBar", {640, 52}},
        {"MainMenuBackground", {632, 420}},    {"MenuButtonNormal", {90, 24}},
        {"MenuButtonOver", {90, 24}},          {"AppMinBtNormal", {23, 23}},
        {"AppMinBtOver", {23, 23}},            {"AppMinBtDown", {23, 23}},
        {"AppCloseBtNormal", {23, 23}},        {"AppCloseBtOver", {23, 23}},
        {"AppCloseBtDown", {23, 23}},          {"StatusGlyphDefault", {16, 16}},
        {"StatusGlyphActive", {16, 16}},       {"StatusGlyphFinished", {16, 16}},
        {"StatusGlyphDisabled", {16, 16}},     {"KelLogo", {65, 65}},
        {"KelLogoLarge", {256, 256}},
    };
    for (const Expected &picture : pictures) {
        // A name that loads nothing, or loads at another size, fails its own row with the name
        // printed.
        const QImage image = LoadSkinPicture(QString::fromLatin1(picture.name));
        EXPECT_EQ(image.size(), picture.size) << picture.name;
    }
    // An unknown name must give a null image.
    EXPECT_TRUE(LoadSkinPicture("NoSuchPicture").isNull());
}

TEST(SkinPictures, WizardBackgroundsAreJpegAndTheRestPng)
{
    LoadSkinPicture(QString()); // registers the resources
    for (const char *name : {"KelWizardHeaderJPG", "KelWizardMainJPG", "KelWizardButtonJPG"}) {
        // The resource names carry no suffix, so QImageReader has to tell the format from the data
        // itself.
        QImageReader reader(QStringLiteral(":/skin/") + QString::fromLatin1(name));
        // format() gives the lower-case format name as a byte array.
        EXPECT_EQ(reader.format(), "jpeg") << name;
    }
    for (const char *name : {"HelpIcon", "Kel3ButtonNormal", "Kel_EN_BackupBtNormal"}) {
        QImageReader reader(QStringLiteral(":/skin/") + QString::fromLatin1(name));
        EXPECT_EQ(reader.format(), "png") << name;
    }
}

} // namespace
