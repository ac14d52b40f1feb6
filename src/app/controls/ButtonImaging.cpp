/*
 * Pure picture and placement rules for the image buttons, none of which keeps state, so any of
 * them may be called in any order. BlendOver paints a picture half over a background by drawing
 * three opaque canvases and mixing colours only where the picture changed a pixel. DisabledAlpha
 * fades a copy to a third of its alpha. PlaceGlyphAndCaption and PlacePngButton turn sizes into
 * positions. ChoosePngPicture picks which state picture a PNG button shows.
 */
#include "app/controls/ButtonImaging.h"

#include <QPainter>

#include <algorithm>

namespace ButtonImaging {

namespace {

// Each canvas starts from the same opaque black, so pixels can be compared across canvases and
// "alone" holds the picture as composited over black.
QImage Opaque(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

QImage BlendOver(const QImage &picture, const QImage &background, QPoint position)
{
    const QSize size = background.size();
    // "alone" holds the picture by itself, "under" the background by itself and "over" the picture
    // drawn on the background; comparing "under" with "over" finds the pixels the picture affects.
    QImage alone = Opaque(size);
    QImage under = Opaque(size);
    QImage over = Opaque(size);
    {
        QPainter painter(&alone);
        painter.drawImage(position, picture);
    }
    {
        QPainter painter(&under);
        painter.drawImage(0, 0, background);
    }
    {
        QPainter painter(&over);
        painter.drawImage(0, 0, background);
        painter.drawImage(position, picture);
    }
    // Starting from the background means every pixel the loop skips keeps the background's colour.
    QImage result = under;
    for (int y = 0; y < size.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(alone.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(under.constScanLine(y));
        const auto *c = reinterpret_cast<const QRgb *>(over.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Pixels outside the picture, fully transparent picture pixels, and picture pixels
            // equal to the background leave "under" and "over" equal, so they stay background.
            if (b[x] == c[x])
                continue;
            const auto mix = [](int pictureByte, int backgroundByte) {
                // For example, a picture byte of 200 over a background byte of 100 gives (25800 +
                // 12800) / 256 = 150. A partly transparent picture pixel enters the mix already
                // darkened by the black of "alone".
                return (pictureByte * 129 + backgroundByte * 128) / 256;
            };
            out[x] = qRgb(mix(qRed(a[x]), qRed(b[x])), mix(qGreen(a[x]), qGreen(b[x])),
                          mix(qBlue(a[x]), qBlue(b[x])));
        }
    }
    return result;
}

QImage DisabledAlpha(const QImage &image)
{
    // Palette and one-bit images are returned as they are, with no fading.
    if (image.isNull() || image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB)
        return image;
    // Non-premultiplied ARGB32 lets the alpha be divided while the colour bytes are left alone. An
    // image without alpha converts with alpha 255, which becomes 85; an alpha of 200 becomes 66.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) / 3);
    }
    return result;
}

GlyphCaptionPlacement PlaceGlyphAndCaption(QSize client, int layoutHeight, QSize glyph, QSize caption,
                                           TGlyphLayout layout, int margin, int spacing, int pressOffset)
{
    const int width = client.width();
    // Along the cross axis both items are centred, rounding up. For example, a height of 21 and a
    // glyph of 16 give (21 - 16 + 1) / 2 = 3.
    const int height = layoutHeight > 0 ? layoutHeight : client.height();
    const bool horizontal = layout == TGlyphLayout::Left || layout == TGlyphLayout::Right;

    QPoint glyphPos;
    QPoint captionPos;
    if (horizontal) {
        glyphPos.setY((height - glyph.height() + 1) / 2);
        captionPos.setY((height - caption.height() + 1) / 2);
    } else {
        glyphPos.setX((width - glyph.width() + 1) / 2);
        captionPos.setX((width - caption.width() + 1) / 2);
    }

    // This runs before the -1 rules, so with only one item present the spacing is 0 and a margin
    // of -1 centres that item alone.
    if (caption.isEmpty() || glyph.isEmpty())
        spacing = 0;

    const int extent = horizontal ? width : height;
    const int glyphExtent = horizontal ? glyph.width() : glyph.height();
    const int captionExtent = horizontal ? caption.width() : caption.height();
    if (margin == -1) {
        if (spacing == -1) {
            // Both -1: the free space is split into three equal parts. For example, an extent of
            // 100, a glyph of 16 and a caption of 40 leave 44, so margin and spacing are both 14.
            const int free = extent - (glyphExtent + captionExtent);
            margin = free / 3;
            spacing = margin;
        } else {
            const int free = extent - (glyphExtent + spacing + captionExtent);
            // Given spacing: the pair is centred. With spacing 4 in the example above, free is 40
            // and the margin is 20.
            margin = (free + 1) / 2;
        }
    } else if (spacing == -1) {
        const int free = extent - (margin + glyphExtent);
        // Given margin: the caption is centred in what follows the glyph. With margin 4, free is
        // 80 and spacing is (80 - 40) / 2 = 20.
        spacing = (free - captionExtent) / 2;
    }

    switch (layout) {
    case TGlyphLayout::Left:
        glyphPos.setX(margin);
        captionPos.setX(glyphPos.x() + glyph.width() + spacing);
        break;
    case TGlyphLayout::Right:
        // Right and Bottom measure the margin from the far edge and put the caption before the
        // glyph.
        glyphPos.setX(width - margin - glyph.width());
        captionPos.setX(glyphPos.x() - spacing - caption.width());
        break;
    case TGlyphLayout::Top:
        glyphPos.setY(margin);
        captionPos.setY(glyphPos.y() + glyph.height() + spacing);
        break;
    case TGlyphLayout::Bottom:
        glyphPos.setY(height - margin - glyph.height());
        captionPos.setY(glyphPos.y() - spacing - caption.height());
        break;
    }

    // The press offset moves the glyph and the caption together, diagonally.
    const QPoint offset(pressOffset, pressOffset);
    return {glyphPos + offset, QRect(captionPos + offset, caption)};
}

ImageCaptionPlacement PlacePngButton(TPNGBtnExStyle style, TPNGBtnExLayout layout, QSize button, QSize image,
                                     QSize caption, int border, int pressOffset)
{
    using L = TPNGBtnExLayout;
    const int w = button.width(), h = button.height();
    const int iw = image.width(), ih = image.height();
    const int tw = caption.width(), th = caption.height();
    const int b = border;

    // With the no-down style, the image-left and background layouts have fixed positions that
    // ignore the press offset.
    if (style == TPNGBtnExStyle::pbsImageNoDown) {
        switch (layout) {
        case L::pbsImageLeft:
            return {{4, (h - (ih - 5)) / 2}, {iw + 8, (h - th) / 2}};
        case L::pbsImageBackground:
            return {{0, 0}, {(w - tw) / 2, (h - th) / 2}};
        default:
            // Every other layout goes as with a press offset of 0.
            pressOffset = 0;
            break;
        }
    }

    const int o = pressOffset;
    switch (layout) {
    case L::pbsImageAbove: {
        // The image and caption are stacked and the stack is centred. For example, h 40, ih 16 and
        // th 12 give top 6, with the image at y 6 and the caption at y 22.
        const int top = (h - ih - th) / 2;
        return {{(w - iw) / 2 + o, top + o}, {(w - tw) / 2 + o, top + ih + o}};
    }
    case L::pbsImageBellow:
        return {{(w - iw) / 2 + o, (h - ih - th) / 2 + th + o}, {(w - tw) / 2 + o, (h - ih - th) / 2 + o}};
    case L::pbsImageLeft: {
        // The image plus the border plus the caption form one group centred across the width.
        const int left = (w - iw - tw - b) / 2 + o;
        return {{left, (h - ih) / 2 + 2 + o}, {left + iw + b + o, (h - th) / 2 - 1 + o}};
    }
    case L::pbsImageRight: {
        const int left = w - (w - iw - tw) / 2 - iw + o;
        return {{left, (h - ih) / 2 + 2 + o}, {left - tw - b + o, (h - th) / 2 - 1 + o}};
    }
    case L::pbsImageBackground:
        return {{0, o}, {(w - tw) / 2 + o, (h - th) / 2 + 2 * o}};
    case L::pbsImageLeftFixed:
        // The image is pinned at the border, and the caption is centred in the space to the right
        // of the image.
        return {{b + o, (h - ih) / 2 + 2 + o}, {(w - iw - b - tw) / 2 + b + iw + o, (h - th) / 2 - 1 + o}};
    case L::pbsImageLeftFixedCaptionFixed:
        return {{b + o, (h - ih) / 2 + 2 + o}, {b + o + iw + b, (h - th) / 2 - 1 + o}};
    // The image of the right-fixed layouts stands at the right margin.
    case L::pbsImageRightFixed:
        return {{w - b - iw + o, (h - ih) / 2 + 2 + o}, {(w - b - iw - tw) / 2 + o, (h - th) / 2 - 1 + o}};
    case L::pbsImageRightFixedCaptionFixed:
        return {{w - b - iw + o, (h - ih) / 2 + 2 + o}, {w - 2 * b - iw - tw, (h - th) / 2 - 1 + o}};
    }
    // An out-of-range layout puts both points at the origin.
    return {};
}

TPngPicture ChoosePngPicture(bool down, bool mouseInside, bool enabled, bool hasDown, bool hasOver, bool hasDisabled)
{
    // The rules are tried in order. The down picture does not test enabled, and the hover picture
    // needs it. For example, a disabled button under the mouse with a hover picture falls through
    // to Disabled, or to Normal when it has no disabled picture.
    if (down && mouseInside && hasDown)
        return TPngPicture::Down;
    if (mouseInside && hasOver && enabled)
        return TPngPicture::Over;
    if (!enabled && hasDisabled)
        return TPngPicture::Disabled;
    return TPngPicture::Normal;
}

} // namespace ButtonImaging
