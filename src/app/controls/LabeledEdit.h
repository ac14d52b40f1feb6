#pragma once

#include "app/controls/ZqLabeledControlsTypes.h"

#include <QLineEdit>

#include <memory>

class QLabel;
class TBoundLabel;

// A line edit with a bound label, placed again whenever its caption changes.
class TLabeledEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TLabeledEdit(QWidget *parent = nullptr);
    ~TLabeledEdit() override;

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
