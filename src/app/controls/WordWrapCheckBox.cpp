/*
 * Draws a check box in two parts: the style paints the box with an empty label, and the text is
 * then drawn word-wrapped into the style's contents rectangle. Layouts size it by heightForWidth,
 * which measures the wrapped text in the same rectangle TextRect gives.
 */
#include "app/controls/WordWrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr int MinimumTextWidth = 60;

} // namespace

TWordWrapCheckBox::TWordWrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // With height-for-width, a layout can give the box more lines of text when it is narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect TWordWrapCheckBox::TextRect(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // Keeps the current height; callers use only the width and the left edge of the result.
    option.rect = QRect(0, 0, width, height());
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

int TWordWrapCheckBox::heightForWidth(int width) const
{
    const QRect room = TextRect(width);
    // The width is at least 1, so a box narrower than its indicator can still be measured. 4
    // pixels are added to the text's height, and the box is never shorter than a one-line check
    // box.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(room.width(), 1), 0), TextFlags, this->text());
    return std::max(QCheckBox::sizeHint().height(), text.height() + 4);
}

QSize TWordWrapCheckBox::minimumSizeHint() const
{
    // The text's left edge at the natural width is taken as the room the indicator needs.
    const int indent = TextRect(QCheckBox::sizeHint().width()).left();
    return {indent + MinimumTextWidth, QCheckBox::sizeHint().height()};
}

bool TWordWrapCheckBox::hitButton(const QPoint &position) const
{
    // Any point inside the widget counts as a click on the box.
    return rect().contains(position);
}

void TWordWrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // The text is cleared, so the style draws no label of its own and the wrapped text below is
    // the only text.
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    painter.drawItemText(TextRect(width()), TextFlags, option.palette, isEnabled(), text, QPalette::WindowText);
}
