#pragma once

#include <QProxyStyle>

// The desktop's style with a focus mark wherever the keyboard focus is: a
// push button that is also the dialog's default looks focused in the base
// style whether it has the focus or not; a tab bar, a check box and a list
// or text box that cannot be edited show none. Each gets a dotted frame
// while it has the focus; a drop-down box shows its own mark however the
// focus came. Its highlight is dark enough that highlighted
// text (a menu's or a drop-down list's current item, a selected row, the
// filled part of a progress bar) reads at no less than 4.5 : 1.
class TProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Sets the program's style on the application (once).
void InstallProgramStyle();
