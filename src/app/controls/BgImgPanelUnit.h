#pragma once

#include <QFrame>
#include <QImage>

// A panel that paints a picture, unscaled, at its top left corner. Below a
// picture shorter than the panel, its last row continues to the bottom.
class TBgImgPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TBgImgPanel(QWidget *parent = nullptr);

    const QImage &BackgroundImg() const { return m_backgroundImg; }
    void SetBackgroundImg(const QImage &picture);

    // The raised outer bevel of the panel.
    bool RaisedBevel() const { return frameShadow() == QFrame::Raised && frameShape() != QFrame::NoFrame; }
    void SetRaisedBevel(bool raised);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_backgroundImg;
};
