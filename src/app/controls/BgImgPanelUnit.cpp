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
    }
    QFrame::paintEvent(event);
}
