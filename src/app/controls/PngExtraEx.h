/*
 * Declares a light picture button that holds four images, a frame style, and a caption layout and
 * border passed to the placement code, plus a hover flag kept by the mouse events. Each setter
 * except SetCaptionCenter repaints. The disabled image has no setter and follows the normal one.
 */
#pragma once

#include "app/controls/ButtonImaging.h"

#include <QAbstractButton>
#include <QImage>

// A light PNG button that takes no focus: a picture per state, a caption in
// one of nine places around it, and one of four frames.
class TPNGBtnEx : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TPNGBtnEx(QWidget *parent = nullptr);

    const QImage &ImageNormal() const { return m_imageNormal; }
    void SetImageNormal(const QImage &image);
    const QImage &ImageDown() const { return m_imageDown; }
    void SetImageDown(const QImage &image);
    const QImage &ImageOver() const { return m_imageOver; }
    void SetImageOver(const QImage &image);
    // Has no setter: it is derived from the normal picture in SetImageNormal and again when the
    // button is disabled.
    const QImage &DisabledImage() const { return m_imageDisabled; }

    ButtonImaging::TPNGBtnExStyle ButtonStyle() const { return m_style; }
    void SetButtonStyle(ButtonImaging::TPNGBtnExStyle style);
    ButtonImaging::TPNGBtnExLayout ButtonLayout() const { return m_layout; }
    void SetButtonLayout(ButtonImaging::TPNGBtnExLayout layout);
    // The setter stores a quint8, so a border is 0 to 255; 300 would arrive as 44.
    int ImagerBorder() const { return m_border; }
    void SetImagerBorder(quint8 border);
    int CaptionCenter() const { return m_captionCenter; }
    void SetCaptionCenter(int value) { m_captionCenter = value; }

    bool MouseInside() const { return m_mouseInside; }
    ButtonImaging::TPngPicture CurrentPicture() const;
    ButtonImaging::ImageCaptionPlacement CurrentPlacement() const;

    // Always 23×23, the same size the constructor gives, whatever the pictures or caption.
    QSize sizeHint() const override { return {23, 23}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const QImage &PictureImage(ButtonImaging::TPngPicture picture) const;

    QImage m_imageNormal;
    QImage m_imageDown;
    QImage m_imageOver;
    QImage m_imageDisabled;
    ButtonImaging::TPNGBtnExStyle m_style = ButtonImaging::TPNGBtnExStyle::pbsDefault;
    ButtonImaging::TPNGBtnExLayout m_layout = ButtonImaging::TPNGBtnExLayout::pbsImageLeft;
    int m_border = 0;
    int m_captionCenter = 0;
    // True while the pointer is over the button; set on enter or move, cleared on leave.
    bool m_mouseInside = false;
};
