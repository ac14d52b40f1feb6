#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The pure picture and layout rules of the image buttons, kept apart from
// the widgets so that they can be checked without a screen.
namespace ButtonImaging {

// A picture drawn half over its background where it covers it: pixels where
// the picture leaves the background unchanged stay background, every other
// colour byte becomes (picture * 129 + background * 128) / 256. The result has
// the background's size; the picture is placed at `position`.
QImage BlendOver(const QImage &picture, const QImage &background, QPoint position = {});

// A copy with every alpha value divided by three; an image without alpha gets
// one first. Palette images are copied unchanged.
QImage DisabledAlpha(const QImage &image);

enum class TGlyphLayout { Left, Right, Top, Bottom };

struct GlyphCaptionPlacement
{
    QPoint glyph;
    QRect caption;
};

// Places a glyph and a caption in a button of `client` size the way the
// platform's bitmap buttons do; margin and spacing -1 mean "share the free
// space". `layoutHeight` above 0 replaces the client height.
GlyphCaptionPlacement PlaceGlyphAndCaption(QSize client, int layoutHeight, QSize glyph, QSize caption,
                                           TGlyphLayout layout, int margin, int spacing, int pressOffset);

enum class TPNGBtnExStyle { pbsDefault, pbsFlat, pbsImage, pbsImageNoDown };
enum class TPNGBtnExLayout {
    pbsImageAbove,
    pbsImageBellow,
    pbsImageLeft,
    pbsImageRight,
    pbsImageBackground,
    pbsImageLeftFixed,
    pbsImageRightFixed,
    pbsImageLeftFixedCaptionFixed,
    pbsImageRightFixedCaptionFixed,
};

struct ImageCaptionPlacement
{
    QPoint image;
    QPoint caption;
};

// Image and caption positions of a PNG button of `button` size. `image` is
// the picture's size (its height already counting the four extra pixels of
// a captioned button), `border` the gap between them and the fixed margin.
ImageCaptionPlacement PlacePngButton(TPNGBtnExStyle style, TPNGBtnExLayout layout, QSize button, QSize image,
                                     QSize caption, int border, int pressOffset);

enum class TPngPicture { Normal, Down, Over, Disabled };

// The picture of a PNG button: the down picture while it is pressed with the
// mouse over it, the hover picture while the mouse is over an enabled button,
// the disabled picture while disabled, the normal picture otherwise. A
// missing picture passes to the next rule.
TPngPicture ChoosePngPicture(bool down, bool mouseInside, bool enabled, bool hasDown, bool hasOver, bool hasDisabled);

} // namespace ButtonImaging
