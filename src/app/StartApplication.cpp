/*
 * Creates a TOLBackupAppManager, attaches the main form, then runs it, with event passes in
 * between. The caller receives ownership of the manager.
 */
#include "app/StartApplication.h"

#include "app/OLBackupAppManager.h"

#include <QCoreApplication>

std::unique_ptr<TBackupAppManager> StartApplication(TBackupAppMainForm &mainForm, const QStringList &arguments)
{
    auto manager = std::make_unique<TOLBackupAppManager>(arguments);
    QCoreApplication::processEvents();
    manager->SetMainForm(&mainForm);
    QCoreApplication::processEvents();
    manager->Run();
    return manager;
}
