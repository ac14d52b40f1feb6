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

ConsoleInteraction &Console()
{
    static ConsoleInteraction console;
    return console;
}

// Writes what the service it wraps shows to standard error first, one line
// each; without a service the console writes it already.
class EchoingInteraction final : public UserInteraction
{
public:
    explicit EchoingInteraction(std::unique_ptr<UserInteraction> shown) : m_shown(std::move(shown)) {}

    std::unique_ptr<UserInteraction> TakeShown() { return std::move(m_shown); }

    void ShowMessage(const QString &text) override
    {
        Echo(text);
        Shown().ShowMessage(text);
    }

    int ShowMessageBox(const MessageBoxRequest &request) override
    {
        Echo(request.caption + QStringLiteral(": ") + request.text);
        return Shown().ShowMessageBox(request);
    }

    MessageDialogAnswer ShowMessageDialog(const MessageDialogRequest &request) override
    {
        Echo(request.caption + QStringLiteral(": ") + request.text);
        return Shown().ShowMessageDialog(request);
    }

    QString SelectTargetApplication(const QString &applicationName, const QString &programFileName,
                                    const QString &additionalText) override
    {
        return Shown().SelectTargetApplication(applicationName, programFileName, additionalText);
    }

private:
    UserInteraction &Shown() { return m_shown ? *m_shown : static_cast<UserInteraction &>(Console()); }

    void Echo(const QString &text) const
    {
        // Line breaks and the blank lines between paragraphs become single blanks.
        if (m_shown)
            std::fprintf(stderr, "%s\n", qPrintable(text.simplified()));
    }

    std::unique_ptr<UserInteraction> m_shown;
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
    if (auto &service = Installed())
        return *service;
    return Console();
}

std::unique_ptr<UserInteraction> SetInteraction(std::unique_ptr<UserInteraction> service)
{
    std::unique_ptr<UserInteraction> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

ScopedStandardErrorEcho::ScopedStandardErrorEcho()
{
    auto echo = std::make_unique<EchoingInteraction>(SetInteraction(nullptr));
    m_echo = echo.get();
    SetInteraction(std::move(echo));
}

ScopedStandardErrorEcho::~ScopedStandardErrorEcho()
{
    if (Installed().get() != m_echo)
        return;
    std::unique_ptr<UserInteraction> echo = SetInteraction(nullptr);
    SetInteraction(static_cast<EchoingInteraction &>(*echo).TakeShown());
}

} // namespace platform
