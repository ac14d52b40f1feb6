#pragma once

#include <QCheckBox>

// A check box whose text wraps onto further lines where its width ends,
// for the long option texts of the dialogs; the whole box takes clicks.
class TWordWrapCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TWordWrapCheckBox(const QString &text, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The room of the text when the box is `width` wide.
    QRect TextRect(int width) const;
};
