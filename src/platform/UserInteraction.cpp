/*
 * Keeps the one installed UserInteraction in a function-local static, with a console
 * implementation standing in when none is installed. Interaction returns the installed service or
 * the console; SetInteraction swaps the service and hands back the old one.
 * ScopedStandardErrorEcho wraps whatever is installed in an EchoingInteraction for its lifetime
 * and unwraps it afterwards, so the wrapper and the wrapped service are owned through the same
 * slot.
 */
#include "platform/UserInteraction.h"

#include "platform/StandardOutput.h"

namespace platform {
namespace {

// Unattended default: prints what would be shown and takes the default answer,
// so nothing ever blocks without a display.
class ConsoleInteraction final : public UserInteraction
{
public:
    void ShowMessage(const QString &text) override { WriteStandardErrorLine(text); }

    int ShowMessageBox(const MessageBoxRequest &request) override
    {
        ShowMessage(request.caption + QStringLiteral(": ") + request.text);
        // 1 is the OK result, as if the user accepted the box.
        return 1;
    }

    MessageDialogAnswer ShowMessageDialog(const MessageDialogRequest &request) override
    {
        ShowMessage(request.caption + QStringLiteral(": ") + request.text);
        // An index outside the buttons, such as -1, or 3 with three buttons, gives modal result 0.
        const bool hasDefault = request.defaultButton >= 0 && request.defaultButton < request.buttons.size();
        // Nobody answered, so nothing is remembered.
        return {hasDefault ? request.buttons[request.defaultButton].modalResult : 0, false};
    }

    bool IsAttended() const override { return false; }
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
    EchoingInteraction(std::unique_ptr<UserInteraction> shown, ScopedStandardErrorEcho::TQuestionText unasked)
        : m_shown(std::move(shown)), m_unasked(std::move(unasked))
    {
    }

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
        // When a question text is set, the wrapped service is never asked. The text goes to
        // standard error, and the empty result stands for a declined question.
        if (!m_unasked)
            return Shown().SelectTargetApplication(applicationName, programFileName, additionalText);
        WriteStandardErrorLine(m_unasked(applicationName, programFileName, additionalText));
        return {};
    }

    bool IsAttended() const override { return m_shown ? m_shown->IsAttended() : Console().IsAttended(); }

private:
    UserInteraction &Shown() { return m_shown ? *m_shown : static_cast<UserInteraction &>(Console()); }

    void Echo(const QString &text) const
    {
        // Without a wrapped service the console prints the text itself, so echoing as well would
        // write it twice.
        if (m_shown)
            WriteStandardErrorLine(text);
    }

    std::unique_ptr<UserInteraction> m_shown;
    ScopedStandardErrorEcho::TQuestionText m_unasked;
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

bool UserInteraction::IsAttended() const
{
    return true;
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

ScopedStandardErrorEcho::ScopedStandardErrorEcho(TQuestionText unaskedQuestion)
{
    // Takes the current service out of the slot (null when the console is in use), wraps it and
    // installs the wrapper. m_echo serves only to recognise that wrapper later.
    auto echo = std::make_unique<EchoingInteraction>(SetInteraction(nullptr), std::move(unaskedQuestion));
    m_echo = echo.get();
    SetInteraction(std::move(echo));
}

ScopedStandardErrorEcho::~ScopedStandardErrorEcho()
{
    // If something else has been installed since, the slot is left as it is.
    if (Installed().get() != m_echo)
        return;
    std::unique_ptr<UserInteraction> echo = SetInteraction(nullptr);
    // The removed pointer is the wrapper installed by the constructor, which is why the cast
    // holds. Its wrapped service, possibly null, goes back into the slot.
    SetInteraction(static_cast<EchoingInteraction &>(*echo).TakeShown());
}

} // namespace platform
