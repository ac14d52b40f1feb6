#pragma once

#include <QString>

#include <memory>

namespace platform {

// Every message the engine shows the user goes through this service, so the
// GUI can show real dialogs while tests and unattended runs script answers.
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // A simple message box with an OK button.
    virtual void ShowMessage(const QString &text) = 0;
};

// The installed service; without one, messages go to standard error.
UserInteraction &Interaction();

// Installs a service and returns the one it replaces (null for the default).
std::unique_ptr<UserInteraction> SetInteraction(std::unique_ptr<UserInteraction> service);

// Installs a service for the lifetime of this object, then restores the previous one.
class ScopedInteraction
{
public:
    explicit ScopedInteraction(std::unique_ptr<UserInteraction> service)
        : m_previous(SetInteraction(std::move(service)))
    {
    }
    ~ScopedInteraction() { SetInteraction(std::move(m_previous)); }
    ScopedInteraction(const ScopedInteraction &) = delete;
    ScopedInteraction &operator=(const ScopedInteraction &) = delete;

private:
    std::unique_ptr<UserInteraction> m_previous;
};

} // namespace platform
