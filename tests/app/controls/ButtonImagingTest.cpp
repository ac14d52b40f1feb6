/*
 * Tests the layout and pixel functions behind the image buttons. PlacePngButton and
 * PlaceGlyphAndCaption are checked for where they put the image and caption under each layout and
 * press offset. BlendOver and DisabledAlpha are checked for how they change pixels, and
 * ChoosePngPicture for which picture it picks from the button's state. The layout checks run as
 * parameterized tables whose rows carry their own expected top-left points and are named through
 * PrintTo and a name generator. The pixel and picture checks build small images or flag rows
 * inline.
 */
#include "app/controls/ButtonImaging.h"

#include <gtest/gtest.h>

namespace {

using namespace ButtonImaging;

// One PNG button case: the button size, the press offset and the expected top-left corners of the
// image and the caption.
struct PngLayoutCase
{
    const char *name;
    TPNGBtnExLayout layout;
    QSize button;
    int pressOffset;
    QPoint image;
    QPoint caption;
};

// gtest prints a case through this overload, so failures and listings show only the case name.
void PrintTo(const PngLayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PngButtonLayout : public testing::TestWithParam<PngLayoutCase>
{
};

// Image 16 by 16 with a caption (so 20 high), caption 30 by 12, border 3.
constexpr QSize Image(16, 20);
constexpr QSize Caption(30, 12);
constexpr int Border = 3;

// The default, flat and image styles must all give the same positions for a case. For example, in
// AboveUp the image and caption stacked are 20 + 12 = 32 high, which gives a top of (40 - 32) / 2
// = 4, a caption at 4 + 20 = 24, and x values of (100 - 16) / 2 = 42 and (100 - 30) / 2 = 35.
TEST_P(PngButtonLayout, PlacesImageAndCaptionAlikeInTheFramedStyles)
{
    const PngLayoutCase &c = GetParam();
    for (TPNGBtnExStyle style : {TPNGBtnExStyle::pbsDefault, TPNGBtnExStyle::pbsFlat, TPNGBtnExStyle::pbsImage}) {
        const ImageCaptionPlacement placed = PlacePngButton(style, c.layout, c.button, Image, Caption, Border,
                                                            c.pressOffset);
        EXPECT_EQ(placed.image, c.image) << int(style);
        EXPECT_EQ(placed.caption, c.caption) << int(style);
    }
}

// The pressed rows add the offset 2 to both axes; for example, AbovePressed moves (42, 4) to (44,
// 6). In BelowPressed the caption comes first: it sits at 4 + 2 = 6 and the image at 4 + 12 + 2 =
// 18. The narrow row uses a 10-wide button, less than image plus caption, and expects a negative
// image x while the caption stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PngButtonLayout,
    testing::Values(
        PngLayoutCase{"AbovePressed", TPNGBtnExLayout::pbsImageAbove, {100, 40}, 2, {44, 6}, {37, 26}},
        PngLayoutCase{"AboveUp", TPNGBtnExLayout::pbsImageAbove, {100, 40}, 0, {42, 4}, {35, 24}},
        PngLayoutCase{"BelowPressed", TPNGBtnExLayout::pbsImageBellow, {100, 40}, 2, {44, 18}, {37, 6}},
        PngLayoutCase{"LeftPressed", TPNGBtnExLayout::pbsImageLeft, {100, 40}, 2, {27, 14}, {48, 15}},
        PngLayoutCase{"LeftNarrowTruncatesTowardZero", TPNGBtnExLayout::pbsImageLeft, {10, 40}, 0, {-19, 12},
                      {0, 13}},
        PngLayoutCase{"RightPressed", TPNGBtnExLayout::pbsImageRight, {100, 40}, 2, {59, 14}, {28, 15}},
        PngLayoutCase{"BackgroundPressed", TPNGBtnExLayout::pbsImageBackground, {100, 40}, 2, {0, 2}, {37, 18}},
        PngLayoutCase{"LeftFixedPressed", TPNGBtnExLayout::pbsImageLeftFixed, {100, 40}, 2, {5, 14}, {46, 15}},
        PngLayoutCase{"RightFixedPressed", TPNGBtnExLayout::pbsImageRightFixed, {100, 40}, 2, {83, 14}, {27, 15}},
        PngLayoutCase{"LeftFixedCaptionFixedPressed", TPNGBtnExLayout::pbsImageLeftFixedCaptionFixed, {100, 40}, 2,
                      {5, 14}, {24, 15}},
        PngLayoutCase{"RightFixedCaptionFixedPressed", TPNGBtnExLayout::pbsImageRightFixedCaptionFixed, {100, 40},
                      2, {83, 14}, {48, 15}}),
    [](const testing::TestParamInfo<PngLayoutCase> &info) { return std::string(info.param.name); });

// Even with press offset 2, the above layout lands exactly where AboveUp does, so this style
// ignores the press. Left and background get positions of their own that differ from the framed
// styles.
TEST(PngButtonLayout, NoDownStyleNeverMovesAndPlacesLeftAndBackgroundItsOwnWay)
{
    const auto place = [](TPNGBtnExLayout layout) {
        return PlacePngButton(TPNGBtnExStyle::pbsImageNoDown, layout, {100, 40}, Image, Caption, Border, 2);
    };
    const ImageCaptionPlacement left = place(TPNGBtnExLayout::pbsImageLeft);
    EXPECT_EQ(left.image, QPoint(4, 12));
    EXPECT_EQ(left.caption, QPoint(24, 14));
    const ImageCaptionPlacement background = place(TPNGBtnExLayout::pbsImageBackground);
    EXPECT_EQ(background.image, QPoint(0, 0));
    EXPECT_EQ(background.caption, QPoint(35, 14));
    const ImageCaptionPlacement above = place(TPNGBtnExLayout::pbsImageAbove);
    EXPECT_EQ(above.image, QPoint(42, 4));
    EXPECT_EQ(above.caption, QPoint(35, 24));
}

// Expected values for a bitmap-style button. A margin or spacing of -1 takes a share of the free
// space instead of a fixed width.
struct GlyphCase
{
    const char *name;
    QSize client;
    int layoutHeight;
    QSize glyph;
    QSize caption;
    TGlyphLayout layout;
    int margin;
    int spacing;
    int pressOffset;
    QPoint expectedGlyph;
    QPoint expectedCaption;
};

void PrintTo(const GlyphCase &c, std::ostream *os)
{
    *os << c.name;
}

class GlyphCaptionLayout : public testing::TestWithParam<GlyphCase>
{
};

// The caption is checked as a whole rectangle, built from its expected top-left corner and its
// unchanged size.
TEST_P(GlyphCaptionLayout, PlacesGlyphAndCaptionAsBitmapButtonsDo)
{
    const GlyphCase &c = GetParam();
    const GlyphCaptionPlacement placed =
        PlaceGlyphAndCaption(c.client, c.layoutHeight, c.glyph, c.caption, c.layout, c.margin, c.spacing, c.pressOffset);
    EXPECT_EQ(placed.glyph, c.expectedGlyph);
    EXPECT_EQ(placed.caption, QRect(c.expectedCaption, c.caption));
}

// LeftCentred: 16 + 4 + 40 = 60 wide, so the glyph is at (100 - 60) / 2 = 20 and the caption at 20
// + 16 + 4 = 40. With both set to -1, the free 44 is split three ways, so the glyph is at 14 and
// the caption at 14 + 16 + 14 = 44. Top: (80 - 34) / 2 = 23 and 23 + 16 + 4 = 43. In
// LayoutHeightCentresInItsBand, y values of 6 and 7 centre within a 27-high band, not the 40-high
// client.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GlyphCaptionLayout,
    testing::Values(
        GlyphCase{"LeftCentred", {100, 30}, 0, {16, 16}, {40, 14}, TGlyphLayout::Left, -1, 4, 0, {20, 7}, {40, 8}},
        GlyphCase{"RightCentred", {100, 30}, 0, {16, 16}, {40, 14}, TGlyphLayout::Right, -1, 4, 0, {64, 7}, {20, 8}},
        GlyphCase{"MarginAndSpacingShareTheSpace", {100, 30}, 0, {16, 16}, {40, 14}, TGlyphLayout::Left, -1, -1, 0,
                  {14, 7}, {44, 8}},
        GlyphCase{"FixedMarginSpacingShared", {100, 30}, 0, {16, 16}, {40, 14}, TGlyphLayout::Left, 5, -1, 0,
                  {5, 7}, {40, 8}},
        GlyphCase{"Top", {60, 80}, 0, {16, 16}, {40, 14}, TGlyphLayout::Top, -1, 4, 0, {22, 23}, {10, 43}},
        GlyphCase{"Bottom", {60, 80}, 0, {16, 16}, {40, 14}, TGlyphLayout::Bottom, -1, 4, 0, {22, 41}, {10, 23}},
        GlyphCase{"CaptionOnlyNeedsNoSpacing", {100, 30}, 0, {0, 0}, {40, 14}, TGlyphLayout::Left, -1, 4, 0,
                  {30, 15}, {30, 8}},
        GlyphCase{"LayoutHeightCentresInItsBand", {100, 40}, 27, {16, 16}, {40, 14}, TGlyphLayout::Left, -1, 4, 0,
                  {20, 6}, {40, 7}},
        GlyphCase{"PressedMovesByOne", {100, 30}, 0, {16, 16}, {40, 14}, TGlyphLayout::Left, -1, 4, 1, {21, 8},
                  {41, 9}}),
    [](const testing::TestParamInfo<GlyphCase> &info) { return std::string(info.param.name); });

// The picture is placed at x 1, so its pixel 0 lies over background pixel 1 and background pixel 0
// is never covered. The expected red and blue of the middle pixel follow the weights in the
// failure message.
TEST(Blend, HalfPictureHalfBackgroundOnlyWherePictureCovers)
{
    QImage background(4, 1, QImage::Format_RGB32);
    background.fill(QColor(0, 0, 255));
    background.setPixel(3, 0, qRgb(10, 20, 30));
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));       // transparent
    picture.setPixel(1, 0, qRgba(255, 0, 0, 255));   // red over blue
    picture.setPixel(2, 0, qRgba(10, 20, 30, 255));  // same as the background under it

    const QImage blended = BlendOver(picture, background, QPoint(1, 0));
    ASSERT_EQ(blended.size(), background.size());
    EXPECT_EQ(blended.pixel(0, 0), qRgb(0, 0, 255)) << "outside the picture";
    EXPECT_EQ(blended.pixel(1, 0), qRgb(0, 0, 255)) << "transparent pixel";
    EXPECT_EQ(blended.pixel(2, 0), qRgb(128, 0, 127)) << "(255*129 + 0*128)/256 and (0*129 + 255*128)/256";
    EXPECT_EQ(blended.pixel(3, 0), qRgb(10, 20, 30)) << "unchanged where the picture equals the background";
}

// Alpha is cut to a third with truncation: 255 becomes 85 and 100 becomes 33. An opaque RGB32
// image gains an alpha channel at 85, while an indexed image comes back equal to its input.
TEST(Blend, DisabledAlphaIsOneThirdAndPaletteImagesStay)
{
    QImage withAlpha(3, 1, QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(255, 0, 0, 255));
    withAlpha.setPixel(1, 0, qRgba(0, 255, 0, 100));
    withAlpha.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage faded = DisabledAlpha(withAlpha);
    EXPECT_EQ(qAlpha(faded.pixel(0, 0)), 85);
    EXPECT_EQ(qRed(faded.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(faded.pixel(1, 0)), 33);
    EXPECT_EQ(qAlpha(faded.pixel(2, 0)), 0);

    QImage opaque(2, 2, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    const QImage fadedOpaque = DisabledAlpha(opaque);
    EXPECT_TRUE(fadedOpaque.hasAlphaChannel());
    EXPECT_EQ(fadedOpaque.pixel(1, 1), qRgba(1, 2, 3, 85));

    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(9, 9, 9), qRgb(200, 100, 50)});
    palette.setPixel(0, 0, 1);
    palette.setPixel(1, 0, 0);
    EXPECT_EQ(DisabledAlpha(palette), palette);
}

// The rows show the order of choice. Down wins only while the button is pressed, inside and has a
// down picture. A disabled button shows Disabled even under the pointer, and a missing picture
// falls back to Over or Normal.
TEST(PngPicture, DownOverDisabledNormalInThatOrder)
{
    struct Row
    {
        bool down, inside, enabled, hasDown, hasOver, hasDisabled;
        TPngPicture expected;
    };
    const Row rows[] = {
        {true, true, true, true, true, true, TPngPicture::Down},
        {true, false, true, true, true, true, TPngPicture::Normal}, // pressed, dragged outside
        {true, true, true, false, true, true, TPngPicture::Over},    // no down picture
        {false, true, true, true, true, true, TPngPicture::Over},
        {false, true, false, true, true, true, TPngPicture::Disabled}, // no hover while disabled
        {false, false, false, true, true, false, TPngPicture::Normal},
        {false, true, true, true, false, true, TPngPicture::Normal},
    };
    // On failure the six flags print as a string of 0 and 1 digits in the order of the row's
    // fields.
    for (const Row &r : rows)
        EXPECT_EQ(ChoosePngPicture(r.down, r.inside, r.enabled, r.hasDown, r.hasOver, r.hasDisabled), r.expected)
            << r.down << r.inside << r.enabled << r.hasDown << r.hasOver << r.hasDisabled;
}

} // namespace
