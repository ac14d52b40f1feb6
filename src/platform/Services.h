#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

// Service states as the Windows service control manager reports them.
namespace service {
inline constexpr int Unknown = 0; // the manager or the service cannot be opened
inline constexpr int Stopped = 1;
inline constexpr int StartPending = 2;
inline constexpr int StopPending = 3;
inline constexpr int Running = 4;
} // namespace service

struct ServiceStatus
{
    int state = service::Unknown;
    quint32 checkpoint = 0;
};

// The service control manager. Linux has none for Windows services, so the
// installed default knows no service; tests install fakes.
class ServiceManager
{
public:
    virtual ~ServiceManager() = default;
    // Nothing when the service cannot be opened.
    virtual std::optional<ServiceStatus> Query(const QString &name, const QString &machine) = 0;
    virtual bool RequestStart(const QString &name, const QString &machine) = 0;
    virtual bool RequestStop(const QString &name, const QString &machine) = 0;
};

ServiceManager &Services();
// Installs a manager and returns the one it replaces (null for the default).
std::unique_ptr<ServiceManager> SetServices(std::unique_ptr<ServiceManager> manager);

// The service's current state; service::Unknown when it cannot be opened.
int ServiceState(const QString &name, const QString &machine = {});

struct ServicePolling
{
    std::chrono::milliseconds interval{1000};
    // A service that stays pending without progress is given up after this.
    std::chrono::milliseconds limit{std::chrono::minutes(2)};
};

// Requests the start (stop) and polls until the service runs (has stopped),
// a query fails, its checkpoint goes back or the limit is reached; True when
// the last state read is the goal.
bool StartServiceAndWait(const QString &name, const QString &machine = {}, ServicePolling polling = {});
bool StopServiceAndWait(const QString &name, const QString &machine = {}, ServicePolling polling = {});

} // namespace platform
