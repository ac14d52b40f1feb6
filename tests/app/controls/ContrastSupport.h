#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// WCAG 2 contrast between colours and between a text and what lies under it.
namespace contrast {

// Relative luminance of an sRGB colour.
double Luminance(const QColor &colour);

// From 1 (the same) to 21 (black and white).
double Ratio(const QColor &a, const QColor &b);

// The contrast of a text drawn in the area: the same picture drawn once with
// and once without the text; the strongest contrast between a pixel of the
// text and the pixel under it (the full-strength core of the letters). 1
// when no text was drawn.
double OfDrawnText(const QImage &withText, const QImage &withoutText, const QRect &area);

// The contrast of a text drawn on a plain area: the area's commonest colour
// is the background, and the text's core is the pixel farthest from it.
double OnPlainBackground(const QImage &picture, const QRect &area);

} // namespace contrast
