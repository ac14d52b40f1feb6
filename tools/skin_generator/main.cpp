// Draws the program's artwork into a folder and writes the resource
// collection file that compiles it into the program. Every picture is drawn
// here from shapes and gradients; captions are drawn by the program at run
// time, so no picture carries text.

#include "app/controls/SkinPictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// The palette every picture shares. Deep is the shield and symbol colour and the dark end of most
// gradients; Accent, Light, Pale and Sun serve as highlights, faces and the arrow of the mark.
const QColor Deep(0x0d, 0x4a, 0x6b);
const QColor Accent(0x1a, 0x8f, 0xa8);
const QColor Light(0xe8, 0xf3, 0xf7);
const QColor Pale(0xf7, 0xfb, 0xfc);
const QColor Sun(0xf2, 0xa6, 0x3b);
// Darker teals under white captions.
const QColor ButtonTeal(0x11, 0x5f, 0x70);
// The lower end of the highlighted button faces (Kel3ButtonOver, MethodButtonOver), below Deep, so
// a highlighted face gets darker rather than lighter under its white caption.
const QColor Night(0x09, 0x34, 0x4b);

// One picture of the artwork: name is both the file's stem and its resource alias, size is the
// image's size, and draw paints it into a transparent image of that size.
struct Picture
{
    const char *name;
    QSize size;
    // Chooses the encoder and the file extension; a "jpg" picture loses its transparency when
    // saved.
    const char *format; // "jpg" or "png"
    std::function<void(QPainter &, QSize)> draw;
};

// Fills the rectangle from the top colour at its top edge to the bottom colour at its bottom edge;
// the edges are straight, so no antialiasing is set.
void VerticalGradient(QPainter &p, const QRect &area, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(area, gradient);
}

void RoundedButton(QPainter &p, QSize size, const QColor &top, const QColor &bottom, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres so the image edge does not
    // clip it; a 90 by 27 button gets a rectangle from 0.5,0.5 that is 89 by 26.
    const QRectF area = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(gradient);
    p.drawRoundedRect(area, radius, radius);
    // A soft gloss on the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // The gloss is inset 1 pixel and covers half the height, with its radius 1 smaller so its
    // corners follow the border from inside; at 27 high it is 12 pixels tall.
    p.drawRoundedRect(QRectF(area.left() + 1, area.top() + 1, area.width() - 2, area.height() / 2 - 1), radius - 1,
                      radius - 1);
}

// The program's mark: a shield with a circular arrow.
void Mark(QPainter &p, const QRectF &box, const QColor &shield, const QColor &arrow)
{
    // Saving and restoring the painter keeps this function's hint, pen and brush from changing
    // what the caller draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every point is a fraction of the box, so the same mark serves the 20 by 22 header mark and
    // the 256-pixel icons.
    const qreal w = box.width(), h = box.height();
    QPainterPath outline;
    // The outline runs from the top middle to the right shoulder at 18% of the height, curves down
    // to the point at the bottom, and mirrors back to the left shoulder.
    outline.moveTo(box.left() + w / 2, box.top());
    outline.lineTo(box.right(), box.top() + h * 0.18);
    outline.cubicTo(box.right(), box.top() + h * 0.65, box.left() + w * 0.75, box.top() + h * 0.88,
                    box.left() + w / 2, box.bottom());
    outline.cubicTo(box.left() + w * 0.25, box.top() + h * 0.88, box.left(), box.top() + h * 0.65, box.left(),
                    box.top() + h * 0.18);
    outline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(shield);
    p.drawPath(outline);
    // The ring is inset 27% on each side, 25% at the top and 30% at the bottom, so it sits a
    // little above the shield's centre.
    const QRectF ring = box.adjusted(w * 0.27, h * 0.25, -w * 0.27, -h * 0.3);
    // The stroke is 8% of the box width, but never under 1.5 pixels; that floor applies to boxes
    // narrower than 18.75 pixels.
    p.setPen(QPen(arrow, qMax<qreal>(1.5, w * 0.08), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock: this arc
    // runs from 100 to 390 (that is 30) degrees, leaving a 70-degree gap at the upper right.
    p.drawArc(ring, 100 * 16, 290 * 16);
    // The head sits at the ring's top, just right of centre, and points right into the gap between
    // the arc's ends.
    const QPointF tip(ring.center().x() + ring.width() * 0.05, ring.top());
    QPainterPath head;
    head.moveTo(tip + QPointF(-w * 0.02, -h * 0.08));
    head.lineTo(tip + QPointF(w * 0.12, 0));
    head.lineTo(tip + QPointF(-w * 0.02, h * 0.08));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPath(head);
    p.restore();
}

// The program's logo, with margins in proportion to its size.
void DrawLogo(QPainter &p, QSize s)
{
    // 65 is the small logo's own size, so at 65 pixels the margins are 4 and 2 (a 57 by 61 box);
    // at 256 the scale is about 3.94 and the margins about 15.8 and 7.9.
    const qreal scale = s.width() / 65.0;
    Mark(p, QRectF(4 * scale, 2 * scale, s.width() - 8 * scale, s.height() - 4 * scale), Deep, Sun);
}

// Draws the shaft and puts the head at `to`. The reversed line starts at the tip and points back
// along the shaft; setAngle turns it 35 degrees each way about the tip, and with width 3 each wing
// is 7.5 pixels long.
void Arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QLineF shaft(to, from);
    QLineF wing1 = shaft;
    wing1.setLength(width * 2.5);
    wing1.setAngle(shaft.angle() + 35);
    QLineF wing2 = shaft;
    wing2.setLength(width * 2.5);
    wing2.setAngle(shaft.angle() - 35);
    p.drawLine(wing1);
    p.drawLine(wing2);
}

// The symbols of the four start buttons, drawn in a 36 by 36 box.
void BackupSymbol(QPainter &p, const QRectF &box, const QColor &c)
{
    // The tray fills the lower 55% of the box, and the arrow runs down from the top to 6 pixels
    // below the centre, which lies inside the tray.
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2, box.height() * 0.45, -2, -2), 3, 3);
    Arrow(p, QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.center().y() + 6), c, 3);
}

void RestoreSymbol(QPainter &p, const QRectF &box, const QColor &c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2, box.height() * 0.45, -2, -2), 3, 3);
    // The same tray with the arrow reversed, so it points up out of the tray.
    Arrow(p, QPointF(box.center().x(), box.center().y() + 6), QPointF(box.center().x(), box.top() + 2), c, 3);
}

void ViewerSymbol(QPainter &p, const QRectF &box, const QColor &c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The lens takes the upper-left 60% of the box. The handle starts 0.36 of the lens size right
    // and down from its centre, about 0.51 of its width away, just past the rim at 0.5, and ends 3
    // pixels inside the lower-right corner.
    const QRectF lens(box.left() + 2, box.top() + 2, box.width() * 0.6, box.height() * 0.6);
    p.drawEllipse(lens);
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36), box.bottomRight() - QPointF(3, 3));
}

void AutoSymbol(QPainter &p, const QRectF &box, const QColor &c)
{
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF face = box.adjusted(2, 2, -2, -2);
    p.drawEllipse(face);
    // The long hand points up at 32% of the face's height and the short one right at 25% of its
    // width.
    p.drawLine(face.center(), face.center() - QPointF(0, face.height() * 0.32));
    p.drawLine(face.center(), face.center() + QPointF(face.width() * 0.25, 0));
}

void StartButton(QPainter &p, QSize size, bool over,
                 const std::function<void(QPainter &, const QRectF &, const QColor &)> &symbol)
{
    // The highlighted face uses Accent with a white symbol; the normal face uses Pale to Light
    // with a Deep symbol.
    RoundedButton(p, size, over ? Accent.lighter(115) : Pale, over ? Accent : Light, 6);
    // The symbol box starts 16 pixels from the left and is centred vertically: (53 - 36) / 2 = 8.5
    // on the 53-pixel start buttons.
    const QRectF box(16, (size.height() - 36) / 2.0, 36, 36);
    symbol(p, box, over ? Qt::white : Deep);
    // A thin rule parts the symbol from the caption area.
    p.setPen(QPen(over ? QColor(255, 255, 255, 120) : QColor(Deep.red(), Deep.green(), Deep.blue(), 60), 1));
    // At x 66.5 the 1-pixel rule falls on one pixel column, 14 pixels right of the symbol box
    // (which ends at 52), with 8 pixels free above and below; the area to its right stays empty
    // for the caption.
    p.drawLine(QPointF(66.5, 8), QPointF(66.5, size.height() - 8));
}

// Draws the back with its raised tab (from x+1 to x+6, then sloping to x+8), then a front panel
// from 7 pixels below the top; in a 16-pixel box the back spans y 3 to 14 and the front y 7 to 14.
void Folder(QPainter &p, const QRectF &box, const QColor &front, const QColor &back)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(back.darker(140), 1));
    p.setBrush(back);
    QPainterPath tab;
    tab.moveTo(box.left() + 1, box.top() + 3);
    tab.lineTo(box.left() + 6, box.top() + 3);
    tab.lineTo(box.left() + 8, box.top() + 5);
    tab.lineTo(box.right() - 1, box.top() + 5);
    tab.lineTo(box.right() - 1, box.bottom() - 2);
    tab.lineTo(box.left() + 1, box.bottom() - 2);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(front);
    p.drawRect(QRectF(box.left() + 1, box.top() + 7, box.width() - 2, box.height() - 9));
}

void WindowGlyph(QPainter &p, QSize size, const QColor &face, bool close)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A transparent face draws nothing, so the Normal pictures hold only the white stroke.
    if (face.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1), 4, 4);
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // The strokes run from 7 to width - 7: 7 to 16 on the 23-pixel glyphs. Minimize draws one
    // horizontal line at 15.
    const qreal a = 7, b = size.width() - 7;
    if (close) {
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
    } else {
        p.drawLine(QPointF(a, b - 1), QPointF(b, b - 1));
    }
}

// kind 1 adds a pointer and kind 2 a tick; 0 or any other value leaves the bare disc. The disc is
// inset 1.5 pixels so its border stays inside the image.
void StatusGlyph(QPainter &p, QSize size, const QColor &fill, int kind)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == 1) { // in work: a pointer
        QPainterPath tip;
        // The pointer and tick use fixed coordinates laid out for the 16 by 16 pictures that call
        // this function.
        tip.moveTo(6, 4.5);
        tip.lineTo(11, 8);
        tip.lineTo(6, 11.5);
        p.drawPath(tip);
    } else if (kind == 2) { // done: a tick
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 10.5);
        tick.lineTo(11.5, 5.5);
        p.drawPath(tick);
    }
}

// The help symbol: a question hook and a dot, drawn as strokes.
void HelpSymbol(QPainter &p, QSize size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    // Fixed coordinates for the 16 by 16 picture: the hook rises from (5.5, 6) over the top to
    // (10.5, 6), then bends down to (8, 10); the dot is centred at y 12.6.
    hook.moveTo(5.5, 6);
    hook.cubicTo(5.5, 3, 10.5, 3, 10.5, 6);
    hook.cubicTo(10.5, 8, 8, 8, 8, 10);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.6), 1.2, 1.2);
}

// A browser's globe with a bookmark ribbon in front: the pictures of the
// browser profiles.
void BrowserProfiles(QPainter &p, QSize s)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The globe is inset 2 pixels at the left and top but 4 at the right and bottom, making room
    // for the ribbon: at 32 pixels it spans 2 to 28.
    const QRectF globe(2, 2, s.width() - 6, s.height() - 6);
    // Moving the gradient's centre 4 pixels up and left makes the globe look lit from the upper
    // left.
    QRadialGradient sea(globe.center() - QPointF(4, 4), globe.width() * 0.7);
    sea.setColorAt(0, Accent.lighter(150));
    sea.setColorAt(1, Deep);
    p.setPen(QPen(Deep.darker(120), 1));
    p.setBrush(sea);
    p.drawEllipse(globe);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.setBrush(Qt::NoBrush);
    // A meridian narrowed by 28% on each side, with the equator drawn across the middle.
    p.drawEllipse(globe.adjusted(globe.width() * 0.28, 0, -globe.width() * 0.28, 0));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    QPainterPath ribbon;
    // At 32 pixels the ribbon starts at x 17.92 and y 13.44 and is 10.88 wide; its notch rises to
    // y 26 against a bottom edge at 31.
    const qreal left = s.width() * 0.56, top = s.height() * 0.42, width = s.width() * 0.34;
    ribbon.moveTo(left, top);
    ribbon.lineTo(left + width, top);
    ribbon.lineTo(left + width, s.height() - 1);
    ribbon.lineTo(left + width / 2, s.height() - 6);
    ribbon.lineTo(left, s.height() - 1);
    ribbon.closeSubpath();
    p.setPen(QPen(Sun.darker(130), 1));
    p.setBrush(Sun);
    p.drawPath(ribbon);
}

// A document type's icon: a sheet with a folded corner and the program's
// mark; a parameter file's sheet carries the clock of automatic backups.
void DocumentIcon(QPainter &p, QSize s, bool parameters)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = s.width(), h = s.height();
    const QRectF sheet(w * 0.14, h * 0.03, w * 0.72, h * 0.94);
    // The fold serves as both the horizontal and the vertical offset, so the corner is a right
    // isosceles triangle; at 256 the sheet starts at x 35.84, is 184.32 wide and the fold is
    // 56.32.
    const qreal fold = w * 0.22;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    // The outline is 1/48 of the width, at least 1 pixel: about 5.3 pixels at 256.
    p.setPen(QPen(Deep, qMax<qreal>(1, w / 48), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Pale);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(Light.darker(115));
    p.drawPath(corner);
    // A plain document gets one large centred mark and returns here; the parameter file's mark is
    // smaller and moved up and left to make room for the clock.
    if (!parameters) {
        Mark(p, QRectF(w * 0.24, h * 0.3, w * 0.52, h * 0.58), Deep, Sun);
        return;
    }
    Mark(p, QRectF(w * 0.2, h * 0.2, w * 0.4, h * 0.45), Deep, Sun);
    // The clock spans 44% to 88% of the width, so it reaches a little past the sheet's right edge
    // at 86%.
    const QRectF clock(w * 0.44, h * 0.52, w * 0.44, h * 0.44);
    p.setPen(QPen(Qt::white, qMax<qreal>(1, w / 40)));
    p.setBrush(Accent);
    p.drawEllipse(clock);
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, w / 24), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(clock.center(), clock.center() - QPointF(0, clock.height() * 0.3));
    p.drawLine(clock.center(), clock.center() + QPointF(clock.width() * 0.22, 0));
}

// The pictures in the order they are written and listed in the resource collection; the names come
// from SkinNames.
std::vector<Picture> Artwork()
{
    using namespace SkinNames;
    // The draw function captures over and symbol by value, so each picture keeps working after
    // this call returns; all eight start buttons are 418 by 53 PNGs.
    const auto startButton = [](const char *name, bool over,
                                void (*symbol)(QPainter &, const QRectF &, const QColor &)) {
        return Picture{name, {418, 53}, "png", [over, symbol](QPainter &p, QSize s) {
                           StartButton(p, s, over, symbol);
                       }};
    };
    return {
        {WizardHeader, {632, 30}, "jpg",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), Qt::white, Light);
             // A 2-pixel Accent rule along the bottom edge, and a 20 by 22 mark 8 pixels from the
             // right edge in Deep at alpha 70.
             p.fillRect(0, s.height() - 2, s.width(), 2, Accent);
             Mark(p, QRectF(s.width() - 28, 3, 20, 22), QColor(Deep.red(), Deep.green(), Deep.blue(), 70),
                  Qt::white);
         }},
        {WizardMain, {632, 344}, "jpg",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), Pale, Light);
             // A faint watermark mark, Deep at alpha 14, 170 by 190, placed 20 pixels from the
             // right and 10 from the bottom.
             Mark(p, QRectF(s.width() - 190, s.height() - 200, 170, 190), QColor(Deep.red(), Deep.green(),
                  Deep.blue(), 14), QColor(255, 255, 255, 90));
         }},
        {WizardButton, {632, 46}, "jpg",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), Light, Light.darker(112));
             // A 1-pixel lighter Accent line along the top edge.
             p.fillRect(0, 0, s.width(), 1, Accent.lighter(140));
         }},
        {HelpIcon, {16, 16}, "png", [](QPainter &p, QSize s) { HelpSymbol(p, s); }},
        // White captions stand on these buttons: both faces stay dark enough
        // for 4.5 : 1, and the highlighted face deepens instead of lightening.
        {Kel3ButtonNormal, {90, 27}, "png",
         [](QPainter &p, QSize s) { RoundedButton(p, s, ButtonTeal, Deep, 5); }},
        {Kel3ButtonOver, {90, 27}, "png",
         [](QPainter &p, QSize s) { RoundedButton(p, s, Deep, Night, 5); }},
        {MethodButtonNormal, {270, 34}, "png",
         [](QPainter &p, QSize s) { RoundedButton(p, s, ButtonTeal, Deep, 6); }},
        {MethodButtonOver, {270, 34}, "png",
         [](QPainter &p, QSize s) { RoundedButton(p, s, Deep, Night, 6); }},
        {MethodButtonDisabled, {270, 34}, "png",
         [](QPainter &p, QSize s) { RoundedButton(p, s, QColor(0xb4, 0xbe, 0xc4), QColor(0x98, 0xa3, 0xa9), 6); }},
        {FolderIcon, {32, 16}, "png",
         [](QPainter &p, QSize) {
             // Two 16 by 16 folders side by side in one 32 by 16 picture: the left in Sun, the
             // right in greys.
             Folder(p, QRectF(0, 0, 16, 16), Sun, Sun.darker(115));
             Folder(p, QRectF(16, 0, 16, 16), QColor(0xc8, 0xc8, 0xc8), QColor(0xb0, 0xb0, 0xb0));
         }},
        startButton(BackupBtNormal, false, BackupSymbol),
        startButton(BackupBtOver, true, BackupSymbol),
        startButton(RestoreBtNormal, false, RestoreSymbol),
        startButton(RestoreBtOver, true, RestoreSymbol),
        startButton(AutoBackupBtNormal, false, AutoSymbol),
        startButton(AutoBackupBtOver, true, AutoSymbol),
        startButton(ViewerBtNormal, false, ViewerSymbol),
        startButton(ViewerBtOver, true, ViewerSymbol),
        {TitleBar, {640, 52}, "png",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), ButtonTeal, Deep);
             // A 1-pixel Sun rule along the bottom edge, and a translucent white mark 110 pixels
             // from the right edge.
             p.fillRect(0, s.height() - 1, s.width(), 1, Sun);
             Mark(p, QRectF(s.width() - 110, 9, 30, 34), QColor(255, 255, 255, 60), Deep);
         }},
        {MainMenuBackground, {632, 420}, "jpg",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), Qt::white, Light);
             // A glow centred on the top edge, with a radius of 60% of the width, fading from
             // Accent at alpha 40 to transparent.
             QRadialGradient glow(QPointF(s.width() / 2.0, 0), s.width() * 0.6);
             glow.setColorAt(0, QColor(Accent.red(), Accent.green(), Accent.blue(), 40));
             glow.setColorAt(1, QColor(255, 255, 255, 0));
             p.fillRect(QRect(QPoint(0, 0), s), glow);
         }},
        {MenuButtonNormal, {90, 24}, "png", [](QPainter &p, QSize) { p.setCompositionMode(QPainter::CompositionMode_Source); }},
        {MenuButtonOver, {90, 24}, "png",
         [](QPainter &p, QSize s) {
             p.setRenderHint(QPainter::Antialiasing);
             // The white caption stays on a darkened face.
             p.setPen(QPen(QColor(255, 255, 255, 120), 1));
             p.setBrush(QColor(0, 0, 0, 45));
             p.drawRoundedRect(QRectF(QPointF(0, 0), s).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
         }},
        {MinimizeNormal, {23, 23}, "png", [](QPainter &p, QSize s) { WindowGlyph(p, s, Qt::transparent, false); }},
        {MinimizeOver, {23, 23}, "png",
         [](QPainter &p, QSize s) { WindowGlyph(p, s, QColor(255, 255, 255, 60), false); }},
        {MinimizeDown, {23, 23}, "png",
         [](QPainter &p, QSize s) { WindowGlyph(p, s, QColor(0, 0, 0, 60), false); }},
        {CloseNormal, {23, 23}, "png", [](QPainter &p, QSize s) { WindowGlyph(p, s, Qt::transparent, true); }},
        {CloseOver, {23, 23}, "png", [](QPainter &p, QSize s) { WindowGlyph(p, s, QColor(0xd9, 0x3b, 0x2b), true); }},
        {CloseDown, {23, 23}, "png",
         [](QPainter &p, QSize s) { WindowGlyph(p, s, QColor(0xa8, 0x2a, 0x1e), true); }},
        {StatusDefault, {16, 16}, "png", [](QPainter &p, QSize s) { StatusGlyph(p, s, QColor(0x9a, 0xa5, 0xab), 0); }},
        {StatusActive, {16, 16}, "png", [](QPainter &p, QSize s) { StatusGlyph(p, s, Accent, 1); }},
        {StatusFinished, {16, 16}, "png",
         [](QPainter &p, QSize s) { StatusGlyph(p, s, QColor(0x3a, 0x9b, 0x4a), 2); }},
        {StatusDisabled, {16, 16}, "png", [](QPainter &p, QSize s) { StatusGlyph(p, s, QColor(0xdd, 0xe1, 0xe3), 0); }},
        {Logo, {65, 65}, "png", [](QPainter &p, QSize s) { DrawLogo(p, s); }},
        {LogoLarge, {256, 256}, "png", [](QPainter &p, QSize s) { DrawLogo(p, s); }},
        {BackupFileIcon, {256, 256}, "png", [](QPainter &p, QSize s) { DocumentIcon(p, s, false); }},
        {ParameterFileIcon, {256, 256}, "png", [](QPainter &p, QSize s) { DocumentIcon(p, s, true); }},
        {FirefoxProfiles, {32, 32}, "png", [](QPainter &p, QSize s) { BrowserProfiles(p, s); }},
        {ODRMTableHeader, {1600, 30}, "png",
         [](QPainter &p, QSize s) {
             VerticalGradient(p, QRect(QPoint(0, 0), s), Qt::white, Light.darker(106));
             // A 1-pixel Accent rule along the bottom edge.
             p.fillRect(0, s.height() - 1, s.width(), 1, Accent);
         }},
        {ODRMLine, {1600, 1}, "png", [](QPainter &p, QSize s) { p.fillRect(QRect(QPoint(0, 0), s), Accent); }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program name plus exactly two arguments; usage errors exit with 2 and write failures
    // with 1.
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: skin_generator <output folder> <resource collection file>\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    // mkpath(".") creates the folder and any missing parents, and succeeds when it already exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    // The collection is built in memory and written only after every picture has been saved, so a
    // failed picture leaves an existing collection file untouched.
    QString collection;
    QTextStream qrc(&collection);
    // Under this prefix each picture is reachable as :/skin/ followed by its name, without
    // extension, because the alias is the bare name.
    qrc << "<RCC>\n  <qresource prefix=\"/skin\">\n";
    for (const Picture &picture : Artwork()) {
        // Every image starts fully transparent, so pixels a picture does not paint stay
        // transparent; MenuButtonNormal paints nothing and comes out empty.
        QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            picture.draw(painter, picture.size);
        }
        const QString fileName = QString::fromLatin1(picture.name) + QLatin1Char('.') +
                                 QString::fromLatin1(picture.format);
        const bool jpeg = QByteArray(picture.format) == "jpg";
        // JPEG has no alpha, so the image is flattened to RGB32 and saved at quality 92; PNG keeps
        // its alpha and uses the encoder's default (-1).
        const QImage stored = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
        if (!stored.save(folder.filePath(fileName), jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
            QTextStream(stderr) << "cannot write " << folder.filePath(fileName) << '\n';
            return 1;
        }
        // The absolute path lets the collection find each picture wherever the collection file
        // itself is written.
        qrc << "    <file alias=\"" << picture.name << "\">" << folder.absoluteFilePath(fileName) << "</file>\n";
    }
    qrc << "  </qresource>\n</RCC>\n";

    QFile output(arguments.at(2));
    // Truncate makes sure a shorter collection leaves none of the old file's bytes behind; the
    // text is written as UTF-8.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(collection.toUtf8()) < 0)
        return 1;
    return 0;
}
