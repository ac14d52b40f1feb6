/*
 * Gives the folder selection edit a caption label run by a TBoundLabel, and every caption,
 * position and spacing accessor forwards to that helper. The helper is given a function that
 * returns the folder button's current width, or 0 while there is none, so a label on the right
 * clears the button. SetCaption changes only the text and does not call Place.
 */
#include "app/controls/ZqLabeledFolderSelectionEdit.h"

#include "app/controls/BoundLabel.h"
#include "app/controls/FolderButton.h"

TZqLabeledFolderSelectionEdit::TZqLabeledFolderSelectionEdit(QWidget *parent)
    : TZqFolderSelectionEdit(parent)
    , m_label(std::make_unique<TBoundLabel>(this, [this] { return FolderButton() ? FolderButton()->width() : 0; }))
{
}

TZqLabeledFolderSelectionEdit::~TZqLabeledFolderSelectionEdit() = default;

QLabel *TZqLabeledFolderSelectionEdit::EditLabel() const
{
    return m_label->Label();
}

QString TZqLabeledFolderSelectionEdit::Caption() const
{
    return m_label->Caption();
}

void TZqLabeledFolderSelectionEdit::SetCaption(const QString &caption)
{
    m_label->SetCaption(caption);
}

TLabelPosition TZqLabeledFolderSelectionEdit::LabelPosition() const
{
    return m_label->Position();
}

void TZqLabeledFolderSelectionEdit::SetLabelPosition(TLabelPosition position)
{
    m_label->SetPosition(position);
}

int TZqLabeledFolderSelectionEdit::LabelSpacing() const
{
    return m_label->Spacing();
}

void TZqLabeledFolderSelectionEdit::SetLabelSpacing(int spacing)
{
    m_label->SetSpacing(spacing);
}
