#pragma once

#include "app/controls/ZqLabeledControlsTypes.h"

#include <QComboBox>

#include <memory>

class QLabel;
class TBoundLabel;

// A combo box with a bound label, placed again whenever its caption changes.
class TZqLabeledComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TZqLabeledComboBox(QWidget *parent = nullptr);
    ~TZqLabeledComboBox() override;

    QLabel *CaptionLabel() const;
    QString Caption() const;
    void SetCaption(const QString &caption);
    TLabelPosition LabelPosition() const;
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const;
    void SetLabelSpacing(int spacing);

private:
    std::unique_ptr<TBoundLabel> m_label;
};
