#include "app/controls/OverflowScrollArea.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The strip around the content where the focus frame is drawn.
constexpr int FocusMargin = 1;

} // namespace

TOverflowScrollArea::TOverflowScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(FocusMargin, FocusMargin, FocusMargin, FocusMargin);
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { FollowOverflow(maximum); });
}

void TOverflowScrollArea::FollowOverflow(int maximum)
{
    setFocusPolicy(maximum > 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (maximum == 0 && hasFocus())
        focusNextChild();
}

// The paint events of the area itself (paintEvent() gets the viewport's);
// its own surface is only the strip around the viewport. The program style
// repaints a scroll area as the focus comes and goes.
bool TOverflowScrollArea::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(viewport()->geometry().adjusted(-FocusMargin, -FocusMargin, 0, 0));
    }
    return handled;
}

// The base area scrolls by line and page only.
void TOverflowScrollArea::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                        : QAbstractSlider::SliderToMaximum);
        return;
    }
    QScrollArea::keyPressEvent(event);
}
