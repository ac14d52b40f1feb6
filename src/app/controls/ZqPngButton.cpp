/*
 * Paints a button from up to four images chosen by its pressed, hover and enabled state, and draws
 * the caption over the image. The hover flag is kept by the enter, leave and mouse-move handlers.
 * The disabled image is always derived from the normal image through DisabledAlpha. The
 * constructor calls LoadImages, SetFonts and AdoptImageSize in that order. Because these calls are
 * made from this constructor, they run this class's own versions, so LoadImages does nothing at
 * that point.
 */
#include "app/controls/ZqPngButton.h"

#include "app/controls/KeyboardButton.h"

#include <QMouseEvent>
#include <QPainter>

using namespace ButtonImaging;

TZqPngButton::TZqPngButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    LoadImages();
    SetFonts();
    AdoptImageSize();
}

void TZqPngButton::SetFonts()
{
    // A fixed 11-point bold face with white button text.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(11);
    font.setBold(true);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, Qt::white);
    setPalette(colours);
    // 0 means no caption line, so CaptionRect centres the text vertically.
    m_captionLine = 0;
}

void TZqPngButton::AdoptImageSize()
{
    if (!m_imageNormal.isNull())
        resize(m_imageNormal.size());
}

QSize TZqPngButton::sizeHint() const
{
    // 23 by 23 until a normal image is set.
    return m_imageNormal.isNull() ? QSize(23, 23) : m_imageNormal.size();
}

void TZqPngButton::SetImageNormal(const QImage &image)
{
    m_imageNormal = image;
    // The disabled image is rebuilt from every new normal image.
    m_imageDisabled = DisabledAlpha(image);
    update();
}

void TZqPngButton::SetImageDown(const QImage &image)
{
    m_imageDown = image;
    update();
}

void TZqPngButton::SetImageOver(const QImage &image)
{
    m_imageOver = image;
    update();
}

TPngPicture TZqPngButton::CurrentPicture() const
{
    // The last three flags tell ChoosePngPicture which optional images actually exist.
    return ChoosePngPicture(isDown(), m_mouseInside, isEnabled(), !m_imageDown.isNull(), !m_imageOver.isNull(),
                            !m_imageDisabled.isNull());
}

QRect TZqPngButton::CaptionRect() const
{
    const QFontMetrics metrics(font());
    const QSize caption(metrics.horizontalAdvance(text()), metrics.height());
    const int left = (width() - caption.width()) / 2;
    // With a caption line of 30 and text 18 high, the top is 21. Without a line, in a button 40
    // high, the top is 11.
    const int top = m_captionLine != 0 ? m_captionLine - caption.height() / 2 : (height() - caption.height()) / 2;
    return {QPoint(left, top), caption};
}

void TZqPngButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    switch (CurrentPicture()) {
    case TPngPicture::Down:
        painter.drawImage(0, 0, m_imageDown);
        break;
    case TPngPicture::Over:
        painter.drawImage(0, 0, m_imageOver);
        break;
    case TPngPicture::Disabled:
        painter.drawImage(0, 0, m_imageDisabled);
        break;
    case TPngPicture::Normal:
        painter.drawImage(0, 0, m_imageNormal);
        break;
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        // Disabled text takes the palette's disabled Text colour, not ButtonText.
        painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                                   : palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(CaptionRect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus())
        KeyboardButton::DrawFocusFrame(painter, rect(), palette().color(QPalette::ButtonText));
}

bool TZqPngButton::hitButton(const QPoint &pos) const
{
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TZqPngButton::mouseMoveEvent(QMouseEvent *event)
{
    // Only sets the flag when the button is not pressed and not yet marked, so further moves
    // inside the button do not repaint.
    if (!isDown() && hitButton(event->position().toPoint()) && !m_mouseInside) {
        m_mouseInside = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void TZqPngButton::enterEvent(QEnterEvent *event)
{
    m_mouseInside = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TZqPngButton::leaveEvent(QEvent *event)
{
    m_mouseInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TZqPngButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Refreshed as the button turns disabled, so it matches the current normal image.
        if (!isEnabled())
            m_imageDisabled = DisabledAlpha(m_imageNormal);
        update();
    }
    QAbstractButton::changeEvent(event);
}
