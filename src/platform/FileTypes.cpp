#include "platform/FileTypes.h"

#include "platform/AtomicFile.h"
#include "platform/MimeAppsList.h"
#include "platform/Prefix.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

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

const QLatin1String DefaultApplicationsGroup("Default Applications");
const QLatin1String MimeCacheGroup("MIME Cache");

QString ApplicationsFolder()
{
    return XdgDataHome() + QLatin1String("/applications");
}

// The name by which the desktop's lists of applications know the entry.
QString DesktopFileId(const QString &typeName)
{
    return QLatin1String("serravel-") + Slug(typeName) + QLatin1String(".desktop");
}

QString DesktopFilePath(const QString &typeName)
{
    return ApplicationsFolder() + u'/' + DesktopFileId(typeName);
}

// The user's own choices of the application per type, read before every
// other list of the desktop.
QString UserMimeAppsListPath()
{
    return XdgConfigHome() + QLatin1String("/mimeapps.list");
}

// The file's bytes, empty when it does not exist; nothing when it exists
// and cannot be read, so that it is never replaced by less than it holds.
std::optional<QByteArray> ReadIfExists(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    if (!file.exists())
        return QByteArray();
    return std::nullopt;
}

QString XmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// An argument of a desktop entry's Exec key: quoted in whole, the four
// characters that keep a meaning inside the quotes escaped, and "%" doubled
// so that it is not read as a field code.
QString ExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// The caller's arguments in the Windows form ("%1" for the file, quoted or
// not) as Exec arguments: the file becomes the field code %f, which the
// rules forbid inside quotes.
QString ExecFileArguments(const QString &arguments)
{
    QStringList words;
    for (const QString &word : QProcess::splitCommand(arguments))
        words << (word == QLatin1String("%1") ? QStringLiteral("%f") : ExecArgument(word));
    return words.join(u' ');
}

// A string value with the general escapes of desktop entries, which readers
// undo before they undo the Exec quoting.
QString EscapedStringValue(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        case u'\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString UnescapedStringValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        default: text += value[i];
        }
    }
    return text;
}

// The arguments of an Exec value with its escapes and quoting undone and "%%"
// read as "%"; nothing when a quote is left open.
std::optional<QStringList> ExecArguments(const QString &value)
{
    const QString command = UnescapedStringValue(value);
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < command.size() && QStringView(u"\"`$\\").contains(command[i + 1]))
                argument += command[++i];
            else
                argument += c;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << argument.replace(QLatin1String("%%"), QLatin1String("%"));
            argument.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                argument += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

// What a desktop entry starts: the program and the prefix it gives it.
struct DesktopLaunch
{
    QString program;
    QString prefix;
};

// Reads the form "env WINEPREFIX=<prefix> <program> ..." that the entries are
// written in; nothing for a command without a prefix.
std::optional<DesktopLaunch> LaunchOf(const QString &execValue)
{
    const std::optional<QStringList> arguments = ExecArguments(execValue);
    if (!arguments || arguments->isEmpty() || arguments->first() != QLatin1String("env"))
        return std::nullopt;
    DesktopLaunch launch;
    const QLatin1String prefixSetting("WINEPREFIX=");
    for (const QString &argument : arguments->sliced(1)) {
        if (!argument.contains(u'=')) {
            launch.program = argument;
            break;
        }
        if (argument.startsWith(prefixSetting))
            launch.prefix = argument.mid(prefixSetting.size());
    }
    if (launch.program.isEmpty() || launch.prefix.isEmpty())
        return std::nullopt;
    return launch;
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
                            "    <icon name=\"%3\"/>\n"
                            "    <glob pattern=\"*%4\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n")
                            .arg(MimeTypeName(typeName), XmlEscaped(description), MimeTypeIconName(typeName),
                                 XmlEscaped(extension.toLower()));
    return WriteFileAtomically(folder + QLatin1String("/serravel-") + Slug(typeName) + QLatin1String(".xml"), xml.toUtf8());
}

bool WriteDesktopEntry(const QString &typeName, const QString &description, const QString &executable,
                       const QString &argument)
{
    if (!QDir().mkpath(ApplicationsFolder()))
        return false;
    // The program runs on the machine it was registered from, not on Wine's
    // default prefix.
    QString exec = QLatin1String("env ") + ExecArgument(QLatin1String("WINEPREFIX=") + PrefixPath()) + u' '
                   + ExecArgument(executable);
    if (!argument.isEmpty())
        exec += u' ' + ExecFileArguments(argument);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "MimeType=%3;\n"
                                         "Icon=%4\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(EscapedStringValue(DesktopText(description)), EscapedStringValue(exec),
                                   MimeTypeName(typeName), IconName);
    return WriteFileAtomically(DesktopFilePath(typeName), entry.toUtf8());
}

// Makes the entry the user's default application for the type, as
// "xdg-mime default" does: desktops look there first, so files of the type
// open with it also where the cache of the entries is missing or stale.
bool WriteDefaultApplication(const QString &typeName)
{
    const QString path = UserMimeAppsListPath();
    const std::optional<QByteArray> text = ReadIfExists(path);
    if (!text || !QDir().mkpath(XdgConfigHome()))
        return false;
    TMimeAppsList list(*text);
    list.PutFirst(DefaultApplicationsGroup, MimeTypeName(typeName), DesktopFileId(typeName));
    return list.Text() == *text || WriteFileAtomically(path, list.Text());
}

// Whether a desktop opens files of the type with the entry: the user's
// default when one is set, else the entries' cache of the types they open.
bool DesktopOpensTypeWithEntry(const QString &typeName)
{
    const QString mimeType = MimeTypeName(typeName);
    const QStringList defaults = TMimeAppsList(ReadIfExists(UserMimeAppsListPath()).value_or(QByteArray()))
                                     .Applications(DefaultApplicationsGroup, mimeType);
    if (!defaults.isEmpty())
        return defaults.first() == DesktopFileId(typeName);
    return TMimeAppsList(ReadIfExists(ApplicationsFolder() + QLatin1String("/mimeinfo.cache")).value_or(QByteArray()))
        .Applications(MimeCacheGroup, mimeType)
        .contains(DesktopFileId(typeName));
}

// The desktop keeps caches of both; refresh them where the tools exist.
void RefreshDesktopDatabases()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        QProcess::execute(mime, {XdgDataHome() + QLatin1String("/mime")});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::execute(desktop, {ApplicationsFolder()});
}

} // namespace

QString MimeTypeName(const QString &typeName)
{
    return QStringLiteral("application/x-") + Slug(typeName);
}

QString MimeTypeIconName(const QString &typeName)
{
    return MimeTypeName(typeName).replace(u'/', u'-');
}

bool RegisterFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &executable, const QString &argument, QString *unwritableFolder)
{
    if (extension.isEmpty() || typeName.isEmpty() || executable.isEmpty())
        return false;
    const auto failedIn = [unwritableFolder](const QString &folder) {
        if (unwritableFolder)
            *unwritableFolder = folder;
        return false;
    };
    if (!WriteMimePackage(extension, typeName, description) || !WriteDesktopEntry(typeName, description, executable, argument))
        return failedIn(XdgDataHome());
    if (!WriteDefaultApplication(typeName))
        return failedIn(XdgConfigHome());
    RefreshDesktopDatabases();
    return true;
}

const QList<int> &DesktopIconSizes()
{
    static const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

bool InstallDesktopIcon(int size, const QByteArray &png)
{
    const QString folder = XdgDataHome() + QStringLiteral("/icons/hicolor/%1x%1/apps").arg(size);
    return QDir().mkpath(folder) && WriteFileAtomically(folder + u'/' + IconName + QLatin1String(".png"), png);
}

bool InstallFileTypeIcon(const QString &typeName, int size, const QByteArray &png)
{
    const QString folder = XdgDataHome() + QStringLiteral("/icons/hicolor/%1x%1/mimetypes").arg(size);
    return QDir().mkpath(folder)
           && WriteFileAtomically(folder + u'/' + MimeTypeIconName(typeName) + QLatin1String(".png"), png);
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
    const std::optional<DesktopLaunch> launch = LaunchOf(command);
    return handlesType && launch && launch->program.compare(executable, Qt::CaseInsensitive) == 0
           && launch->prefix == PrefixPath() && DesktopOpensTypeWithEntry(typeName);
}

} // namespace platform
