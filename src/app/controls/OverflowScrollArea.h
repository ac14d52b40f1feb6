#pragma once

#include <QScrollArea>

// A scroll area around content that takes no keyboard stop of its own (labels,
// marks). While the content is taller than the area, the area is a stop of
// the Tab order, so that the arrow, page, Home and End keys scroll what the
// mouse can scroll, and it shows its focus with a dotted frame.
class TOverflowScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit TOverflowScrollArea(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FollowOverflow(int maximum);
};
