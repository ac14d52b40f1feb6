/*
 * Keeps one replaceable service manager and builds start-and-wait and stop-and-wait on it.
 * Services returns the installed manager or, when none is installed, a built-in one whose queries
 * fail and whose requests are refused. SetServices swaps in a manager and returns the old one.
 * RequestAndWait sends one request, then sleeps and queries until the goal state, a failed query,
 * a falling checkpoint or the limit.
 */
#include "platform/Services.h"

#include <QThread>

namespace platform {

namespace {

class NoServices final : public ServiceManager
{
public:
    std::optional<ServiceStatus> Query(const QString &, const QString &) override { return std::nullopt; }
    bool RequestStart(const QString &, const QString &) override { return false; }
    bool RequestStop(const QString &, const QString &) override { return false; }
};

std::unique_ptr<ServiceManager> &Installed()
{
    static std::unique_ptr<ServiceManager> manager;
    return manager;
}

bool RequestAndWait(bool start, const QString &name, const QString &machine, ServicePolling polling)
{
    ServiceManager &manager = Services();
    const int goal = start ? service::Running : service::Stopped;
    // A refused request returns false at once, without polling.
    if (!(start ? manager.RequestStart(name, machine) : manager.RequestStop(name, machine)))
        return false;
    std::optional<ServiceStatus> status = manager.Query(name, machine);
    auto waited = std::chrono::milliseconds(0);
    // With an interval of 1000 ms and a limit of 120000 ms, the loop sleeps at most 120 times.
    while (status && status->state != goal && waited < polling.limit) {
        const quint32 checkpoint = status->checkpoint;
        QThread::msleep(polling.interval.count());
        waited += polling.interval;
        const std::optional<ServiceStatus> next = manager.Query(name, machine);
        if (!next)
            break;
        status = next;
        // A lower checkpoint ends the wait, and the state just read still decides the result.
        if (status->checkpoint < checkpoint)
            break;
    }
    return status && status->state == goal;
}

} // namespace

ServiceManager &Services()
{
    static NoServices none;
    return Installed() ? *Installed() : none;
}

std::unique_ptr<ServiceManager> SetServices(std::unique_ptr<ServiceManager> manager)
{
    std::swap(Installed(), manager);
    return manager;
}

int ServiceState(const QString &name, const QString &machine)
{
    const std::optional<ServiceStatus> status = Services().Query(name, machine);
    return status ? status->state : service::Unknown;
}

bool StartServiceAndWait(const QString &name, const QString &machine, ServicePolling polling)
{
    return RequestAndWait(true, name, machine, polling);
}

bool StopServiceAndWait(const QString &name, const QString &machine, ServicePolling polling)
{
    return RequestAndWait(false, name, machine, polling);
}

} // namespace platform
