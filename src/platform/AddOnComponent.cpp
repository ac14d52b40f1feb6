/*
 * Holds an optionally installed loader in a function-local static and falls back to a loader whose
 * Create always returns null.
 */
#include "platform/AddOnComponent.h"

namespace platform {

namespace {

class NoAddOnComponents final : public AddOnComponentLoader
{
public:
    std::unique_ptr<AddOnInterface> Create(const QString &) override { return nullptr; }
};

std::unique_ptr<AddOnComponentLoader> &Installed()
{
    static std::unique_ptr<AddOnComponentLoader> loader;
    return loader;
}

} // namespace

AddOnComponentLoader &AddOnComponents()
{
    static NoAddOnComponents none;
    // The installed loader when one is set, else the static fallback.
    return Installed() ? *Installed() : none;
}

std::unique_ptr<AddOnComponentLoader> SetAddOnComponents(std::unique_ptr<AddOnComponentLoader> loader)
{
    // Swapping hands back the previous loader, null when none was installed; installing null
    // brings back the fallback.
    std::swap(Installed(), loader);
    return loader;
}

} // namespace platform
