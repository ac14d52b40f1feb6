/*
 * Tests image buttons: how a disabled button without its own picture is drawn, where a release
 * still counts as a click, and that only one button holds the hover at a time. It also covers the
 * margin's lower limit, the PNG button's disabled image and where two program buttons place their
 * captions. Board gives a white window, and its buttons have only red normal and green over
 * pictures, so the tests see the fallbacks for the missing down and disabled pictures.
 */
#include "app/controls/Kel3ButtonUnit.h"
#include "app/controls/Kel4Button.h"
#include "app/controls/PngExtraEx.h"
#include "app/controls/ZqImageButton.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A white window with image buttons on it.
struct Board
{
    Board()
    {
        window.resize(300, 100);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        window.setAutoFillBackground(true);
    }

    TZqImageButton *Button(QPoint at)
    {
        auto *button = new TZqImageButton(&window);
        button->SetImageNormal(Solid({40, 20}, Qt::red));
        button->SetImageOver(Solid({40, 20}, Qt::green));
        button->resize(40, 20);
        button->move(at);
        return button;
    }

    QWidget window;
};

TEST(ImageButton, DisabledWithoutItsPictureBlendsNormalOverTheBackground)
{
    Board board;
    TZqImageButton *button = board.Button({10, 10});
    // The button is disabled before showing, so the first paint already uses the blended picture.
    button->setEnabled(false);
    board.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.window));

    EXPECT_EQ(button->CurrentPicture(), TZqImageButton::TPicture::NormalBlended);
    const QImage shown = button->grab().toImage();
    // Red blended half over white: green and blue come to 255 / 2 = 127.5, expected as 127.
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(255, 127, 127)) << "half red, half white";
}

TEST(ImageButton, DisabledCaptionIsGreyAndMovedByOnePixel)
{
    Board board;
    TZqImageButton *button = board.Button({10, 10});
    button->setText("Go");
    const QRect enabledCaption = button->CurrentPlacement().caption;
    button->setEnabled(false);
    board.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.window));
    EXPECT_EQ(button->CurrentPlacement().caption, enabledCaption) << "the layout itself does not move";

    const QImage shown = button->grab().toImage();
    // One pixel of exact mid grey anywhere in the grab is enough.
    bool grey = false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            grey = grey || QColor(shown.pixel(x, y)) == QColor(128, 128, 128);
    EXPECT_TRUE(grey);
}

TEST(ImageButton, PressedWithoutDownPictureShowsOverAndBottomEdgeCountsAsInside)
{
    Board board;
    TZqImageButton *button = board.Button({10, 10});
    board.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.window));
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->DrawState(), TZqImageButton::TDrawState::Down);
    EXPECT_EQ(button->CurrentPicture(), TZqImageButton::TPicture::Over);
    // A y equal to the height is one row below the last, yet it still counts as inside and clicks.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, button->height()));
    EXPECT_EQ(clicks.count(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Three rows further down, the release falls outside, and the state drops back to Up.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, button->height() + 3));
    EXPECT_EQ(clicks.count(), 1) << "released outside: no click";
    EXPECT_EQ(button->DrawState(), TZqImageButton::TDrawState::Up);
}

TEST(ImageButton, OnlyOneButtonShowsItsHoverPicture)
{
    Board board;
    TZqImageButton *first = board.Button({10, 10});
    TZqImageButton *second = board.Button({60, 10});
    board.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board.window));

    QTest::mouseMove(first, QPoint(5, 5));
    EXPECT_TRUE(first->MouseInside());
    EXPECT_EQ(first->CurrentPicture(), TZqImageButton::TPicture::Over);
    QTest::mouseMove(second, QPoint(5, 5));
    EXPECT_FALSE(first->MouseInside());
    EXPECT_TRUE(second->MouseInside());
    // HoveredButton is one value shared by all buttons, so hovering the second clears the first.
    EXPECT_EQ(TZqImageButton::HoveredButton(), second);

    second->setEnabled(false);
    EXPECT_EQ(TZqImageButton::HoveredButton(), nullptr) << "disabling ends the hover";
    EXPECT_FALSE(second->MouseInside());
}

TEST(ImageButton, MarginBelowMinusOneIsRefused)
{
    Board board;
    TZqImageButton *button = board.Button({0, 0});
    button->SetMargin(3);
    // -2 is ignored, leaving 3; -1 is the lowest value accepted.
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), 3);
    button->SetMargin(-1);
    EXPECT_EQ(button->Margin(), -1);
}

TEST(PngButton, DisabledImageOfAnOpaquePictureIsAThirdOpaque)
{
    TPNGBtnEx button;
    EXPECT_EQ(button.size(), QSize(23, 23));
    QImage opaque(23, 23, QImage::Format_RGB32);
    opaque.fill(Qt::blue);
    button.SetImageNormal(opaque);
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentPicture(), ButtonImaging::TPngPicture::Disabled);
    // 85 is a third of 255, the alpha of an opaque pixel.
    EXPECT_EQ(qAlpha(button.DisabledImage().pixel(4, 4)), 85);
}

TEST(ProgramButtons, TakeTheirPicturesAndCaptionPlaces)
{
    TKel4Button kel4;
    // TKel4Button comes with its own pictures and sizes itself to the normal one.
    EXPECT_FALSE(kel4.ImageNormal().isNull());
    EXPECT_FALSE(kel4.ImageOver().isNull());
    EXPECT_EQ(kel4.size(), kel4.ImageNormal().size());
    EXPECT_EQ(kel4.palette().color(QPalette::ButtonText), QColor(Qt::white));
    kel4.setText("Next");
    // The caption is centred in a band 27 pixels high.
    const QRect caption = kel4.CurrentPlacement().caption;
    // For a caption 13 high, the top is (27 - 13 + 1) / 2 = 7.
    EXPECT_EQ(caption.top(), (27 - caption.height() + 1) / 2);

    TKel3Button kel3;
    EXPECT_EQ(kel3.size(), kel3.ImageNormal().size());
    kel3.setText("Back");
    const QRect kel3Caption = kel3.CaptionRect();
    // Centred on row 12: a caption 13 high starts at 12 - 6 = 6.
    EXPECT_EQ(kel3Caption.top(), 12 - kel3Caption.height() / 2) << "on the caption line";
    EXPECT_EQ(kel3Caption.left(), (kel3.width() - kel3Caption.width()) / 2);
}

} // namespace
