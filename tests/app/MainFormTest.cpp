#include "app/BackupAppMainForm.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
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
    for (const char *name : {"appMinBt", "appCloseBt", "ProgramMenuBt", "HelpMenuBt", "ExtrasMenuBt"})
        EXPECT_EQ(form.findChild<QPushButton *>(name)->parentWidget(), form.BgImgPanel4) << name;
    for (const char *name : {"mainHeadlineLb", "mainVersionLb"})
        EXPECT_NE(form.findChild<QLabel *>(name), nullptr) << name;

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
    EXPECT_EQ(form.appMinBt->property("tag").toInt(), 1);
    EXPECT_EQ(form.appCloseBt->property("tag").toInt(), 2);

    QTest::mouseClick(form.appMinBt, Qt::LeftButton);
    EXPECT_TRUE(form.isMinimized());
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
    QTest::mousePress(form.BgImgPanel4, Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseMove(form.BgImgPanel4, QPoint(450, 50));
    QTest::mouseRelease(form.BgImgPanel4, Qt::LeftButton, {}, QPoint(450, 50));
    EXPECT_EQ(form.pos(), start + QPoint(50, 30));
}

} // namespace
