/*
 * Gives a line edit a bound label by passing every label call through to a TBoundLabel it owns and
 * deletes with itself.
 */
#include "app/controls/LabeledEdit.h"

#include "app/controls/BoundLabel.h"

TLabeledEdit::TLabeledEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_label(std::make_unique<TBoundLabel>(this, [] { return 0; }))
{
}

TLabeledEdit::~TLabeledEdit() = default;

QLabel *TLabeledEdit::EditLabel() const
{
    return m_label->Label();
}

QString TLabeledEdit::Caption() const
{
    return m_label->Caption();
}

void TLabeledEdit::SetCaption(const QString &caption)
{
    m_label->SetCaption(caption);
    // Only this setter calls Place() itself; the position and spacing setters just pass their
    // value on.
    m_label->Place();
}

TLabelPosition TLabeledEdit::LabelPosition() const
{
    return m_label->Position();
}

void TLabeledEdit::SetLabelPosition(TLabelPosition position)
{
    m_label->SetPosition(position);
}

int TLabeledEdit::LabelSpacing() const
{
    return m_label->Spacing();
}

void TLabeledEdit::SetLabelSpacing(int spacing)
{
    m_label->SetSpacing(spacing);
}
