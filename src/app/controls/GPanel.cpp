/*
 * Paints a frame with a gradient made of solid stripes. GradientStripes splits a band into stripes
 * of one colour each. paintEvent draws the frame and then either one band (at Percent 100) or two
 * bands split at Percent of the content length. Every setter stores its value and schedules a
 * repaint.
 */
#include "app/controls/GPanel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

QList<TGradientStripe> GradientStripes(int length, const QColor &from, const QColor &to)
{
    const int red = to.red() - from.red();
    const int green = to.green() - from.green();
    const int blue = to.blue() - from.blue();
    const int difference = std::max({std::abs(red), std::abs(green), std::abs(blue)});
    if (difference == 0 || length <= 0)
        return {};
    // The stripe width keeps the number of stripes near the largest colour difference. For
    // example, length 10 and difference 3 give width 4 and count 2; the loop, which runs to count
    // inclusive, yields stripes at 0, 4 and 8, the last one 2 long.
    const int width = difference < length ? (length + difference - 1) / difference : 1;
    const int count = length / width;
    QList<TGradientStripe> stripes;
    for (int i = 0; i <= count; ++i) {
        const int start = i * width;
        // When the length divides evenly, the stripe at i == count would start at the band's end,
        // so it is dropped.
        if (start >= length)
            break;
        // The step is computed in whole numbers scaled by 100. For example, a difference of 30
        // over count 25 is 120 per hundred, so stripe 10 adds 12.
        const auto step = [&](int componentDifference) { return i * (componentDifference * 100 / count) / 100; };
        stripes.append({start, std::min(width, length - start),
                        QColor(from.red() + step(red), from.green() + step(green), from.blue() + step(blue))});
    }
    return stripes;
}

TGPanel::TGPanel(QWidget *parent)
    : QFrame(parent)
    , m_colours{palette().color(QPalette::Button), QColor(Qt::white), QColor(0, 255, 255)}
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TGPanel::SetActive(bool value)
{
    m_active = value;
    update();
}

void TGPanel::SetColor_1(const QColor &colour)
{
    m_colours[0] = colour;
    update();
}

void TGPanel::SetColor_2(const QColor &colour)
{
    m_colours[1] = colour;
    update();
}

void TGPanel::SetColor_3(const QColor &colour)
{
    m_colours[2] = colour;
    update();
}

void TGPanel::SetHorizontal(bool value)
{
    m_horizontal = value;
    update();
}

void TGPanel::SetPercent(int percent)
{
    m_percent = std::clamp(percent, 1, 100);
    update();
}

void TGPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // An inactive panel shows only the frame and its auto-filled background.
    if (!m_active)
        return;
    const QRect area = contentsRect();
    const int length = m_horizontal ? area.width() : area.height();
    QPainter painter(this);
    if (m_percent == 100) {
        PaintBand(painter, area, 0, length, m_colours[0], m_colours[1]);
        return;
    }
    // The first band is at least one pixel long. For example, length 200 at 30 per cent gives 60
    // pixels from colour 1 to 2, then 140 pixels from colour 2 to 3.
    const int first = std::max(1, length * m_percent / 100);
    PaintBand(painter, area, 0, first, m_colours[0], m_colours[1]);
    PaintBand(painter, area, first, length - first, m_colours[1], m_colours[2]);
}

void TGPanel::PaintBand(QPainter &painter, const QRect &area, int start, int length, const QColor &from,
                        const QColor &to) const
{
    for (const TGradientStripe &stripe : GradientStripes(length, from, to)) {
        const int offset = start + stripe.start;
        // Stripes run along the chosen axis and fill the whole cross extent of the contents.
        const QRect rect = m_horizontal ? QRect(area.left() + offset, area.top(), stripe.length, area.height())
                                        : QRect(area.left(), area.top() + offset, area.width(), stripe.length);
        painter.fillRect(rect, stripe.colour);
    }
}
