#pragma once

#include <QString>

#include <memory>

namespace platform {

// COM results as the add-on's component returns them.
using HResult = qint32;
inline constexpr HResult S_Ok = 0;
inline constexpr HResult E_Fail = HResult(0x80004005u);
inline bool Failed(HResult result) { return result < 0; }

// The default interface of the open-file add-on's in-process COM component,
// reduced to the operations the program calls. Every operation reports its
// HRESULT; out values are valid only when it succeeded.
class AddOnInterface
{
public:
    virtual ~AddOnInterface() = default;
    virtual HResult GetState(int &state) = 0; // 1 running, 0 stopped
    virtual HResult Start() = 0;
    virtual HResult Stop() = 0;
    virtual HResult RegisterApplication(const QString &executablePath) = 0;
    virtual HResult GetVersion(int &version) = 0;
};

// Creates instances of the component from its registered server file. A Linux
// process cannot load a Windows in-process server, so the installed default
// creates none; tests install fakes.
class AddOnComponentLoader
{
public:
    virtual ~AddOnComponentLoader() = default;
    // Null when no instance can be created.
    virtual std::unique_ptr<AddOnInterface> Create(const QString &serverFile) = 0;
};

AddOnComponentLoader &AddOnComponents();
// Installs a loader and returns the one it replaces (null for the default).
std::unique_ptr<AddOnComponentLoader> SetAddOnComponents(std::unique_ptr<AddOnComponentLoader> loader);

} // namespace platform
