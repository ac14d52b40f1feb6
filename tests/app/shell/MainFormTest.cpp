/*
 * Tests the program's main window. They cover its size, its rounded shape and its named child
 * controls and menus. They also cover the title bar's minimise, close and drag behaviour, the skin
 * pictures behind its captions, and caption contrast measured with the WCAG 2 formulas. Further
 * tests cover how the start hint is laid out, Enter pressing the focused button, accessible names,
 * and panels hiding the main menu. Each test builds its own form. GiveCaptions applies the
 * translation's captions where a test needs button texts.
 */
#include "app/shell/BackupAppMainForm.h"
#include "app/translation/TranslationManager.h"
#include "app/controls/KeyboardButton.h"
#include "app/controls/ReadingOrder.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqKelWizard.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The captions the translation gives the main form at start.
void GiveCaptions(TBackupAppMainForm &form)
{
    // Applies the main form's translation rows, with an empty third argument.
    ApplyTranslationRows(form, TTranslationManager::MainFormRows(), {});
}

TEST(MainForm, IsABorderless640By480WindowWithRoundedCorners)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(640, 480));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));

    // The mask cuts the corner pixels of the top edge but keeps (3, 0), so each top corner is
    // rounded off by at most three pixels.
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
    // Expected object names with their sizes. The four start buttons share one size.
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
        EXPECT_EQ(form.findChild<QAbstractButton *>(name)->parentWidget(), form.BgImgPanel4) << name;
    for (const char *name : {"mainHeadlineLb", "mainVersionLb"})
        EXPECT_NE(form.findChild<QLabel *>(name), nullptr) << name;

    // An empty string in a list stands for a separator, so the order and place of separators are
    // checked along with the items.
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
    // The minimise and close buttons are told apart by their tag property, 1 and 2.
    EXPECT_EQ(form.appMinBt->property("tag").toInt(), 1);
    EXPECT_EQ(form.appCloseBt->property("tag").toInt(), 2);

    QTest::mouseClick(form.appMinBt, Qt::LeftButton);
    EXPECT_TRUE(form.isMinimized());
    // Restored first, so the close click reaches a visible window.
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
    // A press at (400, 20) moved to (450, 50) is a drag of (50, 30). The window must move by that
    // much from wherever the window system placed it.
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
    GiveCaptions(form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QImage titleBar = LoadSkinPicture("MainTitleBar");
    EXPECT_EQ(form.BgImgPanel4->BackgroundImg(), titleBar);
    const QImage shown = form.grab().toImage();
    // Compares one grabbed pixel with the same pixel of the skin picture, showing the picture is
    // actually drawn rather than only stored.
    EXPECT_EQ(shown.pixelColor(400, 5), titleBar.pixelColor(400, 5)) << "the title bar's picture is on screen";
    EXPECT_FALSE(form.mainPanel->BackgroundImg().isNull());

    const std::pair<TZqImageButton *, const char *> startButtons[] = {
        {form.StartBackupBt, "Kel_EN_BackupBt"},
        {form.StartRestoreBt, "Kel_EN_RestoreBt"},
        {form.startViewerBt, "Kel_EN_ViewerBt"},
        {form.StartAutoBackupBt, "Kel_EN_AutoBackupBt"},
    };
    for (const auto &[button, stem] : startButtons) {
        const QString name = QString::fromLatin1(stem);
        // Picture names are the stem plus a state, for example Kel_EN_BackupBtNormal and
        // Kel_EN_BackupBtOver.
        EXPECT_EQ(button->ImageNormal(), LoadSkinPicture(name + "Normal")) << stem;
        EXPECT_EQ(button->ImageOver(), LoadSkinPicture(name + "Over")) << stem;
        EXPECT_FALSE(button->text().isEmpty()) << stem;
    }
    for (TZqImageButton *button : {form.ProgramMenuBt, form.HelpMenuBt, form.ExtrasMenuBt})
        EXPECT_FALSE(button->ImageOver().isNull()) << button->objectName().toStdString();
    for (TPNGBtnEx *button : {form.appMinBt, form.appCloseBt}) {
        EXPECT_EQ(button->ImageNormal().size(), QSize(23, 23));
        EXPECT_FALSE(button->ImageOver().isNull());
    }
}

} // namespace

namespace {

// The relative luminance and contrast ratio of WCAG 2.
double RelativeLuminance(QColor colour)
{
    // The sRGB linearisation. Channels up to 0.04045 are divided by 12.92, and higher ones use the
    // 2.4 power curve. Pure white gives 1 and black gives 0.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ContrastRatio(QColor a, QColor b)
{
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    // The result runs from 1 (equal colours) to 21 (white on black: 1.05 / 0.05). The order of the
    // two arguments does not matter.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Where a button draws its caption's letters.
QRect CaptionTextRect(const TZqImageButton &button)
{
    // The rectangle of the button's text, centred in the caption area of the button's current
    // placement, in button coordinates.
    return QFontMetrics(button.font()).boundingRect(button.CurrentPlacement().caption,
                                                    Qt::AlignCenter | Qt::TextSingleLine, button.text());
}

// The lowest contrast between the caption colour and the picture under the caption's letters.
double LowestContrast(const QImage &picture, const QRect &area, QColor caption)
{
    // 21 is the highest ratio possible, so any pixel lowers it. An empty area returns 21.
    double lowest = 21;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lowest = std::min(lowest, ContrastRatio(caption, picture.pixelColor(x, y)));
    return lowest;
}

// The captions of the start buttons stand out at 4.5 : 1 at least, on their
// normal pictures and on the teal pictures of hover and keyboard focus.
TEST(MainForm, StartButtonCaptionsHaveEnoughContrastInEveryState)
{
    TBackupAppMainForm form;
    GiveCaptions(form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (TZqImageButton *button : {form.StartBackupBt, form.StartRestoreBt, form.startViewerBt, form.StartAutoBackupBt}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QRect letters = CaptionTextRect(*button);
        const QColor normal = button->palette().color(QPalette::ButtonText);
        EXPECT_GE(LowestContrast(button->ImageNormal(), letters, normal), 4.5);
        // Hover needs a caption colour of its own. An invalid colour would make the contrast check
        // below meaningless.
        ASSERT_TRUE(button->CaptionColourOver().isValid());
        EXPECT_GE(LowestContrast(button->ImageOver(), letters, button->CaptionColourOver()), 4.5);

        // Focus shows the hover picture, and the caption is drawn in its colour there.
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(button->CurrentPicture(), TZqImageButton::TPicture::Over);
        const QImage shown = button->grab().toImage();
        // Starts from white and keeps the darkest grabbed pixel under the letters. That pixel must
        // equal the hover caption colour, which shows the caption is drawn in it.
        QColor darkest = Qt::white;
        for (int y = letters.top(); y <= letters.bottom(); ++y)
            for (int x = letters.left(); x <= letters.right(); ++x)
                if (RelativeLuminance(shown.pixelColor(x, y)) < RelativeLuminance(darkest))
                    darkest = shown.pixelColor(x, y);
        EXPECT_EQ(darkest, button->CaptionColourOver()) << darkest.name().toStdString();
    }
}

QString StartValuesHint(const QString &failure)
{
    // The hint is a fixed sentence, a blank line and then the failure text, ending with the hint
    // number.
    return "The program could not record its folder and path in the registry of the Wine prefix and goes on "
           "without them.\r\n\r\n"
           + failure + " (Hint 22102)";
}

// The start hint shows in full at the bottom of the main menu, however long
// it is, and never covers the headline or a start button.
TEST(MainForm, StartHintIsSizedToItsText)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QList<QWidget *> menu = {form.mainHeadlineLb, form.StartBackupBt, form.StartRestoreBt, form.startViewerBt,
                                   form.StartAutoBackupBt};
    // The menu's geometry before any hint, compared again once the hint is cleared.
    QList<QRect> initial;
    for (const QWidget *control : menu)
        initial << control->geometry();

    const QString busy = "The registry of the Wine prefix /home/anna/.wine is in use by running Windows programs. "
                         "Close them (or run \"wineserver -k\") and try again.";
    const struct
    {
        const char *name;
        QString hint;
    } cases[] = {
        {"one line", "Nothing was recorded. (Hint 22102)"},
        {"a busy prefix", StartValuesHint(busy)},
        {"a long path", StartValuesHint(busy).replace("/home/anna/.wine", "/home/anna/" + QString("prefixes/").repeated(12))},
        {"many lines", StartValuesHint(QString("The file cannot be written.\r\n").repeated(14))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form.ShowStartHint(c.hint);
        const QLabel &hint = *form.startHintLb;
        EXPECT_TRUE(hint.isVisibleTo(&form));
        EXPECT_EQ(hint.text(), c.hint);
        // The label is at least as tall as its wrapped text needs at its width, so no line is cut
        // off.
        EXPECT_GE(hint.height(), hint.heightForWidth(hint.width()));
        EXPECT_TRUE(form.mainPanel->rect().contains(hint.geometry())) << "inside the main panel";
        EXPECT_TRUE(form.rect().contains(form.mainPanel->geometry().translated(form.framePanel->pos())));
        EXPECT_GE(form.mainHeadlineLb->y(), 0);
        for (const QWidget *control : menu)
            EXPECT_FALSE(control->geometry().intersects(hint.geometry())) << control->objectName().toStdString();
        // The version label must stay clear of the hint as well as the headline and the buttons.
        EXPECT_FALSE(form.mainVersionLb->geometry().intersects(hint.geometry()));
    }

    // An empty hint hides the label and puts every menu control back where it started, with the
    // window still 640 by 480.
    form.ShowStartHint({});
    EXPECT_FALSE(form.startHintLb->isVisibleTo(&form));
    EXPECT_EQ(form.size(), QSize(640, 480));
    for (int index = 0; index < menu.size(); ++index)
        EXPECT_EQ(menu[index]->geometry(), initial[index]) << menu[index]->objectName().toStdString();
}

} // namespace

namespace {

void Activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Key events go to the focus widget of the active window, so the test waits until the form is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Enter, like Space, presses the start button that has the keyboard focus.
TEST(MainForm, EnterPressesTheFocusedStartButton)
{
    // Kept alive for the whole test, so it is in effect while every key is sent.
    const KeyboardButton::TEnterPressesButtons enter; // as the program sets it up
    TBackupAppMainForm form;
    Activate(form);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // A new spy for each key, so each key must produce exactly one click.
        QSignalSpy clicked(form.StartRestoreBt, &QAbstractButton::clicked);
        form.StartRestoreBt->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.StartRestoreBt, key);
        EXPECT_EQ(clicked.count(), 1) << key;
    }
}

// The window buttons of the title bar and the panels laid over the main menu
// are named for assistive technology.
TEST(MainForm, NamesItsWindowButtonsAndPanels)
{
    TBackupAppMainForm form;
    const std::pair<QWidget *, const char *> named[] = {
        {&form, "Serravel"},          {form.appMinBt, "Minimize"},          {form.appCloseBt, "Close"},
        {form.BackupWizard, "Create data backup"}, {form.RestoreWizard, "Load data backup"},
    };
    for (const auto &[widget, name] : named) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(name)) << widget->objectName().toStdString();
    }
}

// A panel laid over the main menu hides it, so neither Tab nor a click
// reaches the start buttons under it; the menu comes back when the panel goes.
TEST(MainForm, APanelOverTheMenuHidesIt)
{
    TBackupAppMainForm form;
    Activate(form);
    // The casts give the initialiser list one element type for the two wizards.
    for (QWidget *panel : {static_cast<QWidget *>(form.BackupWizard), static_cast<QWidget *>(form.RestoreWizard),
                           form.findChild<QWidget *>("viewerPanel"), form.UpdateAssistantPanel}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->show();
        EXPECT_FALSE(form.mainPanel->isVisible());
        // The button is missing from the reading order while the panel is up, so Tab cannot reach
        // it.
        EXPECT_FALSE(ReadingOrder::Controls(form).contains(form.StartBackupBt));
        panel->hide();
        EXPECT_TRUE(form.mainPanel->isVisible());
        EXPECT_TRUE(ReadingOrder::Controls(form).contains(form.StartBackupBt));
    }
}

} // namespace
