#pragma once

#include <QPointer>
#include <QString>

#include <initializer_list>
#include <utility>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The form of a dialog wrapper: a child of its owner window (so it centres on
// it and goes with it) that the wrapper frees when it is done with it.
template <typename Form>
class TOwnedForm
{
public:
    template <typename... Arguments>
    explicit TOwnedForm(Arguments &&...arguments) : m_form(new Form(std::forward<Arguments>(arguments)...))
    {
    }
    ~TOwnedForm() { delete m_form.data(); }
    TOwnedForm(const TOwnedForm &) = delete;
    TOwnedForm &operator=(const TOwnedForm &) = delete;

    Form *operator->() const { return m_form.data(); }
    Form &operator*() const { return *m_form; }

private:
    QPointer<Form> m_form;
};

// The window a dialog centres on: the given owner, else the active window.
QWidget *DialogOwner(QWidget *owner);

// A rich-text label whose links open with the desktop's handler (web pages)
// or its mail program ("mailto:" links).
QLabel *MakeHtmlLabel(QWidget *parent, const char *name);

// A push button that closes the dialog with the modal result (ZqDialogs' mr*).
QPushButton *MakeModalButton(QDialog &dialog, QWidget *parent, const char *name, const QString &caption,
                             int modalResult);

// A row of buttons at the right edge of a dialog, in the given order.
QHBoxLayout *MakeButtonRow(std::initializer_list<QWidget *> buttons);

// A word-wrapped label of the width at (left, top), as high as its text needs.
void PlaceWrappedLabel(QLabel &label, int left, int top, int width);
