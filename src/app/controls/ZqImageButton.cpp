/*
 * Paints a button entirely by itself from per-state pictures, a glyph strip and a caption.
 * Everything is composed on an off-screen canvas and drawn in one go. DrawState and CurrentPicture
 * choose the picture, ButtonImaging places the glyph and caption, and a disabled button is blended
 * over a render of its parent. One process-wide SharedHover, created with the first button and
 * destroyed with the last, holds the poll timer and the hovered button. StartHover hands the hover
 * over and MouseLeaveHandling releases it. Releasing the left button inside a pressed button
 * closes the enclosing dialog with a non-zero ModalResult.
 */
#include "app/controls/ZqImageButton.h"

#include "app/controls/KeyboardButton.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// Milliseconds between checks that the cursor is still over the hovered button.
constexpr int HoverInterval = 100;

// The hover timer and its one owner, shared by every image button.
struct SharedHover
{
    std::unique_ptr<QTimer> timer;
    // Counts the live buttons; the timer exists only while this count is above zero.
    int instances = 0;
    // Being a QPointer, it reads as null once the button it names is deleted.
    QPointer<TZqImageButton> hovered;
};

SharedHover &Hover()
{
    // A function-local static, built on first use.
    static SharedHover hover;
    return hover;
}

} // namespace

TZqImageButton::TZqImageButton(QWidget *parent) : QAbstractButton(parent)
{
    SharedHover &hover = Hover();
    // The first button creates the timer, and later ones reuse it.
    if (hover.instances++ == 0) {
        hover.timer = std::make_unique<QTimer>();
        hover.timer->setInterval(HoverInterval);
    }
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    LoadImages();
    SetFonts();
    AdoptImageSize();
}

TZqImageButton::~TZqImageButton()
{
    SharedHover &hover = Hover();
    // A destroyed button that holds the hover releases it, so the timer stops polling for it.
    if (hover.hovered == this) {
        hover.timer->stop();
        hover.hovered = nullptr;
    }
    // The last button destroys the shared timer.
    if (--hover.instances == 0)
        hover.timer.reset();
}

TZqImageButton *TZqImageButton::HoveredButton()
{
    return Hover().hovered;
}

void TZqImageButton::SetFonts()
{
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(11);
    font.setBold(true);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, Qt::black);
    setPalette(colours);
    m_layoutHeight = 0;
}

void TZqImageButton::SetCaptionColourOver(const QColor &colour)
{
    m_captionColourOver = colour;
    update();
}

void TZqImageButton::AdoptImageSize()
{
    if (!m_imageNormal.isNull())
        resize(m_imageNormal.size());
}

QSize TZqImageButton::sizeHint() const
{
    // With no normal picture, the size hint falls back to 75 by 25.
    return m_imageNormal.isNull() ? QSize(75, 25) : m_imageNormal.size();
}

void TZqImageButton::SetImageNormal(const QImage &image)
{
    m_imageNormal = image;
    update();
}

void TZqImageButton::SetImageOver(const QImage &image)
{
    m_imageOver = image;
    update();
}

void TZqImageButton::SetImageDown(const QImage &image)
{
    m_imageDown = image;
    update();
}

void TZqImageButton::SetImageDisabled(const QImage &image)
{
    m_imageDisabled = image;
    update();
}

void TZqImageButton::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TZqImageButton::SetNumGlyphs(int count)
{
    // Clamped to between 1 and 4, so 0 becomes 1 and 6 becomes 4; the glyph image is split into
    // this many equal frames.
    m_numGlyphs = qBound(1, count, 4);
    update();
}

void TZqImageButton::SetLayout(ButtonImaging::TGlyphLayout layout)
{
    m_layout = layout;
    update();
}

void TZqImageButton::SetMargin(int margin)
{
    // A refused value leaves the margin as it was, with no repaint.
    if (margin < -1)
        return;
    m_margin = margin;
    update();
}

void TZqImageButton::SetSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void TZqImageButton::SetDefault(bool value)
{
    m_default = value;
    update();
}

void TZqImageButton::SetTabStop(bool tabStop)
{
    // StrongFocus lets Tab reach the button; ClickFocus lets only a click give it focus.
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

TZqImageButton::TDrawState TZqImageButton::DrawState() const
{
    // The order matters: disabled wins over down, and down wins over checked.
    if (!isEnabled())
        return TDrawState::Disabled;
    if (isDown())
        return TDrawState::Down;
    if (isCheckable() && isChecked())
        return TDrawState::Latched;
    return TDrawState::Up;
}

TZqImageButton::TPicture TZqImageButton::CurrentPicture() const
{
    const auto pick = [](const QImage &image, TPicture which) { return image.isNull() ? TPicture::None : which; };
    switch (DrawState()) {
    case TDrawState::Up:
        // In the up state, the hover picture is shown only while the mouse is inside and a hover
        // picture exists; otherwise the normal picture is shown.
        if (m_mouseInside && !m_imageOver.isNull())
            return TPicture::Over;
        return pick(m_imageNormal, TPicture::Normal);
    case TDrawState::Disabled:
        if (!m_imageDisabled.isNull())
            return TPicture::Disabled;
        // A disabled button without its own picture gets the normal picture blended over the
        // background.
        return pick(m_imageNormal, TPicture::NormalBlended);
    case TDrawState::Down:
    case TDrawState::Latched:
        if (!m_imageDown.isNull())
            return TPicture::Down;
        // Down and latched buttons use the down picture, else the hover picture, else none.
        return pick(m_imageOver, TPicture::Over);
    }
    return TPicture::None;
}

QSize TZqImageButton::GlyphSize() const
{
    if (m_glyph.isNull())
        return {0, 0};
    // For example, a 64-wide strip with NumGlyphs 4 gives 16-wide frames.
    return {m_glyph.width() / m_numGlyphs, m_glyph.height()};
}

QSize TZqImageButton::CaptionSize() const
{
    if (text().isEmpty())
        return {0, 0};
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()), metrics.height()};
}

ButtonImaging::GlyphCaptionPlacement TZqImageButton::CurrentPlacement() const
{
    const TDrawState state = DrawState();
    // Pressed or latched content shifts by one pixel.
    const int pressOffset = (state == TDrawState::Down || state == TDrawState::Latched) ? 1 : 0;
    return ButtonImaging::PlaceGlyphAndCaption(size(), m_layoutHeight, GlyphSize(), CaptionSize(), m_layout,
                                               m_margin, m_spacing, pressOffset);
}

// What the parent shows under the button, so pictures can be blended over it.
QImage TZqImageButton::ParentBackground() const
{
    QImage background(size(), QImage::Format_RGB32);
    // The canvas starts in the window colour, so parts the parent leaves unpainted still have a
    // colour.
    background.fill(palette().color(QPalette::Window));
    if (QWidget *parent = parentWidget()) {
        // Only the part of the button inside the parent is rendered; a button at x -5 gets area x
        // 0 and a target offset of (5, 0).
        const QRect area = geometry().intersected(parent->rect());
        if (!area.isEmpty())
            parent->render(&background, area.topLeft() - geometry().topLeft(), QRegion(area),
                           QWidget::DrawWindowBackground);
    }
    return background;
}

void TZqImageButton::paintEvent(QPaintEvent *)
{
    const bool disabled = !isEnabled();
    const ButtonImaging::GlyphCaptionPlacement placement = CurrentPlacement();

    // A disabled button blends over what lies under it, so it starts from that.
    QImage canvas = disabled ? ParentBackground() : QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A disabled canvas is the opaque parent render; otherwise it starts fully transparent.
    if (!disabled)
        canvas.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has ended before BlendOver below can
        // replace the canvas.
        QPainter painter(&canvas);
        switch (CurrentPicture()) {
        case TPicture::None:
            break;
        case TPicture::Normal:
            painter.drawImage(0, 0, m_imageNormal);
            break;
        case TPicture::Over:
            painter.drawImage(0, 0, m_imageOver);
            break;
        case TPicture::Down:
            painter.drawImage(0, 0, m_imageDown);
            break;
        case TPicture::Disabled:
            painter.drawImage(0, 0, m_imageDisabled);
            break;
        case TPicture::NormalBlended:
            painter.drawImage(0, 0, ButtonImaging::BlendOver(m_imageNormal, canvas));
            break;
        }
    }
    if (!m_glyph.isNull()) {
        // Only the strip's first frame is drawn.
        const QImage glyph = m_glyph.copy(QRect(QPoint(0, 0), GlyphSize()));
        if (disabled) {
            canvas = ButtonImaging::BlendOver(glyph, canvas, placement.glyph);
        } else {
            QPainter painter(&canvas);
            painter.drawImage(placement.glyph, glyph);
        }
    }
    const TPicture picture = CurrentPicture();
    QColor captionColour = palette().color(QPalette::ButtonText);
    // The hover caption colour applies only over the hover and down pictures.
    if ((picture == TPicture::Over || picture == TPicture::Down) && m_captionColourOver.isValid())
        captionColour = m_captionColourOver;
    if (!text().isEmpty()) {
        QPainter painter(&canvas);
        painter.setFont(font());
        QRect captionRect = placement.caption;
        if (disabled) {
            // A disabled caption is drawn grey and shifted by one pixel.
            captionRect.translate(1, 1);
            painter.setPen(QColor(128, 128, 128));
        } else {
            painter.setPen(captionColour);
        }
        // TextShowMnemonic underlines the character after & instead of showing the ampersand.
        painter.drawText(captionRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    }
    if (hasFocus()) {
        QPainter painter(&canvas);
        KeyboardButton::DrawFocusFrame(painter, rect(), captionColour);
    }
    // The finished canvas reaches the widget in one draw.
    QPainter(this).drawImage(0, 0, canvas);
}

bool TZqImageButton::hitButton(const QPoint &pos) const
{
    // The bottom edge still counts as inside.
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TZqImageButton::mousePressEvent(QMouseEvent *event)
{
    // Only enabled left-button presses set the flag; while it is set, MouseLeaveHandling does
    // nothing, so the button keeps its look while it is held.
    if (event->button() == Qt::LeftButton && isEnabled())
        m_pressedByMouse = true;
    QAbstractButton::mousePressEvent(event);
}

void TZqImageButton::mouseMoveEvent(QMouseEvent *event)
{
    // The hover starts only when the button is neither down nor held by the mouse.
    if (!isDown() && !m_pressedByMouse && hitButton(event->position().toPoint()))
        StartHover();
    QAbstractButton::mouseMoveEvent(event);
}

void TZqImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Inside is measured before the base class handles the release.
    const bool inside = hitButton(event->position().toPoint());
    m_pressedByMouse = false;
    m_mouseInside = false;
    // This runs before the base class release, which emits clicked, so the dialog's done comes
    // first.
    if (event->button() == Qt::LeftButton && inside && isDown())
        ApplyModalResult();
    QAbstractButton::mouseReleaseEvent(event);
    if (!inside)
        MouseLeaveHandling();
    // After the release, the hover flag follows the real cursor position.
    m_mouseInside = hitButton(mapFromGlobal(QCursor::pos())) && underMouse();
    update();
}

void TZqImageButton::ApplyModalResult()
{
    // 0 means the button sets no result.
    if (m_modalResult == 0)
        return;
    // Only a QDialog top-level window is closed.
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->done(m_modalResult);
}

void TZqImageButton::enterEvent(QEnterEvent *event)
{
    StartHover();
    QAbstractButton::enterEvent(event);
}

void TZqImageButton::leaveEvent(QEvent *event)
{
    MouseLeaveHandling();
    QAbstractButton::leaveEvent(event);
}

void TZqImageButton::focusInEvent(QFocusEvent *event)
{
    // Gaining focus shows the hover picture, as if the mouse were over the button.
    m_mouseInside = true;
    update();
    QAbstractButton::focusInEvent(event);
}

void TZqImageButton::focusOutEvent(QFocusEvent *event)
{
    MouseLeaveHandling();
    QAbstractButton::focusOutEvent(event);
}

void TZqImageButton::changeEvent(QEvent *event)
{
    // Disabling must drop the hover and press state here, because MouseLeaveHandling returns early
    // for disabled buttons.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_mouseInside = false;
        m_pressedByMouse = false;
        SharedHover &hover = Hover();
        if (hover.hovered == this) {
            hover.timer->stop();
            hover.hovered = nullptr;
        }
    }
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TZqImageButton::StartHover()
{
    if (!isEnabled())
        return;
    SharedHover &hover = Hover();
    if (hover.hovered != this) {
        // The previous owner loses its hover picture, so at most one button shows one.
        if (TZqImageButton *previous = hover.hovered)
            previous->MouseLeaveHandling();
        hover.timer->stop();
        // This drops the previous owner's CheckHover connection before this button's is made.
        hover.timer->disconnect();
        hover.hovered = this;
        QObject::connect(hover.timer.get(), &QTimer::timeout, this, &TZqImageButton::CheckHover);
        hover.timer->start();
    }
    if (!m_mouseInside) {
        m_mouseInside = true;
        update();
    }
}

// The platform may miss a fast move to another window; the timer notices
// that the cursor has left.
void TZqImageButton::CheckHover()
{
    // widgetAt returns the topmost widget, so a child over the button also counts as leaving.
    if (QApplication::widgetAt(QCursor::pos()) != this)
        MouseLeaveHandling();
}

void TZqImageButton::MouseLeaveHandling()
{
    // A disabled button's hover state is cleared in changeEvent instead.
    if (!isEnabled() || m_pressedByMouse)
        return;
    SharedHover &hover = Hover();
    if (hover.hovered == this) {
        hover.timer->stop();
        hover.timer->disconnect();
        hover.hovered = nullptr;
    }
    if (m_mouseInside) {
        m_mouseInside = false;
        update();
    }
}
