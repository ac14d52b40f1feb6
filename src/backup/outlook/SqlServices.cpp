/*
 * Stops the SQL services behind the Business Contact Manager databases and records which ones it
 * stopped, so they can be started again. Restart empties the record, so a later call or the
 * destructor does not start them twice.
 */
#include "backup/outlook/SqlServices.h"

#include "functions/ZqRegistryFunctions.h"

namespace {

// In stop order; the last one is stopped too but does not count.
const QStringList BcmServices = {
    QStringLiteral("MSSQL$MSSMLBIZ"), QStringLiteral("MSSQL$MICROSOFTBCM"), QStringLiteral("SQLAgent$MICROSOFTBCM"),
    QStringLiteral("BcmSqlStartupSvc"), QStringLiteral("SQLWrite"), QStringLiteral("SQLBrowser"),
    QStringLiteral("MSSQLServerADHelper"),
};
// Only the first six services decide Stop's result. The seventh is still stopped when running, but
// a failure there is ignored.
constexpr int CountingServices = 6;

} // namespace

TStoppedSqlServices::~TStoppedSqlServices()
{
    Restart();
}

bool TStoppedSqlServices::Stop()
{
    bool allInOrder = true;
    for (int position = 0; position < BcmServices.size(); ++position) {
        const QString &service = BcmServices[position];
        // A service that is not running counts as in order. Only a service that this loop actually
        // stopped is recorded for Restart.
        bool inOrder = !IsServiceRunning(service, QString());
        if (!inOrder && StopServiceAndWait(service, QString())) {
            m_stopped << service;
            inOrder = true;
        }
        // A failed stop does not end the loop, so the later services are still stopped.
        if (position < CountingServices)
            allInOrder = allInOrder && inOrder;
    }
    return allInOrder;
}

void TStoppedSqlServices::Restart()
{
    for (const QString &service : std::as_const(m_stopped))
        StartServiceAndWait(service, QString());
    m_stopped.clear();
}
