#include "app/restore/RestoreWizardDriver.h"

#include "app/controls/ZqLabeldFolderSelectionComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Click(QAbstractButton *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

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
    Child<TZqLabeledFolderSelectionComboBox>("loadPathEdit")->SetDirectory(folder);
}

void RestoreWizardDriver::Next()
{
    Click(Wizard().NextButton());
}

void RestoreWizardDriver::NextWithPasswords(const QStringList &passwords)
{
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
        if (!edit || !ok)
            return;
        edit->setText(left.takeFirst());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    script.start();
    Next();
    EXPECT_TRUE(left.isEmpty()) << "passwords not asked for: " << left.join(u',').toStdString();
}

void RestoreWizardDriver::QuickSelect(const QString &entry)
{
    auto *quick = Child<QComboBox>("loadODRMQuickActionCB");
    ASSERT_NE(quick, nullptr);
    quick->setFocus();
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
