/*
 * Gives a plain QComboBox a caption label run by a TBoundLabel, with each caption, position and
 * spacing accessor forwarding to it. The helper's width function always returns 0, because nothing
 * stands to the right of this control.
 */
#include "app/controls/ZqLabeledComboBox.h"

#include "app/controls/BoundLabel.h"

TZqLabeledComboBox::TZqLabeledComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_label(std::make_unique<TBoundLabel>(this, [] { return 0; }))
{
}

TZqLabeledComboBox::~TZqLabeledComboBox() = default;

QLabel *TZqLabeledComboBox::CaptionLabel() const
{
    return m_label->Label();
}

QString TZqLabeledComboBox::Caption() const
{
    return m_label->Caption();
}

void TZqLabeledComboBox::SetCaption(const QString &caption)
{
    m_label->SetCaption(caption);
    // The label is placed again at once, so it follows the size of the new caption.
    m_label->Place();
}

TLabelPosition TZqLabeledComboBox::LabelPosition() const
{
    return m_label->Position();
}

void TZqLabeledComboBox::SetLabelPosition(TLabelPosition position)
{
    m_label->SetPosition(position);
}

int TZqLabeledComboBox::LabelSpacing() const
{
    return m_label->Spacing();
}

void TZqLabeledComboBox::SetLabelSpacing(int spacing)
{
    m_label->SetSpacing(spacing);
}
