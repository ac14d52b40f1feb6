#pragma once

#include "platform/UserInteraction.h"

// The desktop's user interaction: real, modal message boxes and dialogs
// centred on the active window.
class WidgetInteraction final : public platform::UserInteraction
{
public:
    void ShowMessage(const QString &text) override;
    int ShowMessageBox(const platform::MessageBoxRequest &request) override;
    platform::MessageDialogAnswer ShowMessageDialog(const platform::MessageDialogRequest &request) override;
    QString SelectTargetApplication(const QString &applicationName, const QString &programFileName,
                                    const QString &additionalText) override;
    // Not on the offscreen platform, whose windows nobody can see.
    bool IsAttended() const override;
};
