#pragma once

#include <QString>

#include <memory>

namespace platform {

// A connection to Outlook's application object with its "MAPI" namespace,
// reduced to the calls the program makes. Destroying it disconnects.
class OutlookSession
{
public:
    virtual ~OutlookSession() = default;
    // The namespace's top-level folders, each the root of one store.
    virtual int FolderCount() = 0;
    // The hex text of the store identifier of folder 1..FolderCount(); empty
    // when it cannot be read.
    virtual QString FolderStoreID(int position) = 0;
    // Adds the data file as a store of the namespace; False when Outlook refused.
    virtual bool AddStore(const QString &path) = 0;
    // Removes the store of folder 1..FolderCount() from the profile; its file stays.
    virtual bool RemoveStore(int position) = 0;
    // Opens an explorer on the last top-level folder and executes the control
    // of its command bars with that type and identifier; False when it cannot.
    virtual bool ExecuteCommandBarControl(int type, int id) = 0;
};

// Creates Outlook's application object. A Linux process has no COM to reach
// Outlook, so the installed default creates none; tests install fakes.
class OutlookAutomation
{
public:
    virtual ~OutlookAutomation() = default;
    // Null when the application object cannot be created.
    virtual std::unique_ptr<OutlookSession> Connect() = 0;
};

OutlookAutomation &Outlook();
// Installs an automation and returns the one it replaces (null for the default).
std::unique_ptr<OutlookAutomation> SetOutlookAutomation(std::unique_ptr<OutlookAutomation> automation);

} // namespace platform
