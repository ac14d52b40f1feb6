#include "platform/FileTypes.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

const QLatin1String IconName("serravel");

// A type name as it may appear in MIME type and file names.
QString Slug(const QString &typeName)
{
    QString slug;
    for (const QChar c : typeName.toLower())
        slug += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'.' || c == u'-' ? c : u'-';
    return slug;
}

QString DesktopFilePath(const QString &typeName)
{
    return XdgDataHome() + QLatin1String("/applications/serravel-") + Slug(typeName) + QLatin1String(".desktop");
}

QString XmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// An argument of a desktop entry's Exec key, quoted as the entry rules ask.
QString DesktopQuoted(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// Text of a desktop entry's string value: no line breaks.
QString DesktopText(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

bool WriteMimePackage(const QString &extension, const QString &typeName, const QString &description)
{
    const QString folder = XdgDataHome() + QLatin1String("/mime/packages");
    if (!QDir().mkpath(folder))
        return false;
    const QString xml = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"%1\">\n"
                            "    <comment>%2</comment>\n"
                            "    <glob pattern=\"*%3\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n")
                            .arg(MimeTypeName(typeName), XmlEscaped(description), XmlEscaped(extension.toLower()));
    return WriteFileAtomically(folder + QLatin1String("/serravel-") + Slug(typeName) + QLatin1String(".xml"), xml.toUtf8());
}

bool WriteDesktopEntry(const QString &typeName, const QString &description, const QString &executable,
                       const QString &argument)
{
    if (!QDir().mkpath(XdgDataHome() + QLatin1String("/applications")))
        return false;
    QString exec = DesktopQuoted(executable);
    if (!argument.isEmpty())
        exec += u' ' + QString(argument).replace(QLatin1String("%1"), QLatin1String("%f"));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "MimeType=%3;\n"
                                         "Icon=%4\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(DesktopText(description), exec, MimeTypeName(typeName), IconName);
    return WriteFileAtomically(DesktopFilePath(typeName), entry.toUtf8());
}

// The desktop keeps caches of both; refresh them where the tools exist.
void RefreshDesktopDatabases()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        QProcess::execute(mime, {XdgDataHome() + QLatin1String("/mime")});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::execute(desktop, {XdgDataHome() + QLatin1String("/applications")});
}

} // namespace

QString MimeTypeName(const QString &typeName)
{
    return QStringLiteral("application/x-") + Slug(typeName);
}

bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executable, const QString &argument)
{
    if (extension.isEmpty() || typeName.isEmpty() || executable.isEmpty())
        return false;
    if (!WriteMimePackage(extension, typeName, description) || !WriteDesktopEntry(typeName, description, executable, argument))
        return false;
    RefreshDesktopDatabases();
    return true;
}

bool InstallDesktopIcon(const QByteArray &png)
{
    const QString folder = XdgDataHome() + QLatin1String("/icons/hicolor/64x64/apps");
    return QDir().mkpath(folder) && WriteFileAtomically(folder + u'/' + IconName + QLatin1String(".png"), png);
}

bool IsFileTypeRegistered(const QString &typeName, const QString &executable)
{
    if (executable.isEmpty())
        return false;
    QFile file(DesktopFilePath(typeName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool handlesType = false;
    QString command;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("Exec=")))
            command = line.mid(5);
        else if (line.startsWith(QLatin1String("MimeType=")))
            handlesType = line.mid(9).split(u';').contains(MimeTypeName(typeName));
    }
    return handlesType && command.contains(executable, Qt::CaseInsensitive);
}

} // namespace platform
