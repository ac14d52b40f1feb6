#include "platform/UserInteraction.h"

#include <cstdio>

namespace platform {
namespace {

class ConsoleInteraction final : public UserInteraction
{
public:
    void ShowMessage(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

std::unique_ptr<UserInteraction> &Installed()
{
    static std::unique_ptr<UserInteraction> service;
    return service;
}

} // namespace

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
