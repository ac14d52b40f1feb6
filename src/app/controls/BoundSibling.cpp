/*
 * Makes a sibling widget follow a control: its parent, enabled state, layout direction, visibility
 * and, through the place callback, its position. An event filter on the control reacts to each
 * kind of change. Follow applies all of them at once, both when the binding is built and after the
 * control changes parent.
 */
#include "app/controls/BoundSibling.h"

#include "app/controls/EnabledItself.h"

#include <QEvent>

TBoundSibling::TBoundSibling(QWidget *control, QWidget *sibling, std::function<void()> place)
    : m_control(control)
    , m_sibling(sibling)
    , m_place(std::move(place))
{
    m_control->installEventFilter(this);
    Follow();
}

TBoundSibling::~TBoundSibling()
{
    // The sibling belongs to the control's parent but lives only as long as the control.
    delete m_sibling.data();
}

void TBoundSibling::Follow()
{
    if (!m_sibling)
        return;
    // Reparenting leaves a widget hidden, which is one reason FollowVisibility runs last.
    if (m_sibling->parentWidget() != m_control->parentWidget())
        m_sibling->setParent(m_control->parentWidget());
    m_sibling->setEnabled(IsEnabledItself(*m_control));
    m_sibling->setLayoutDirection(m_control->layoutDirection());
    m_place();
    FollowVisibility();
}

void TBoundSibling::FollowVisibility()
{
    QWidget *parent = m_control->parentWidget();
    // The sibling shows only when the control has a parent and is not hidden itself. isHidden
    // ignores hidden ancestors, so the sibling follows the control's own flag.
    const bool shown = parent && !m_control->isHidden();
    m_sibling->setVisible(shown);
}

bool TBoundSibling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && m_sibling) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            m_place();
            break;
        case QEvent::ParentChange:
            Follow();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            FollowVisibility();
            break;
        case QEvent::EnabledChange:
            m_sibling->setEnabled(IsEnabledItself(*m_control));
            break;
        case QEvent::LayoutDirectionChange:
            m_sibling->setLayoutDirection(m_control->layoutDirection());
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed, so the control still handles each of them.
    return QObject::eventFilter(watched, event);
}
