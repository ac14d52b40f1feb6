/*
 * Gives the folder selection combo box a caption label run by a TBoundLabel, and every caption,
 * position and spacing accessor forwards to that helper. The helper is given a function that
 * returns the folder button's current width, or 0 while there is none, so a label on the right can
 * clear the button. Unlike the plain labelled combo box, SetCaption here does not call Place
 * afterwards.
 */
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"

#include "app/controls/BoundLabel.h"
#include "app/controls/FolderButton.h"

TZqLabeledFolderSelectionComboBox::TZqLabeledFolderSelectionComboBox(QWidget *parent)
    : TZqFolderSelectionComboBox(parent)
    , m_label(std::make_unique<TBoundLabel>(this, [this] { return FolderButton() ? FolderButton()->width() : 0; }))
{
}

TZqLabeledFolderSelectionComboBox::~TZqLabeledFolderSelectionComboBox() = default;

QLabel *TZqLabeledFolderSelectionComboBox::EditLabel() const
{
    return m_label->Label();
}

QString TZqLabeledFolderSelectionComboBox::Caption() const
{
    return m_label->Caption();
}

void TZqLabeledFolderSelectionComboBox::SetCaption(const QString &caption)
{
    m_label->SetCaption(caption);
}

TLabelPosition TZqLabeledFolderSelectionComboBox::LabelPosition() const
{
    return m_label->Position();
}

void TZqLabeledFolderSelectionComboBox::SetLabelPosition(TLabelPosition position)
{
    m_label->SetPosition(position);
}

int TZqLabeledFolderSelectionComboBox::LabelSpacing() const
{
    return m_label->Spacing();
}

void TZqLabeledFolderSelectionComboBox::SetLabelSpacing(int spacing)
{
    m_label->SetSpacing(spacing);
}
