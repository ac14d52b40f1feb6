#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Keeps a widget beside a control, as a sibling in the control's parent: it
// follows the control's parent, visibility, enabled state and reading
// direction, is placed again whenever the control moves or resizes, and is
// destroyed with this object (which the control holds).
class TBoundSibling final : public QObject
{
public:
    TBoundSibling(QWidget *control, QWidget *sibling, std::function<void()> place);
    ~TBoundSibling() override;
    TBoundSibling(const TBoundSibling &) = delete;
    TBoundSibling &operator=(const TBoundSibling &) = delete;

    // Places the sibling and brings it in line with the control's state.
    void Follow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FollowVisibility();

    QWidget *m_control;
    QPointer<QWidget> m_sibling; // the parent may destroy it first
    std::function<void()> m_place;
};
