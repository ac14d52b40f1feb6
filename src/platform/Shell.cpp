#include "platform/Shell.h"

#include "platform/Paths.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {

ShellOpener &Installed()
{
    static ShellOpener opener;
    return opener;
}

bool StartXdgOpen(const QString &target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool IsDrivePath(const QString &text)
{
    return text.size() > 2 && text[0].isLetter() && text[1] == u':' && (text[2] == u'\\' || text[2] == u'/');
}

} // namespace

bool ShellOpen(const QString &target)
{
    const QString resolved = IsDrivePath(target) ? HostPath(target) : target;
    if (resolved.isEmpty())
        return false;
    const ShellOpener &opener = Installed();
    return opener ? opener(resolved) : StartXdgOpen(resolved);
}

bool SendMailTo(const QString &address)
{
    return ShellOpen(QStringLiteral("mailto:") + address);
}

bool ShowHtmlHelp(const QString &helpFile, const QString &)
{
    const QString host = IsDrivePath(helpFile) ? HostPath(helpFile) : helpFile;
    if (host.isEmpty() || !QFileInfo(host).isFile())
        return false;
    return ShellOpen(host);
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    std::swap(Installed(), opener);
    return opener;
}

} // namespace platform
