/*
 * Shows a small borderless, always-on-top busy window with a painted turning wheel, and disables
 * the program's other top-level windows while it is up. TWaitScreenDlg owns the form:
 * ShowWithTexts sizes the form to its headline, centres it on the owner or on the screen, starts
 * the wheel and, on the first show only, records the active window and creates a TDisabledWindows.
 * Hide destroys that object first, which enables the windows again and gives focus back, then
 * stops and hides the form and hands activation back. Both calls pump pending events so the change
 * is painted before the caller continues. TWaitScreenScope ties one show and its hide to a C++
 * scope.
 */
#include "app/viewer/WaitScreenDlg.h"

#include "functions/ZqGlobalStringIDs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <numbers>

namespace {

// Text IDs looked up through GlobalString for the default headline and information.
constexpr int PleaseWaitText = 2015;
constexpr int DataIsBeingReadText = 2016;
constexpr int FrameInterval = 100; // milliseconds per frame

} // namespace

TWaitAnimation::TWaitAnimation(QWidget *parent) : QWidget(parent)
{
    setFixedSize(30, 30);
    m_timer.setInterval(FrameInterval);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        // The frame counts 0 to 7 and then wraps to 0, so one turn of the wheel takes eight ticks,
        // 800 ms.
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void TWaitAnimation::Start()
{
    // Each show begins at dot 0, and update paints that frame at once instead of after the first
    // 100 ms tick.
    m_frame = 0;
    m_timer.start();
    update();
}

void TWaitAnimation::Stop()
{
    m_timer.stop();
}

void TWaitAnimation::paintEvent(QPaintEvent *)
{
    // Eight dots on a circle; the one of the current frame is darkest and
    // the ones behind it fade, so the wheel seems to turn.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Leaves a 4 px margin: on the 30 px widget the radius is 15 - 4 = 11, and a dot of radius 3.2
    // still ends inside the widget.
    const double radius = width() / 2.0 - 4.0;
    for (int dot = 0; dot < FrameCount; ++dot) {
        // Age is how many frames ago this dot was the current one, e.g. frame 2 and dot 5 give (2
        // - 5 + 8) % 8 = 5. Adding FrameCount keeps the left operand non-negative, because % of a
        // negative number is negative in C++.
        const int age = (m_frame - dot + FrameCount) % FrameCount;
        QColor colour(0x1f, 0x5f, 0x9f);
        // Opacity runs from 1.0 at age 0 down to 1 - 7/9 ≈ 0.22 at age 7, so no dot ever vanishes.
        colour.setAlphaF(1.0 - age / double(FrameCount + 1));
        painter.setBrush(colour);
        // Subtracting π/2 puts dot 0 at the top. With screen y pointing down, a larger angle moves
        // clockwise.
        const double angle = 2.0 * std::numbers::pi * dot / FrameCount - std::numbers::pi / 2.0;
        painter.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), 3.2, 3.2);
    }
}

// A window of its own rather than a child of its owner: disabling the
// owner's window would disable a child window with it.
TWaitScreenForm::TWaitScreenForm() : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitScreenForm"));
    setFixedSize(MinimumWidth, FormHeight);
    setModal(false);
    // It takes no input: the window the user works in stays the active one.
    setAttribute(Qt::WA_ShowWithoutActivating);

    BackgroundPanel = new QWidget(this);
    BackgroundPanel->setObjectName(QStringLiteral("BackgroundPanel"));
    // Covers the whole form; ShowWithTexts sets this again whenever it widens the form.
    BackgroundPanel->setGeometry(rect());
    BackgroundPanel->setAutoFillBackground(true);
    QPalette white = BackgroundPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    BackgroundPanel->setPalette(white);

    HeadlineLb = new QLabel(BackgroundPanel);
    HeadlineLb->setObjectName(QStringLiteral("HeadlineLb"));
    QFont bold = HeadlineLb->font();
    bold.setBold(true);
    HeadlineLb->setFont(bold);
    HeadlineLb->move(15, 8);

    InfoLb = new QLabel(BackgroundPanel);
    InfoLb->setObjectName(QStringLiteral("InfoLb"));
    InfoLb->setWordWrap(true);
    InfoLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts right of the 30 px wheel at x 16; its width of 176 is MinimumWidth - 66, the same
    // formula that ShowWithTexts uses.
    InfoLb->setGeometry(52, 31, 176, 30);

    Animation = new TWaitAnimation(BackgroundPanel);
    Animation->setObjectName(QStringLiteral("Animation"));
    Animation->move(16, 31);
}

TDisabledWindows::TDisabledWindows(const QWidget *except)
{
    // Windows that are hidden or already disabled are skipped, so the destructor only enables what
    // this object disabled; a window that something else disabled stays disabled.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == except || !window->isVisible() || !window->isEnabled())
            continue;
        // The focused control is recorded before disabling, because a disabled window loses its
        // focus.
        m_disabled.push_back({window, window->focusWidget()});
        window->setEnabled(false);
    }
}

TDisabledWindows::~TDisabledWindows()
{
    for (const TDisabledWindow &disabled : m_disabled) {
        // A QPointer becomes null when its window was deleted during the work.
        if (!disabled.Window)
            continue;
        disabled.Window->setEnabled(true);
        // The work may have hidden or disabled the control meanwhile.
        if (disabled.Focus && !disabled.Window->focusWidget() && disabled.Focus->isVisible() &&
            disabled.Focus->isEnabled())
            disabled.Focus->setFocus(Qt::OtherFocusReason);
    }
}

// The form has no parent; the unique_ptr alone owns it.
TWaitScreenDlg::TWaitScreenDlg(QWidget *owner) : m_owner(owner), m_form(std::make_unique<TWaitScreenForm>()) {}

TWaitScreenDlg::~TWaitScreenDlg()
{
    // Hiding here enables the other windows again even when the caller never called Hide.
    Hide();
}

void TWaitScreenDlg::ShowDefault()
{
    ShowWithTexts(GlobalString(PleaseWaitText), GlobalString(DataIsBeingReadText));
}

void TWaitScreenDlg::ShowWithTexts(const QString &headline, const QString &information)
{
    TWaitScreenForm &form = *m_form;
    form.HeadlineLb->setText(headline);
    form.HeadlineLb->adjustSize();
    // Allows a 15 px margin on each side of the headline: a 260 px headline gives a 290 px form,
    // while any headline of 212 px or less keeps 242.
    const int width = std::max(TWaitScreenForm::MinimumWidth, form.HeadlineLb->width() + 30);
    form.setFixedSize(width, TWaitScreenForm::FormHeight);
    form.BackgroundPanel->setGeometry(form.rect());
    form.InfoLb->setGeometry(52, 31, width - 66, 30);
    form.InfoLb->setText(information);

    // The owner's centre in global coordinates; with no owner, the centre of the available area of
    // the form's screen; with neither, the origin.
    const QPoint centre = m_owner ? m_owner->mapToGlobal(m_owner->rect().center())
                         : form.screen() ? form.screen()->availableGeometry().center()
                                         : QPoint();
    // Subtracting the form's own centre puts the middle of the form on that point.
    form.move(centre - form.rect().center());

    form.Animation->Start();
    // A second show while the form is up only updates the texts and position; the disabled set and
    // the recorded active window from the first show are kept.
    if (!m_disabledWindows) {
        m_activeBefore = QApplication::activeWindow();
        // The form is excepted so it stays enabled and keeps painting.
        m_disabledWindows = std::make_unique<TDisabledWindows>(&form);
    }
    form.show();
    form.raise();
    // Lets the show and the first paint happen before the caller starts work that blocks.
    QCoreApplication::processEvents();
}

void TWaitScreenDlg::Hide()
{
    if (!m_form)
        return;
    // Runs first, so the recorded window is enabled again before activateWindow is called on it.
    m_disabledWindows.reset();
    m_form->Animation->Stop();
    m_form->hide();
    // Where no window manager hands the activation back (or the wait screen
    // took it after all), the keyboard would reach no window at all.
    const QWidget *active = QApplication::activeWindow();
    if (m_activeBefore && m_activeBefore->isVisible() && (!active || active == m_form.get()))
        m_activeBefore->activateWindow();
    // Cleared so the next show records the active window anew.
    m_activeBefore.clear();
    QCoreApplication::processEvents();
}

TWaitScreenScope::TWaitScreenScope(QWidget *owner, bool show)
{
    // With show false no dialog exists, and the destructor has nothing to hide.
    if (!show)
        return;
    m_dialog = std::make_unique<TWaitScreenDlg>(owner);
    m_dialog->ShowDefault();
}

// Destroying m_dialog runs its destructor, which calls Hide.
TWaitScreenScope::~TWaitScreenScope() = default;
