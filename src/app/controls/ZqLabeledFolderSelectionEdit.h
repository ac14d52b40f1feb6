#pragma once

#include "app/controls/ZqFolderSelectionEdit.h"
#include "app/controls/ZqLabeledControlsTypes.h"

#include <memory>

class QLabel;
class TBoundLabel;

// A folder edit with a bound label; a new caption keeps the label where it
// stands until the edit is placed again.
class TZqLabeledFolderSelectionEdit : public TZqFolderSelectionEdit
{
    Q_OBJECT

public:
    explicit TZqLabeledFolderSelectionEdit(QWidget *parent = nullptr);
    ~TZqLabeledFolderSelectionEdit() override;

    QLabel *EditLabel() const;
    QString Caption() const;
    void SetCaption(const QString &caption);
    TLabelPosition LabelPosition() const;
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const;
    void SetLabelSpacing(int spacing);

private:
    std::unique_ptr<TBoundLabel> m_label;
};
