/*
 * Measures WCAG 2 contrast for rendering tests. Luminance linearises and weights the sRGB
 * channels, and Ratio maps two luminances onto 1 to 21. Both image scans clip the rectangle to the
 * images, start from 1 and keep the largest Ratio they find.
 */
#include "ContrastSupport.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace contrast {

double Luminance(const QColor &colour)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Ratio(const QColor &a, const QColor &b)
{
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    // The 0.05 added to both keeps black from dividing by zero: white on black is 1.05 / 0.05 =
    // 21.
    return (lighter + 0.05) / (darker + 0.05);
}

double OfDrawnText(const QImage &withText, const QImage &withoutText, const QRect &area)
{
    double strongest = 1.0;
    const QRect inside = area.intersected(withText.rect()).intersected(withoutText.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, Ratio(withText.pixelColor(x, y), withoutText.pixelColor(x, y)));
    return strongest;
}

double OnPlainBackground(const QImage &picture, const QRect &area)
{
    const QRect inside = area.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    if (counts.isEmpty())
        return 1.0;
    // A tie for the commonest colour is settled by the hash's iteration order.
    const QRgb background =
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                         [](const auto &a, const auto &b) { return a.second < b.second; })->first;
    double strongest = 1.0;
    for (auto colour = counts.keyBegin(); colour != counts.keyEnd(); ++colour)
        strongest = std::max(strongest, Ratio(QColor::fromRgb(*colour), QColor::fromRgb(background)));
    return strongest;
}

} // namespace contrast
