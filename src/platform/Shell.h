#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a file, folder or address with the desktop's default handler. The
// default starts "xdg-open"; tests install their own.
using ShellOpener = std::function<bool(const QString &target)>;

// Opens the target: a Windows path of the prefix is opened as its host path,
// anything else (an address, a host path) as given. False when it could not be started.
bool ShellOpen(const QString &target);

// Opens "mailto:" followed by the address.
bool SendMailTo(const QString &address);

// Opens a topic of a help file. Linux has no viewer for ".chm" topics, so the
// help file itself is handed to the desktop; False when it does not exist or
// cannot be opened.
bool ShowHtmlHelp(const QString &helpFile, const QString &topic);

// Installs an opener and returns the one it replaces (empty for the default).
ShellOpener SetShellOpener(ShellOpener opener);

// Installs an opener for the lifetime of the object.
class ScopedShellOpener
{
public:
    explicit ScopedShellOpener(ShellOpener opener) : m_previous(SetShellOpener(std::move(opener))) {}
    ~ScopedShellOpener() { SetShellOpener(std::move(m_previous)); }
    ScopedShellOpener(const ScopedShellOpener &) = delete;
    ScopedShellOpener &operator=(const ScopedShellOpener &) = delete;

private:
    ShellOpener m_previous;
};

} // namespace platform
