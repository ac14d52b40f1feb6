#pragma once

#include <QStringList>

#include <memory>

class TBackupAppManager;
class TBackupAppMainForm;

// Creates the product's application manager for the main form and runs it;
// pending window messages are processed between the steps so the freshly
// created forms paint. The caller holds the manager while the program runs.
std::unique_ptr<TBackupAppManager> StartApplication(TBackupAppMainForm &mainForm, const QStringList &arguments);
