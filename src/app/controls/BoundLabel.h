#pragma once

#include "app/controls/ZqLabeledControlsTypes.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

class TBoundSibling;

// The label bound to a labelled control: a sibling in the control's parent
// that names the control (its buddy and its accessible name) and stands
// LabelSpacing pixels beside it at LabelPosition.
class TBoundLabel
{
public:
    // extraRight gives the room right of the control that a label on the right skips.
    TBoundLabel(QWidget *control, std::function<int()> extraRight);
    ~TBoundLabel();
    TBoundLabel(const TBoundLabel &) = delete;
    TBoundLabel &operator=(const TBoundLabel &) = delete;

    QLabel *Label() const { return m_label; }
    QString Caption() const;
    // The label takes its new size where it stands; Place moves it.
    void SetCaption(const QString &caption);
    TLabelPosition Position() const { return m_position; }
    void SetPosition(TLabelPosition position);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    void Place();

private:
    QWidget *m_control;
    std::function<int()> m_extraRight;
    TLabelPosition m_position = TLabelPosition::lpAbove;
    int m_spacing = 3;
    QPointer<QLabel> m_label; // destroyed with m_binding
    std::unique_ptr<TBoundSibling> m_binding;
};
