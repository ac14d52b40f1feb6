/*
 * Paints a picture button that takes no focus. Each paint picks the picture from the pressed,
 * hovered and enabled state, and gets the placement from that picture, the caption and the frame
 * style. It then draws the frame, the picture, the caption and, if focused, the focus mark. The
 * enter, leave and move events keep m_mouseInside, which both the picture choice and the 2-pixel
 * press shift read. The disabled picture is rebuilt from the normal one when a normal picture is
 * set and when the button becomes disabled.
 */
#include "app/controls/PngExtraEx.h"

#include "app/controls/KeyboardButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <qdrawutil.h>

using namespace ButtonImaging;

TPNGBtnEx::TPNGBtnEx(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    resize(23, 23);
}

void TPNGBtnEx::SetImageNormal(const QImage &image)
{
    m_imageNormal = image;
    m_imageDisabled = DisabledAlpha(image);
    update();
}

void TPNGBtnEx::SetImageDown(const QImage &image)
{
    m_imageDown = image;
    update();
}

void TPNGBtnEx::SetImageOver(const QImage &image)
{
    m_imageOver = image;
    update();
}

void TPNGBtnEx::SetButtonStyle(TPNGBtnExStyle style)
{
    m_style = style;
    update();
}

void TPNGBtnEx::SetButtonLayout(TPNGBtnExLayout layout)
{
    m_layout = layout;
    update();
}

void TPNGBtnEx::SetImagerBorder(quint8 border)
{
    m_border = border;
    update();
}

TPngPicture TPNGBtnEx::CurrentPicture() const
{
    // Besides the state, passes which of the down, over and disabled pictures are set.
    return ChoosePngPicture(isDown(), m_mouseInside, isEnabled(), !m_imageDown.isNull(), !m_imageOver.isNull(),
                            !m_imageDisabled.isNull());
}

const QImage &TPNGBtnEx::PictureImage(TPngPicture picture) const
{
    switch (picture) {
    case TPngPicture::Down:
        return m_imageDown;
    case TPngPicture::Over:
        return m_imageOver;
    case TPngPicture::Disabled:
        return m_imageDisabled;
    case TPngPicture::Normal:
        break;
    }
    return m_imageNormal;
}

ImageCaptionPlacement TPNGBtnEx::CurrentPlacement() const
{
    const QImage &image = PictureImage(CurrentPicture());
    QSize imageSize = image.size();
    QSize captionSize(0, 0);
    if (!text().isEmpty()) {
        // With a caption, the image counts 4 pixels taller. For example, a 16×16 picture is placed
        // as 16×20 beside a caption as wide as its text and as tall as the font.
        imageSize.rheight() += 4;
        const QFontMetrics metrics(font());
        captionSize = {metrics.horizontalAdvance(text()), metrics.height()};
    }
    // Shifts by 2 only while the button is held with the pointer over it; dragged out while held,
    // it is drawn unshifted, just as paintEvent then draws a raised frame.
    const int pressOffset = (isDown() && m_mouseInside) ? 2 : 0;
    return PlacePngButton(m_style, m_layout, size(), imageSize, captionSize, m_border, pressOffset);
}

void TPNGBtnEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool pressed = isDown() && m_mouseInside;
    switch (m_style) {
    case TPNGBtnExStyle::pbsDefault: {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        break;
    }
    case TPNGBtnExStyle::pbsFlat:
        // The flat frame shows only while enabled and hovered or held, and is sunken only when
        // held with the pointer inside.
        if (isEnabled() && (pressed || m_mouseInside || isDown()))
            qDrawShadeRect(&painter, rect(), palette(), /*sunken=*/pressed, 1);
        break;
    case TPNGBtnExStyle::pbsImage:
    case TPNGBtnExStyle::pbsImageNoDown:
        break;
    }

    const ImageCaptionPlacement placement = CurrentPlacement();
    painter.drawImage(placement.image, PictureImage(CurrentPicture()));
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                                   : palette().color(QPalette::Disabled, QPalette::Text));
        const QFontMetrics metrics(font());
        painter.drawText(QRect(placement.caption, QSize(metrics.horizontalAdvance(text()), metrics.height())),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    }
    if (hasFocus())
        KeyboardButton::DrawFocusFrame(painter, rect(), palette().color(QPalette::ButtonText));
}

bool TPNGBtnEx::hitButton(const QPoint &pos) const
{
    // The y test includes height() itself, one row past the bottom edge.
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TPNGBtnEx::mouseMoveEvent(QMouseEvent *event)
{
    // Only sets the hover flag, and not while the button is down; leaveEvent clears it.
    if (!isDown() && hitButton(event->position().toPoint()) && !m_mouseInside) {
        m_mouseInside = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void TPNGBtnEx::enterEvent(QEnterEvent *event)
{
    m_mouseInside = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TPNGBtnEx::leaveEvent(QEvent *event)
{
    m_mouseInside = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TPNGBtnEx::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Only disabling rebuilds the disabled picture; enabling just repaints.
        if (!isEnabled())
            m_imageDisabled = DisabledAlpha(m_imageNormal);
        update();
    }
    QAbstractButton::changeEvent(event);
}
