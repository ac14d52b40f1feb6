/*
 * Paints a label's text and then a two-pixel bevelled line, placed according to the label's
 * horizontal alignment. It can also switch the text colour while the mouse hovers over it. Before
 * painting, the widget first makes sure it is tall enough for its text. The hover colour is
 * applied by replacing WindowText in the label's own palette.
 */
#include "app/controls/ZqLineLabel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

TZqLineLabel::TZqLineLabel(QWidget *parent)
    : QLabel(parent)
{
    resize(120, height());
}

void TZqLineLabel::SetStyle(TBevelStyle style)
{
    m_style = style;
    update();
}

void TZqLineLabel::SetOffset(int offset)
{
    // A larger gap must clear line pixels at once; a smaller one shows with the next paint.
    const bool larger = offset > m_offset;
    m_offset = offset;
    if (larger)
        update();
}

void TZqLineLabel::paintEvent(QPaintEvent *event)
{
    const QFontMetrics metrics = fontMetrics();
    const int textHeight = metrics.height() + 2;
    // A label that is too short only grows and returns. The resize leads to another paint at the
    // new height.
    if (textHeight > height()) {
        resize(width(), textHeight);
        return;
    }
    QLabel::paintEvent(event);

    // The text's width plus the gap. With left alignment the line starts here; with other
    // alignments this much width is kept free for the text.
    const int x0 = metrics.horizontalAdvance(text()) + m_offset;
    const int y = height() / 2;
    QPainter painter(this);
    // Lowered puts the dark colour on top and the light colour below; raised swaps them.
    const QColor upper = palette().color(m_style == TBevelStyle::blLowered ? QPalette::Dark : QPalette::Light);
    const QColor lower = palette().color(m_style == TBevelStyle::blLowered ? QPalette::Light : QPalette::Dark);
    const auto line = [&](int from, int to) {
        if (to <= from)
            return;
        painter.setPen(upper);
        painter.drawLine(from, y, to - 1, y);
        painter.setPen(lower);
        painter.drawLine(from, y + 1, to - 1, y + 1);
    };
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight) {
        line(0, width() - x0);
    } else if (horizontal & Qt::AlignHCenter) {
        // Centred text sits between two line pieces. For example, a width of 200 and x0 of 60 draw
        // lines over pixels 0..69 and 130..199.
        const int half = (width() - x0) / 2;
        line(0, half);
        line(half + x0, width());
    } else {
        line(x0, width());
    }
}

void TZqLineLabel::enterEvent(QEnterEvent *event)
{
    if (m_hotTrack)
        SetTextRole(QPalette::HighlightedText);
    QLabel::enterEvent(event);
}

void TZqLineLabel::leaveEvent(QEvent *event)
{
    if (m_hotTrack)
        SetTextRole(QPalette::WindowText);
    QLabel::leaveEvent(event);
}

void TZqLineLabel::SetTextRole(QPalette::ColorRole role)
{
    QPalette colours = palette();
    // The colour is taken from the application palette, not the widget's own palette. Leaving
    // therefore restores the application's WindowText colour.
    colours.setColor(QPalette::WindowText, QApplication::palette().color(role));
    setPalette(colours);
}
