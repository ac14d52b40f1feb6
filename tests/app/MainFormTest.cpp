/*
 * Drives the backup program's main window through Qt Test. The tests check its frameless size and
 * rounded mask, the child widgets and popup menus looked up by object name, the title bar buttons,
 * dragging by the title bar, and the skin pictures painted on it. Each test builds its own
 * TBackupAppMainForm. Tests that need on-screen state show it and wait for it to be exposed first.
 */
#include "app/BackupAppMainForm.h"
#include "app/controls/SkinPictures.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MainForm, IsABorderless640By480WindowWithRoundedCorners)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(640, 480));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));

    // Corner pixels are cut out of the mask, while the pixel three in on the top row, the centre
    // and the middle of the right edge stay in. So the rounding covers x=0 but not x=3.
    const QRegion shape = form.mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(639, 0)));
    EXPECT_TRUE(shape.contains(QPoint(3, 0)));
    EXPECT_TRUE(shape.contains(QPoint(320, 240)));
    EXPECT_TRUE(shape.contains(QPoint(639, 240)));
}

TEST(MainForm, CarriesItsControlsUnderTheirNames)
{
    TBackupAppMainForm form;
    struct Control
    {
        const char *name;
        QSize size;
    };
    // Expected object names and sizes. mainPanel is 8 pixels narrower than the 640 frame; with its
    // x of 4, checked below, it leaves 4 pixels on each side.
    const Control widgets[] = {
        {"framePanel", {640, 480}},   {"BgImgPanel4", {640, 52}},     {"mainPanel", {632, 420}},
        {"StartBackupBt", {418, 53}}, {"StartRestoreBt", {418, 53}},  {"startViewerBt", {418, 53}},
        {"StartAutoBackupBt", {418, 53}},
    };
    for (const Control &control : widgets) {
        const auto *widget = form.findChild<QWidget *>(control.name);
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->size(), control.size) << control.name;
    }
    EXPECT_EQ(form.mainPanel->pos(), QPoint(4, 51));
    // The title bar buttons must be children of BgImgPanel4, the same panel the drag test presses
    // on.
    for (const char *name : {"appMinBt", "appCloseBt", "ProgramMenuBt", "HelpMenuBt", "ExtrasMenuBt"})
        EXPECT_EQ(form.findChild<QAbstractButton *>(name)->parentWidget(), form.BgImgPanel4) << name;
    for (const char *name : {"mainHeadlineLb", "mainVersionLb"})
        EXPECT_NE(form.findChild<QLabel *>(name), nullptr) << name;

    // Expected actions of each popup in order. An empty string stands for a separator, matching
    // what the loop below records for separators.
    const std::pair<const char *, QStringList> menus[] = {
        {"ProgramMenuPopUp", {"ProgramMenuOptionsBt", "", "ProgramMenuCloseBt"}},
        {"HelpMenuPopUp",
         {"HelpMenuHelpBt", "", "HelpMenuWebpageBt", "HelpMenuFAQBt", "HelpMenuSendMailBt", "", "HelpMenuInfoBt"}},
        {"ExtrasMenuPopUp", {"ExtrasMenuUpdateBt"}},
    };
    for (const auto &[menuName, items] : menus) {
        const auto *menu = form.findChild<QMenu *>(menuName);
        ASSERT_NE(menu, nullptr) << menuName;
        QStringList found;
        for (const QAction *action : menu->actions())
            found << (action->isSeparator() ? QString() : action->objectName());
        EXPECT_EQ(found, items) << menuName;
    }
}

TEST(MainForm, TitleBarButtonsMinimiseAndClose)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The buttons carry a numeric tag property: 1 on minimise, 2 on close.
    EXPECT_EQ(form.appMinBt->property("tag").toInt(), 1);
    EXPECT_EQ(form.appCloseBt->property("tag").toInt(), 2);

    QTest::mouseClick(form.appMinBt, Qt::LeftButton);
    EXPECT_TRUE(form.isMinimized());
    // Restores the window first, so the close click lands on a normal, visible window.
    form.showNormal();
    QTest::mouseClick(form.appCloseBt, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(MainForm, DraggingTheTitleBarMovesTheWindow)
{
    TBackupAppMainForm form;
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();
    // Presses at (400,20) and releases at (450,50) inside the title panel. That is a drag of 50
    // right and 30 down, which the window must follow exactly.
    QTest::mousePress(form.BgImgPanel4, Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseMove(form.BgImgPanel4, QPoint(450, 50));
    QTest::mouseRelease(form.BgImgPanel4, Qt::LeftButton, {}, QPoint(450, 50));
    EXPECT_EQ(form.pos(), start + QPoint(50, 30));
}

} // namespace

namespace {

TEST(MainForm, ShowsTheProgramsArtworkWithCaptionsDrawnOverIt)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Compares the title panel's background with the skin picture itself, then checks one grabbed
    // pixel at (400,5) to confirm it was actually painted.
    const QImage titleBar = LoadSkinPicture("MainTitleBar");
    EXPECT_EQ(form.BgImgPanel4->BackgroundImg(), titleBar);
    const QImage shown = form.grab().toImage();
    EXPECT_EQ(shown.pixelColor(400, 5), titleBar.pixelColor(400, 5)) << "the title bar's picture is on screen";
    EXPECT_FALSE(form.mainPanel->BackgroundImg().isNull());

    // Each start button's normal and hover images are skin pictures named by the stem plus Normal
    // or Over. Captions are drawn over them, so each button's text must be non-empty.
    const std::pair<TZqImageButton *, const char *> startButtons[] = {
        {form.StartBackupBt, "Kel_EN_BackupBt"},
        {form.StartRestoreBt, "Kel_EN_RestoreBt"},
        {form.startViewerBt, "Kel_EN_ViewerBt"},
        {form.StartAutoBackupBt, "Kel_EN_AutoBackupBt"},
    };
    for (const auto &[button, stem] : startButtons) {
        const QString name = QString::fromLatin1(stem);
        EXPECT_EQ(button->ImageNormal(), LoadSkinPicture(name + "Normal")) << stem;
        EXPECT_EQ(button->ImageOver(), LoadSkinPicture(name + "Over")) << stem;
        EXPECT_FALSE(button->text().isEmpty()) << stem;
    }
    for (TZqImageButton *button : {form.ProgramMenuBt, form.HelpMenuBt, form.ExtrasMenuBt})
        EXPECT_FALSE(button->ImageOver().isNull()) << button->objectName().toStdString();
    // Minimise and close use 23 by 23 pixel pictures and also have hover images.
    for (TPNGBtnEx *button : {form.appMinBt, form.appCloseBt}) {
        EXPECT_EQ(button->ImageNormal().size(), QSize(23, 23));
        EXPECT_FALSE(button->ImageOver().isNull());
    }
}

} // namespace
