/*
 * Checks how a service's state is read and how starting or stopping a service waits for it. A test
 * installs a scripted service manager through SetServices for its own scope and then restores the
 * previous one. This lets the polling in StartServiceAndWait see a fixed sequence of states, and
 * lets the test count how often it asked.
 */
#include "platform/Services.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace std::chrono_literals;
using platform::ServiceStatus;

// A service that reports the scripted states one query after the other and
// then stays in the last one.
class ScriptedServices final : public platform::ServiceManager
{
public:
    explicit ScriptedServices(std::deque<ServiceStatus> script) : m_script(std::move(script)) {}

    // Returns the front state but drops it only while more remain, so the last state repeats; with
    // the script {StartPending, 3} every query answers StartPending 3.
    std::optional<ServiceStatus> Query(const QString &, const QString &) override
    {
        ++queries;
        const ServiceStatus status = m_script.front();
        if (m_script.size() > 1)
            m_script.pop_front();
        return status;
    }
    bool RequestStart(const QString &, const QString &) override { return true; }
    bool RequestStop(const QString &, const QString &) override { return true; }

    int queries = 0;

private:
    std::deque<ServiceStatus> m_script;
};

// Installs a manager for this object's lifetime; SetServices hands back the one it replaced, and
// the destructor puts that one back.
class ScopedServices
{
public:
    explicit ScopedServices(std::unique_ptr<platform::ServiceManager> manager)
        : m_previous(platform::SetServices(std::move(manager))) {}
    ~ScopedServices() { platform::SetServices(std::move(m_previous)); }

private:
    std::unique_ptr<platform::ServiceManager> m_previous;
};

// Short polling values keep the pending-for-ever case well under the two-second bound checked
// below.
const platform::ServicePolling kFast{1ms, 200ms};

TEST(Services, NoneRunUnderLinux)
{
    EXPECT_EQ(platform::ServiceState("MSSQL$MSSMLBIZ"), platform::service::Unknown);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(platform::StartServiceAndWait("MSSQL$MSSMLBIZ"));
    EXPECT_FALSE(platform::StopServiceAndWait("MSSQL$MSSMLBIZ", "machine"));
    EXPECT_LT(timer.elapsed(), 500) << "nothing to wait for";
}

TEST(Services, PollingEndsAtTheGoalAtABackwardCheckpointOrAtTheLimit)
{
    using platform::service::Running;
    using platform::service::StartPending;
    struct Case { const char *what; std::deque<ServiceStatus> script; bool started; };
    const Case cases[] = {
        {"progress to running", {{StartPending, 1}, {StartPending, 2}, {Running, 0}}, true},
        {"checkpoint goes back", {{StartPending, 5}, {StartPending, 4}, {Running, 0}}, false},
        {"pending for ever", {{StartPending, 3}}, false},
    };
    for (const Case &c : cases) {
        auto services = std::make_unique<ScriptedServices>(c.script);
        // The reference is taken before ownership moves into the scope, so the query count can
        // still be read; the scope restores the previous manager at the end of each iteration.
        ScriptedServices &script = *services;
        ScopedServices scope(std::move(services));
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(platform::StartServiceAndWait("svc", {}, kFast), c.started) << c.what;
        EXPECT_LT(timer.elapsed(), 2000) << c.what;
        EXPECT_GE(script.queries, 2) << c.what;
    }
}

} // namespace
