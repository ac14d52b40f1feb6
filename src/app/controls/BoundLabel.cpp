/*
 * Creates a label beside a control and keeps it there. A TBoundSibling watches the control and
 * calls Place, which gets the label's corner from BoundLabelTopLeft using the position, spacing,
 * control geometry, label size and extra room on the right.
 */
#include "app/controls/BoundLabel.h"

#include "app/controls/BoundSibling.h"
#include "functions/Mnemonics.h"

TBoundLabel::TBoundLabel(QWidget *control, std::function<int()> extraRight)
    : m_control(control)
    , m_extraRight(std::move(extraRight))
    , m_label(new QLabel(control->parentWidget()))
{
    m_label->setBuddy(control);
    m_binding = std::make_unique<TBoundSibling>(control, m_label, [this] { Place(); });
}

TBoundLabel::~TBoundLabel() = default;

QString TBoundLabel::Caption() const
{
    return m_label ? m_label->text() : QString();
}

void TBoundLabel::SetCaption(const QString &caption)
{
    if (!m_label)
        return;
    m_label->setText(caption);
    m_label->adjustSize();
    // The accessible name leaves out the mnemonic markers, so the control is announced by its
    // plain caption.
    m_control->setAccessibleName(WithoutMnemonics(caption));
}

void TBoundLabel::SetPosition(TLabelPosition position)
{
    m_position = position;
    Place();
}

void TBoundLabel::SetSpacing(int spacing)
{
    m_spacing = spacing;
    Place();
}

void TBoundLabel::Place()
{
    if (m_label)
        m_label->move(BoundLabelTopLeft(m_position, m_spacing, m_control->geometry(), m_label->size(), m_extraRight()));
}
