/*
 * Carries out the steps RestoreWizardDriver declares by acting on the main form and its wizard as
 * a user would. Buttons are clicked only when present and enabled. The modal dialogs that Next
 * opens are answered by a timer or a ModalScript that runs while the click is still inside the
 * dialog's own event loop. Each step returns once its click has been handled, so a test can read
 * the page or the recorded messages right after it.
 */
#include "app/restore/RestoreWizardDriver.h"

#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "fixtures/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An ASSERT in a void helper ends only the helper. A missing or disabled button is reported, named
// by its object name, and not clicked, while the calling test goes on.
void Click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Empty when the wizard has no active page.
QString RestoreWizardDriver::PageName() const
{
    const TZqWizardPage *page = Wizard().ActivePage();
    return page ? page->objectName() : QString();
}

void RestoreWizardDriver::Start()
{
    m_form.show();
    Click(m_form.StartRestoreBt);
}

void RestoreWizardDriver::ChooseFolder(const QString &folder)
{
    // Sets the folder directly on the control, without going through the folder dialog.
    Child<TZqLabeledFolderSelectionComboBox>("loadPathEdit")->SetDirectory(folder);
}

void RestoreWizardDriver::Next()
{
    Click(Wizard().NextButton());
}

void RestoreWizardDriver::NextWithPasswords(const QStringList &passwords)
{
    // Each tick of the 20 ms timer takes the next password while a modal dialog waits. With
    // {"wrong", password}, the first tick types "wrong" and presses OK; the dialog comes back, and
    // a later tick types the password. Once the list is empty, a dialog still shown is rejected,
    // so an empty list turns any password question down.
    QStringList left = passwords;
    QTimer script;
    script.setInterval(20);
    QObject::connect(&script, &QTimer::timeout, [&left] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (left.isEmpty()) {
            dialog->reject();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("passEdit"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okBt"));
        // A modal dialog without these two controls is left alone; this timer answers only
        // password dialogs.
        if (!edit || !ok)
            return;
        edit->setText(left.takeFirst());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The timer must run before Next, because the click returns only after the modal dialog has
    // closed. Both the timer and the list its lambda captures by reference live on this stack
    // frame.
    script.start();
    Next();
    EXPECT_TRUE(left.isEmpty()) << "passwords not asked for: " << left.join(u',').toStdString();
}

QStringList RestoreWizardDriver::NextAssigningFirefox(const QList<int> &choices)
{
    QStringList listed;
    fixtures::ModalScript user({[&](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), "ChooseFirefoxProfilesDlgForm");
        // Walks the rows by label name (ProfileLb0, ProfileLb1 and so on) until a label is
        // missing. Every row's label is listed, but only rows with an entry in choices are
        // changed.
        for (int row = 0;; ++row) {
            const QByteArray label = "ProfileLb" + QByteArray::number(row);
            const auto *name = fixtures::Child<QLabel>(dialog, label.constData());
            if (!name)
                break;
            listed << name->text();
            if (row >= choices.size())
                continue;
            const QByteArray box = "ProfileCB" + QByteArray::number(row);
            auto *profiles = fixtures::Child<QComboBox>(dialog, box.constData());
            profiles->setFocus();
            // Steps with Down or Up until the box reaches the wanted index. For example, choices
            // {1, 0} moves row 0 to item 1 and row 1 to item 0.
            while (profiles->currentIndex() < choices[row])
                QTest::keyClick(profiles, Qt::Key_Down);
            while (profiles->currentIndex() > choices[row])
                QTest::keyClick(profiles, Qt::Key_Up);
        }
        QTest::mouseClick(fixtures::Child<QPushButton>(dialog, "okBt"), Qt::LeftButton);
    }});
    Next();
    EXPECT_TRUE(user.Finished()) << "no Firefox profile dialog";
    EXPECT_EQ(user.unplanned, 0);
    return listed;
}

void RestoreWizardDriver::QuickSelect(const QString &entry)
{
    auto *quick = Child<QComboBox>("loadODRMQuickActionCB");
    ASSERT_NE(quick, nullptr);
    quick->setFocus();
    // Typing the text makes the combo box jump to the item that starts with it.
    QTest::keyClicks(quick, entry);
}

void RestoreWizardDriver::Finish()
{
    Click(Wizard().FinishButton());
}

void RestoreWizardDriver::Cancel()
{
    Click(Wizard().CancelButton());
}
