#pragma once

#include "app/controls/ZqFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledControlsTypes.h"

#include <memory>

class QLabel;
class TBoundLabel;

// A folder box with a bound label; a new caption keeps the label where it
// stands until the box is placed again.
class TZqLabeledFolderSelectionComboBox : public TZqFolderSelectionComboBox
{
    Q_OBJECT

public:
    explicit TZqLabeledFolderSelectionComboBox(QWidget *parent = nullptr);
    ~TZqLabeledFolderSelectionComboBox() override;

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
