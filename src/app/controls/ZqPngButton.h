#pragma once

#include "app/controls/ButtonImaging.h"

#include <QAbstractButton>
#include <QImage>

// A small PNG button: its picture at the top left, the caption centred
// across it, on a fixed line when one is set.
class TZqPngButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TZqPngButton(QWidget *parent = nullptr);

    const QImage &ImageNormal() const { return m_imageNormal; }
    void SetImageNormal(const QImage &image);
    const QImage &ImageDown() const { return m_imageDown; }
    void SetImageDown(const QImage &image);
    const QImage &ImageOver() const { return m_imageOver; }
    void SetImageOver(const QImage &image);
    int CaptionLine() const { return m_captionLine; }

    bool MouseInside() const { return m_mouseInside; }
    ButtonImaging::TPngPicture CurrentPicture() const;
    // Where the caption goes: centred across, on the caption line when it is set.
    QRect CaptionRect() const;

    QSize sizeHint() const override;

protected:
    virtual void LoadImages() {}
    virtual void SetFonts();
    void SetCaptionLine(int line) { m_captionLine = line; }
    void AdoptImageSize();

    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QImage m_imageNormal;
    QImage m_imageDown;
    QImage m_imageOver;
    QImage m_imageDisabled;
    int m_captionLine = 0;
    bool m_mouseInside = false;
};
