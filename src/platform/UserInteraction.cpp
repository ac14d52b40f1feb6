#include "platform/UserInteraction.h"

#include <cstdio>

namespace platform {
namespace {

// Unattended default: prints what would be shown and takes the default answer,
// so nothing ever blocks without a display.
class ConsoleInteraction final : public UserInteraction
{
public:
    void ShowMessage(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    int ShowMessageBox(const MessageBoxRequest &request) override
    {
        ShowMessage(request.caption + QStringLiteral(": ") + request.text);
        return 1;
    }

    MessageDialogAnswer ShowMessageDialog(const MessageDialogRequest &request) override
    {
        ShowMessage(request.caption + QStringLiteral(": ") + request.text);
        const bool hasDefault = request.defaultButton >= 0 && request.defaultButton < request.buttons.size();
        // Nobody answered, so nothing is remembered.
        return {hasDefault ? request.buttons[request.defaultButton].modalResult : 0, false};
    }
};

std::unique_ptr<UserInteraction> &Installed()
{
    static std::unique_ptr<UserInteraction> service;
    return service;
}

} // namespace

QString UserInteraction::SelectTargetApplication(const QString &, const QString &, const QString &)
{
    return {};
}

UserInteraction &Interaction()
{
    static ConsoleInteraction console;
    if (auto &service = Installed())
        return *service;
    return console;
}

std::unique_ptr<UserInteraction> SetInteraction(std::unique_ptr<UserInteraction> service)
{
    std::unique_ptr<UserInteraction> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

} // namespace platform
