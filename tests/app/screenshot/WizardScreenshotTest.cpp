/*
 * Shows skinned wizards, the main window and the labelled controls in real windows, then checks
 * the grabbed pixels against the skin pictures. A blank shot, or one missing its artwork, fails.
 * DistinctColours samples every second pixel in both directions to tell a drawn window from a flat
 * one. ExpectNear accepts a summed RGB difference of up to 6. Other tests check the window-manager
 * title and icon through xprop under X, and that the start hint fits the main window.
 */
#include "app/shell/BackupAppMainForm.h"
#include "ScreenshotSupport.h"
#include "app/controls/FolderButton.h"
#include "app/controls/GPanel.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqGlyphLabel.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/controls/ZqLineLabel.h"
#include "app/shell/StartApplication.h"
#include "fixtures/TemporaryPrefix.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int DistinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    // A 632×420 shot yields 316×210 samples, so a count above 100 needs that many different
    // colours among them.
    return int(colours.size());
}

void ExpectNear(QColor shown, QColor expected, const char *where)
{
    // The three channel differences are summed: (10,20,30) against (12,18,31) gives 2+2+1 = 5 and
    // passes, while a total of 7 fails.
    EXPECT_LE(qAbs(shown.red() - expected.red()) + qAbs(shown.green() - expected.green()) +
                  qAbs(shown.blue() - expected.blue()),
              6)
        << where << ": " << shown.name().toStdString() << " vs " << expected.name().toStdString();
}

TEST(Screenshot, ThreePageWizardShowsItsSkin)
{
    QWidget window;
    window.setWindowTitle("Wizard");
    window.resize(632, 420);
    TZqKelWizard wizard(&window);
    // The wizard fills the whole 632×420 window, so window and wizard coordinates are the same in
    // the pixel checks below.
    wizard.setGeometry(0, 0, 632, 420);
    const char *subtitles[] = {"Choose what to save", "Where it goes", "Save now"};
    for (int i = 0; i < 3; ++i) {
        auto *page = new TZqWizardPage(&wizard);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        page->SetTitle(QStringLiteral("Create data backup"));
        page->SetSubTitle(QString::fromLatin1(subtitles[i]));
        page->SetHelpURL(QStringLiteral("Backup.html"));
        auto *label = new QLabel(QStringLiteral("Target folder:"), page);
        label->move(24, 28);
        auto *edit = new QLineEdit(QStringLiteral("C:\\Backups"), page);
        edit->setGeometry(24, 50, 400, 24);
        // The indexes 0 to 2 order the three pages. After one Next the title carries the suffix
        // (2/3).
        page->SetWizardIndex(i);
    }
    window.show();
    // The grab needs an exposed window, so the test stops here if the window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    wizard.Next(); // the middle page shows Back, Next and Cancel

    const QImage shot = Screenshot(window);
    const QString path = SaveArtefact(shot, QStringLiteral("three-page-wizard.png"));
    std::cout << "screenshot (" << QGuiApplication::platformName().toStdString() << "): " << path.toStdString()
              << std::endl;

    // The size is checked first so that the fixed pixel coordinates below lie inside the shot.
    ASSERT_EQ(shot.size(), QSize(632, 420));
    EXPECT_GT(DistinctColours(shot), 100) << "not a blank window";
    // The main picture is compared 30 pixels lower in the shot than in the picture, the header at
    // its own coordinates, and the button picture's row 5 against shot row 379. This puts the page
    // area below a 30-pixel band and the button row at y 374.
    ExpectNear(shot.pixelColor(600, 30 + 300), LoadSkinPicture("KelWizardMainJPG").pixelColor(600, 300),
               "page background");
    ExpectNear(shot.pixelColor(320, 12), LoadSkinPicture("KelWizardHeaderJPG").pixelColor(320, 12), "header");
    ExpectNear(shot.pixelColor(300, 374 + 5), LoadSkinPicture("KelWizardButtonJPG").pixelColor(300, 5),
               "button row");
    const QAbstractButton *next = wizard.NextButton();
    // Samples the point 3 pixels in from the left edge of the Next button at half its height,
    // mapped into window coordinates. It is compared with the same point of the normal-state
    // button picture.
    const QPoint nextCorner = next->mapTo(&window, QPoint(3, next->height() / 2));
    ExpectNear(shot.pixelColor(nextCorner), LoadSkinPicture("Kel3ButtonNormal").pixelColor(3, next->height() / 2),
               "Next button");
    EXPECT_TRUE(wizard.BackButton()->isVisible());
    EXPECT_EQ(wizard.TitleLabel()->text(), "Create data backup (2/3)");
}

TEST(Screenshot, MainWindowShowsItsArtwork)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage shot = Screenshot(form);
    SaveArtefact(shot, QStringLiteral("main-window.png"));
    EXPECT_GT(DistinctColours(shot), 100);
    // Row 5 at x 400 must match the title bar picture, which places that artwork at the window's
    // top-left corner.
    ExpectNear(shot.pixelColor(400, 5), LoadSkinPicture("MainTitleBar").pixelColor(400, 5), "title bar");
}

// The frameless window still tells the window manager its title and icon,
// which taskbars and window switchers show.
TEST(Screenshot, MainWindowHasATitleAndAnIconForTheWindowManager)
{
    InitialiseApplication();
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // Comparing cache keys checks that the form uses the application's own icon object, not merely
    // one that looks alike.
    EXPECT_EQ(form.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    // The window-manager check needs an X server; on other platforms only the icon checks above
    // run.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server";
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        GTEST_SKIP() << "xprop is not installed";
    QProcess query;
    // xprop prints the two requested properties of the window with this native id. WM_NAME may
    // come back typed STRING or UTF8_STRING, so both forms are accepted.
    query.start(xprop, {QStringLiteral("-id"), QString::number(form.winId()), QStringLiteral("WM_NAME"),
                        QStringLiteral("_NET_WM_ICON")});
    ASSERT_TRUE(query.waitForFinished());
    const QString properties = QString::fromUtf8(query.readAllStandardOutput());
    EXPECT_TRUE(properties.contains(QStringLiteral("WM_NAME(STRING) = \"Serravel\"")) ||
                properties.contains(QStringLiteral("WM_NAME(UTF8_STRING) = \"Serravel\"")))
        << properties.left(300).toStdString();
    // Only the presence of an icon property is checked, not its pixels.
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_ICON(CARDINAL) ="))) << properties.left(300).toStdString();
}

// The main window as a start leaves it that could not record its values:
// the hint in full under the start buttons, the one under the mouse highlighted.
TEST(Screenshot, MainWindowShowsTheStartHintInFull)
{
    TBackupAppMainForm form;
    form.ShowStartHint("The program could not record its folder and path in the registry of the Wine prefix and goes "
                       "on without them.\r\n\r\nThe registry of the Wine prefix /home/anna/.wine is in use by running "
                       "Windows programs. Close them (or run \"wineserver -k\") and try again. (Hint 22102)");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Hovering the restore button should switch it to its Over picture. The 50 ms wait lets the
    // hover events be handled before the grab.
    QTest::mouseMove(form.StartRestoreBt);
    QTest::qWait(50);
    const QImage shot = Screenshot(form);
    SaveArtefact(shot, QStringLiteral("main-window-start-hint.png"));
    EXPECT_EQ(form.StartRestoreBt->CurrentPicture(), TZqImageButton::TPicture::Over);
    const QLabel &hint = *form.startHintLb;
    // The wrapped hint is tall enough when its height covers heightForWidth at its current width.
    EXPECT_GE(hint.height(), hint.heightForWidth(hint.width()));
    // The hint's rectangle is moved into form coordinates and must lie wholly inside the form, so
    // no part of the text is cut off by the window edge.
    EXPECT_TRUE(form.rect().contains(hint.geometry().translated(hint.mapTo(&form, QPoint(0, 0)) - hint.pos())));
}

} // namespace

namespace {

TEST(Screenshot, FolderAndLabelledControls)
{
    fixtures::TemporaryPrefix prefix;
    QWidget window;
    window.setWindowTitle("Controls");
    window.resize(520, 260);
    auto *heading = new TZqLineLabel(&window);
    heading->setText(QStringLiteral("Backup target"));
    heading->setGeometry(16, 12, 488, 20);
    auto *edit = new TZqLabeledFolderSelectionEdit(&window);
    edit->setGeometry(16, 60, 440, 22);
    edit->SetButtonSpacing(4);
    edit->SetCaption(QStringLiteral("&Folder of the backup file:"));
    edit->SetDirectory(QStringLiteral("C:\\users\\Public\\Backups"));
    auto *box = new TZqLabeledFolderSelectionComboBox(&window);
    box->setGeometry(16, 112, 440, 24);
    box->SetButtonSpacing(4);
    box->SetCaption(QStringLiteral("&Recent folders:"));
    box->SetDirectory(QStringLiteral("D:\\Archive"));
    auto *profile = new TZqLabeledComboBox(&window);
    profile->setGeometry(120, 160, 200, 24);
    profile->SetLabelPosition(TLabelPosition::lpLeft);
    profile->SetCaption(QStringLiteral("&Profile:"));
    profile->addItem(QStringLiteral("Outlook"));
    auto *status = new TZqGlyphLabel(&window);
    status->setText(QStringLiteral("E-mail accounts"));
    status->SetGlyphActive(LoadSkinPicture(QString::fromLatin1(SkinNames::StatusActive)));
    status->SetGlyphStatus(TGlyphStatus::gsActive);
    status->move(16, 200);
    auto *panel = new TGPanel(&window);
    panel->setGeometry(340, 160, 164, 80);
    panel->SetPercent(60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage shown = Screenshot(window);
    SaveArtefact(shown, QStringLiteral("folder-and-labelled-controls.png"));
    // Within the folder button's area the sampled pixels must show more than 4 distinct colours,
    // which a plain background would not.
    EXPECT_GT(DistinctColours(shown.copy(edit->FolderButton()->geometry())), 4) << "the folder icon is drawn";
}

} // namespace
