#pragma once

#include <QString>
#include <QStringList>

// The SQL Server services that hold Business Contact Manager databases open,
// stopped while a database is copied or replaced. The object restarts every
// service it stopped when it is released or destroyed, so the services run
// again however the run ends.
class TStoppedSqlServices
{
public:
    TStoppedSqlServices() = default;
    ~TStoppedSqlServices();
    TStoppedSqlServices(const TStoppedSqlServices &) = delete;
    TStoppedSqlServices &operator=(const TStoppedSqlServices &) = delete;

    // Stops each running service of the list in its order; True when every
    // service that counts was not running or stopped.
    bool Stop();
    // Starts the stopped services again in the order they were stopped.
    void Restart();

    const QStringList &StoppedServices() const { return m_stopped; }

private:
    QStringList m_stopped;
};
