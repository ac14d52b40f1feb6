/*
 * Builds small dialog parts: a fallback owner window, rich-text labels whose link clicks go to the
 * mail or shell helpers, buttons that end a dialog with a fixed result, a right-aligned button row
 * and a label sized to its wrapped text. Each maker returns a widget created with new, owned by
 * the parent passed in. MakeButtonRow's layout has no parent until it is installed.
 */
#include "app/dialogs/DialogParts.h"

#include "functions/Mnemonics.h"
#include "functions/ZqCommonFunctions.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QWidget *DialogOwner(QWidget *owner)
{
    // If there is no active window either, this returns null.
    return owner ? owner : QApplication::activeWindow();
}

QLabel *MakeHtmlLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
        const QString mailPrefix = QStringLiteral("mailto:");
        // The match is case-insensitive, so "MAILTO:" also counts. Only the text after the prefix
        // goes to SendMailTo.
        if (link.startsWith(mailPrefix, Qt::CaseInsensitive))
            SendMailTo(link.mid(mailPrefix.size()));
        else
            ShellOpen(link);
    });
    return label;
}

QPushButton *MakeModalButton(QDialog &dialog, QWidget *parent, const char *name, const QString &caption,
                             int modalResult)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(WithoutMnemonics(caption));
    // The dialog is the context object, so the connection is dropped when the dialog is destroyed,
    // before its captured reference could dangle.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, modalResult] { dialog.done(modalResult); });
    return button;
}

void PlaceWrappedLabel(QLabel &label, int left, int top, int width)
{
    label.setWordWrap(true);
    // heightForWidth is asked after word wrap is on, so the height counts the wrapped lines.
    label.setGeometry(left, top, width, label.heightForWidth(width));
}

QHBoxLayout *MakeButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    // The leading stretch takes the free space, pushing the buttons to the right edge.
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}
