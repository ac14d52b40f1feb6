/*
 * Keeps one process-wide installed automation in a function-local static. While none is installed,
 * callers get a default whose Connect always returns null.
 */
#include "platform/OutlookAutomation.h"

namespace platform {

namespace {

class NoOutlookAutomation final : public OutlookAutomation
{
public:
    std::unique_ptr<OutlookSession> Connect() override { return nullptr; }
};

std::unique_ptr<OutlookAutomation> &Installed()
{
    static std::unique_ptr<OutlookAutomation> automation;
    return automation;
}

} // namespace

OutlookAutomation &Outlook()
{
    static NoOutlookAutomation none;
    return Installed() ? *Installed() : none;
}

std::unique_ptr<OutlookAutomation> SetOutlookAutomation(std::unique_ptr<OutlookAutomation> automation)
{
    // The swap hands the previous automation back to the caller, who then owns it; installing null
    // restores the default.
    std::swap(Installed(), automation);
    return automation;
}

} // namespace platform
