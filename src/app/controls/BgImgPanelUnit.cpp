/*
 * Paints the panel's picture at the top left and stretches the picture's last row over the rest of
 * the height. The frame then draws its bevel on top.
 */
#include "app/controls/BgImgPanelUnit.h"

#include <QPainter>

TBgImgPanel::TBgImgPanel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
}

void TBgImgPanel::SetBackgroundImg(const QImage &picture)
{
    m_backgroundImg = picture;
    update();
}

void TBgImgPanel::SetRaisedBevel(bool raised)
{
    setFrameStyle(raised ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
}

void TBgImgPanel::paintEvent(QPaintEvent *event)
{
    if (!m_backgroundImg.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_backgroundImg);
        const int pictureHeight = m_backgroundImg.height();
        // For example, with a picture 100 pixels high in a 250-pixel panel, row 99 is stretched
        // over y 100 to 249, at the picture's width.
        if (height() > pictureHeight)
            painter.drawImage(QRect(0, pictureHeight, m_backgroundImg.width(), height() - pictureHeight),
                              m_backgroundImg, QRect(0, pictureHeight - 1, m_backgroundImg.width(), 1));
    }
    QFrame::paintEvent(event);
}
