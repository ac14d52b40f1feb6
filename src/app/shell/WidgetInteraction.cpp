/*
 * Turns the platform's interaction requests into modal Qt dialogs parented to the active window.
 * Plain messages and message boxes become a QMessageBox with OK or OK and Cancel. Richer requests
 * become a TZqMessageForm, and the folder question becomes a TTargetAppSelectionDlg.
 */
#include "app/shell/WidgetInteraction.h"

#include "app/shell/TargetAppSelectionDlg.h"
#include "app/shell/ZqMessageForm.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIconOf(platform::DialogIcon icon)
{
    switch (icon) {
    case platform::DialogIcon::Warning:
        return QMessageBox::Warning;
    case platform::DialogIcon::Error:
        return QMessageBox::Critical;
    case platform::DialogIcon::Information:
        return QMessageBox::Information;
    case platform::DialogIcon::Question:
        return QMessageBox::Question;
    case platform::DialogIcon::None:
        break;
    }
    // DialogIcon::None, and any value not listed, shows no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void WidgetInteraction::ShowMessage(const QString &text)
{
    // A plain message has the application's display name as its caption, no icon and no Cancel
    // button.
    ShowMessageBox({0, QApplication::applicationDisplayName(), text, platform::DialogIcon::None, false});
}

int WidgetInteraction::ShowMessageBox(const platform::MessageBoxRequest &request)
{
    QMessageBox box(BoxIconOf(request.icon), request.caption, request.text,
                    request.withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(QMessageBox::Ok);
    // Any result other than OK maps to mrCancel, so the caller sees only these two values.
    return box.exec() == QMessageBox::Ok ? mrOk : mrCancel;
}

platform::MessageDialogAnswer WidgetInteraction::ShowMessageDialog(const platform::MessageDialogRequest &request)
{
    TZqMessageForm form(request, QApplication::activeWindow());
    const int result = form.exec();
    // exec returns the clicked button's modal result, or the cancel result through reject,
    // together with the check box state.
    return {result, form.IsDontShowAgainChecked()};
}

QString WidgetInteraction::SelectTargetApplication(const QString &applicationName, const QString &programFileName,
                                                   const QString &additionalText)
{
    // A dialog without an owner, created for this one question and gone when it returns.
    return TTargetAppSelectionDlg().Execute(applicationName, programFileName, additionalText);
}

bool WidgetInteraction::IsAttended() const
{
    // The same platform test as the unattended time limit: a screen nobody sees means nobody
    // answers.
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}
