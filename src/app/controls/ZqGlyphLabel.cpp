/*
 * Draws a status glyph in a left margin that is reserved beside a QLabel's text. The glyph is the
 * picture set for the current status, or else the image list's entry at the status index. Every
 * setter that can change the glyph's size goes through GlyphChanged, which resets the margin,
 * resizes the label when AutoSize is on, and repaints. Changes of the label's own enabled state
 * switch the status between default and disabled.
 */
#include "app/controls/ZqGlyphLabel.h"

#include "app/controls/EnabledItself.h"

#include <QEvent>
#include <QPainter>

TZqGlyphLabel::TZqGlyphLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QImage TZqGlyphLabel::Glyph(TGlyphStatus status) const
{
    // The status converts to an index from 0 to 3, one per slot of m_glyphs.
    return m_glyphs[int(status)];
}

void TZqGlyphLabel::SetGlyph(TGlyphStatus status, const QImage &picture)
{
    m_glyphs[int(status)] = picture;
    GlyphChanged();
}

void TZqGlyphLabel::SetGlyphStatus(TGlyphStatus status)
{
    m_status = status;
    GlyphChanged();
}

void TZqGlyphLabel::SetGlyphSpacing(quint8 spacing)
{
    m_spacing = spacing;
    GlyphChanged();
}

void TZqGlyphLabel::SetGlyphTransparent(bool value)
{
    m_transparent = value;
    update();
}

void TZqGlyphLabel::SetImageList(const QList<QImage> &images)
{
    m_imageList = images;
    GlyphChanged();
}

void TZqGlyphLabel::SetAutoSize(bool value)
{
    m_autoSize = value;
    GlyphChanged();
}

QSize TZqGlyphLabel::GlyphSize() const
{
    QSize size;
    // The size takes the widest and the tallest over all four pictures, so the margin does not
    // jump when the status changes; for example, 16x16 and 20x12 give 20x16.
    for (const QImage &glyph : m_glyphs)
        size = size.expandedTo(glyph.size());
    // With no picture set, the size stays empty, and the first image in the list supplies it.
    if (size.isEmpty() && !m_imageList.isEmpty())
        return m_imageList.first().size();
    return size;
}

QImage TZqGlyphLabel::CurrentGlyph() const
{
    const QImage &picture = m_glyphs[int(m_status)];
    // A null picture has width 0, so it falls through to the list image at the same index, or to a
    // null image past the list's end.
    if (picture.width() > 0)
        return picture;
    const int index = int(m_status);
    return index < m_imageList.size() ? m_imageList[index] : QImage();
}

void TZqGlyphLabel::GlyphChanged()
{
    const QSize glyph = GlyphSize();
    // For example, a glyph 16 wide with spacing 5 gives a 21-pixel left margin; with no glyph
    // there is no margin.
    setContentsMargins(glyph.width() > 0 ? glyph.width() + m_spacing : 0, 0, 0, 0);
    if (m_autoSize) {
        // The right edge is read before resizing so that a right-aligned label can be moved back
        // onto it: with right 199 and a new width of 80, x becomes 120.
        const int right = geometry().right();
        resize(sizeHint());
        if (alignment() & Qt::AlignRight)
            move(right - width() + 1, y());
    }
    update();
}

QSize TZqGlyphLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    // The height is at least the glyph's height, so a tall glyph is not cut off by short text.
    size.setHeight(qMax(size.height(), GlyphSize().height()));
    return size;
}

void TZqGlyphLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    const QImage glyph = CurrentGlyph();
    const QSize box = GlyphSize();
    if (glyph.isNull() || box.isEmpty())
        return;
    QPainter painter(this);
    // The glyph is centred within the glyph box's width and within the label's full height.
    const QPoint at((box.width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
    if (!m_transparent)
        painter.fillRect(QRect(at, glyph.size()), palette().color(backgroundRole()));
    painter.drawImage(at, glyph);
}

// Only the label's own state chooses the glyph: a panel that is hidden or a
// window under a dialog, disabled as a whole, keeps the progress it shows.
void TZqGlyphLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        const bool enabled = IsEnabledItself(*this);
        // Comparing with the last state seen means an EnabledChange that leaves the label's own
        // state as it was keeps a status such as gsActive or gsFinished.
        if (enabled != m_enabledItself) {
            m_enabledItself = enabled;
            SetGlyphStatus(enabled ? TGlyphStatus::gsDefault : TGlyphStatus::gsDisabled);
        }
    } else if (event->type() == QEvent::FontChange)
        GlyphChanged();
    QLabel::changeEvent(event);
}
