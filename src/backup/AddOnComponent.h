#pragma once

#include "platform/AddOnComponent.h"
#include "platform/Exception.h"

#include <QString>

#include <memory>

// The class identifier under which the open-file add-on registers its component.
inline const QString AddOnClassID = QStringLiteral("{9BF1CD6F-52D9-48C2-ACC0-8884CE878162}");

// A failed call of the add-on's component.
class EOleException : public Exception
{
public:
    using Exception::Exception;
};

// One instance of the add-on's component. Every call tests its HRESULT and
// raises EOleException on failure.
class TAddOnComponent
{
public:
    // Raises EOleException when no instance of the server file can be created.
    explicit TAddOnComponent(const QString &serverFile);

    int GetState();
    void Start();
    void Stop();
    // Registers the program with the add-on; never raises: a failure clears
    // the success flag that RegisterApplicationOk returns.
    void RegisterApplication(const QString &executablePath);
    bool RegisterApplicationOk(const QString &executablePath);
    int GetVersion();

private:
    std::unique_ptr<platform::AddOnInterface> m_interface;
    bool m_registered = false;
};
