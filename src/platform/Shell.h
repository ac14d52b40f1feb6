#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a file, folder or address with the desktop's default handler. The
// default starts "xdg-open"; tests install their own.
using ShellOpener = std::function<bool(const QString &target)>;

// How an attempt to open something ended.
enum class ShellResult {
    Opened,
    TargetMissing, // a file or Windows path that does not exist
    NoOpener,      // the desktop's opener "xdg-open" is not installed
    Failed,        // the opener could not be started
};

// Opens the target: a Windows path of the prefix is opened as its host path,
// anything else (an address, a host path) as given.
ShellResult ShellOpen(const QString &target);

// Opens "mailto:" followed by the address.
ShellResult SendMailTo(const QString &address);

// Opens a topic of a help file. Linux has no viewer for ".chm" topics, so the
// help file itself is handed to the desktop.
ShellResult ShowHtmlHelp(const QString &helpFile, const QString &topic);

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
