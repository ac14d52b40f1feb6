/*
 * Opens targets through a replaceable opener. ShellOpen turns a drive-letter path into its host
 * path, then calls the opener installed by SetShellOpener, or, when that is empty, starts xdg-open
 * detached. SendMailTo and ShowHtmlHelp both go through ShellOpen.
 */
#include "platform/Shell.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

ShellOpener &Installed()
{
    static ShellOpener opener;
    return opener;
}

ShellResult StartXdgOpen(const QString &target)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return ShellResult::NoOpener;
    return QProcess::startDetached(opener, {target}) ? ShellResult::Opened : ShellResult::Failed;
}

bool IsDrivePath(const QString &text)
{
    // "C:\x" and "C:/x" match, but "C:" and "mailto:x" do not.
    return text.size() > 2 && text[0].isLetter() && text[1] == u':' && (text[2] == u'\\' || text[2] == u'/');
}

} // namespace

ShellResult ShellOpen(const QString &target)
{
    const QString resolved = IsDrivePath(target) ? HostPath(target) : target;
    if (resolved.isEmpty())
        return ShellResult::TargetMissing;
    // An empty std::function tests false, so the default falls through to xdg-open.
    if (const ShellOpener &opener = Installed())
        return opener(resolved) ? ShellResult::Opened : ShellResult::Failed;
    return StartXdgOpen(resolved);
}

ShellResult SendMailTo(const QString &address)
{
    return ShellOpen(QStringLiteral("mailto:") + address);
}

ShellResult ShowHtmlHelp(const QString &helpFile, const QString &)
{
    const QString host = IsDrivePath(helpFile) ? HostPath(helpFile) : helpFile;
    // The topic is ignored, and only an existing regular file is opened.
    if (host.isEmpty() || !QFileInfo(host).isFile())
        return ShellResult::TargetMissing;
    return ShellOpen(host);
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    std::swap(Installed(), opener);
    return opener;
}

} // namespace platform
