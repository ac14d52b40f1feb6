/*
 * Tests desktop file type registration. RegisterFileType writes a desktop entry, a shared MIME
 * info package and a default in mimeapps.list under the fixture's data and config homes, and
 * IsFileTypeRegistered reads them back. Some tests parse the entry's Exec line as a launcher
 * would. Where gio and update-mime-database are installed, others ask these tools themselves and
 * run a recording script to see which prefix and file the program received. A registration belongs
 * to the WINEPREFIX in effect when it is made, so tests set that variable through
 * ScopedEnvironment around each registration and each check.
 */
#include "fixtures/ScopedEnvironment.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/FileTypes.h"
#include "platform/Prefix.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

using fixtures::ScopedEnvironment;

// The tests expect this type name in lower case inside the entry file name, after application/x-
// in the MIME type and after application-x- in the type icon name.
const QString BackupType = QStringLiteral("Serravel.Backup");

// Where RegisterFileType is expected to write the backup type's desktop entry, under the fixture's
// data home.
QString DesktopEntryPath(const fixtures::TemporaryPrefix &prefix)
{
    return prefix.DataHome() + "/applications/serravel-serravel.backup.desktop";
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so a check on its content fails instead of this
    // helper.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadText(const QString &path)
{
    return QString::fromUtf8(ReadBytes(path));
}

void WriteBytes(const QString &path, const QByteArray &content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QString ExecValue(const QString &entry)
{
    // Returns the value of the first Exec= line, or an empty string when the entry has none.
    for (const QString &line : entry.split(u'\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

// The command a launcher that follows the Desktop Entry rules runs for the
// Exec value when it opens `file`: the string escapes are undone first, then
// the quoting, then the field codes.
QStringList LaunchedCommand(const QString &exec, const QString &file)
{
    // Pass one undoes the Desktop Entry string escapes. A letter not in the table yields itself,
    // and a backslash that ends the value is kept as is.
    const QHash<QChar, QChar> escapes = {{u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    QString line;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const bool escaped = exec[i] == u'\\' && i + 1 < exec.size();
        if (escaped)
            ++i;
        line += escaped ? escapes.value(exec[i], exec[i]) : exec[i];
    }

    // Pass two splits on unquoted spaces and drops the quote characters; for example env
    // "WINEPREFIX=/a b" x gives env, WINEPREFIX=/a b and x.
    QStringList words{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == u'\\' && QStringLiteral("\"`$\\").contains(line.at(i + 1)))
            words.last() += line[++i];
        else if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u' ' && !quoted)
            words << QString();
        else
            words.last() += line[i];
    }
    EXPECT_FALSE(quoted) << "a quote is left open: " << exec.toStdString();
    // Pass three handles field codes: a word that is exactly %f becomes the file, and in every
    // other word %% becomes %.
    for (QString &word : words)
        word = word == "%f" ? file : word.replace("%%", "%");
    return words;
}

// A stand-in for the program that writes the prefix it got and its
// arguments beside itself, each ended by a NUL.
class RecordingProgram
{
public:
    RecordingProgram()
    {
        // The folder and file names hold a space, $HOME, quotes, a percent sign and a backtick, so
        // the program path itself exercises the entry's quoting and escaping.
        const QString folder = m_folder.path() + "/bin $HOME \"quoted\" 100%";
        QDir().mkpath(folder);
        m_path = folder + "/serr`avel";
        QFile script(m_path);
        script.open(QIODevice::WriteOnly);
        // NUL separators keep fields apart even when a prefix holds spaces, tabs or line breaks;
        // $0.out puts the record next to the script.
        script.write("#!/bin/sh\nprintf '%s\\0' \"$WINEPREFIX\" \"$@\" > \"$0.out\"\n");
        // The owner needs execute permission so that a launcher can start the script directly.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    QString Path() const { return m_path; }

    // What the program recorded once it ran, or nothing within the deadline.
    QStringList Recorded(int fields) const
    {
        // gio may return before the launched program has written its record, so the file is polled
        // every 20 ms for up to 60 s.
        const QDeadlineTimer deadline(60'000);
        QFile out(m_path + ".out");
        while (!deadline.hasExpired()) {
            if (out.open(QIODevice::ReadOnly)) {
                const QByteArray data = out.readAll();
                out.close();
                // A partly written record is not accepted; it counts only once it holds as many
                // NULs as expected fields. Chopping the last NUL makes the split give exactly that
                // many strings, for example 2 for the prefix and the file.
                if (data.count('\0') == fields)
                    return QString::fromUtf8(data.chopped(1)).split(QChar(0));
            }
            QThread::msleep(20);
        }
        return {};
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

struct AwkwardPrefix
{
    const char *name;
    QString path;
};

// The name only: the test list is parsed line by line, and these paths hold
// line breaks and a trailing backslash.
void PrintTo(const AwkwardPrefix &prefix, std::ostream *out)
{
    *out << prefix.name;
}

class FileTypePrefix : public testing::TestWithParam<AwkwardPrefix>
{
};

// A double-clicked backup opens on the machine it was registered from, what
// characters its prefix path holds.
TEST_P(FileTypePrefix, TheEntryStartsTheProgramOnThePrefixItWasRegisteredFrom)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString prefix = GetParam().path;
    const RecordingProgram program;
    const QString file = "/home/user/My Backups/100% \"done\" $now.kel";
    {
        // Registration reads WINEPREFIX, so it is set to the awkward path only while registering;
        // the later launch must still use that path.
        const ScopedEnvironment registeredFrom("WINEPREFIX", QFile::encodeName(prefix));
        ASSERT_EQ(platform::PrefixPath(), prefix) << "the table holds prefixes as the program spells them";
        ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup", program.Path(), "%1"));
        EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, program.Path()));
    }
    const QString entry = ReadText(DesktopEntryPath(data));
    // Parsed as a launcher would parse it, the Exec value must yield env, the assignment and the
    // program path as separate arguments, then the file, whatever characters the prefix holds.
    EXPECT_EQ(LaunchedCommand(ExecValue(entry), file),
              QStringList({"env", "WINEPREFIX=" + prefix, program.Path(), file}))
        << entry.toStdString();

    const QString launcher = QStandardPaths::findExecutable("gio");
    if (launcher.isEmpty())
        GTEST_SKIP() << "no gio to launch the entry with";
    // The desktop's own environment names another prefix; the entry's wins.
    const ScopedEnvironment desktop("WINEPREFIX", "/elsewhere");
    QProcess gio;
    // gio launch runs the entry with the file as its argument, so the desktop's own Exec parsing
    // is exercised.
    gio.start(launcher, {"launch", DesktopEntryPath(data), file});
    ASSERT_TRUE(gio.waitForFinished(60'000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    // The script recorded two fields: the prefix it ran under and the file it was given.
    EXPECT_EQ(program.Recorded(2), QStringList({prefix, file}));
}

// Each path holds characters that need quoting or escaping in an Exec line, or that a shell or the
// field-code pass would treat specially.
INSTANTIATE_TEST_SUITE_P(
    AwkwardPaths, FileTypePrefix,
    testing::Values(AwkwardPrefix{"Spaces", "/home/user/Wine Prefixes/Outlook 2010"},
                    AwkwardPrefix{"Quotes", "/srv/\"old\" machine/it's"},
                    AwkwardPrefix{"ShellSyntax", "/tmp/$HOME/`id`/a;b|c&d<e>f~g*h?i#j(k)"},
                    AwkwardPrefix{"Backslashes", "/tmp/back\\slash/two\\\\here\\"},
                    AwkwardPrefix{"Percents", "/tmp/100%/%f/%%u"},
                    AwkwardPrefix{"EqualsSign", "/tmp/a=b/WINEPREFIX=c"},
                    AwkwardPrefix{"TabAndNewline", "/tmp/tab\there/new\nline"},
                    AwkwardPrefix{"NonAscii", "/home/jürgen/Präfix ✓"}),
    [](const testing::TestParamInfo<AwkwardPrefix> &info) { return std::string(info.param.name); });

TEST(FileTypes, RegistrationIsWrittenForTheDesktopAndFoundAgain)
{
    fixtures::TemporaryPrefix prefix(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/Serravel Backup/bin/serravel";
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, executable));

    // The description holds < and >, which must be escaped in the XML package. The template is
    // passed quoted here, yet the entry still ends in a bare %f.
    ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup <file>", executable, "\"%1\""));
    EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, executable));
    // The executable path matches regardless of case, but a different or shorter path does not.
    EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, executable.toUpper()));
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, "/usr/bin/other"));
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, "/opt/Serravel"));
    EXPECT_FALSE(platform::IsFileTypeRegistered("Serravel.Parameters", executable));

    const QString entry = ReadText(DesktopEntryPath(prefix));
    // env sets WINEPREFIX to the registering prefix before the quoted executable runs, so the
    // program opens on that prefix whatever the desktop's environment holds.
    EXPECT_TRUE(entry.contains("Exec=env \"WINEPREFIX=" + prefix.Path() + "\" \"" + executable + "\" %f\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-serravel.backup;\n"));
    EXPECT_TRUE(entry.contains("Icon=serravel\n")) << entry.toStdString();

    const QString xml = ReadText(prefix.DataHome() + "/mime/packages/serravel-serravel.backup.xml");
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.kel\"/>"));
    EXPECT_TRUE(xml.contains("<comment>Serravel backup &lt;file&gt;</comment>"));
    // The package names a per-type icon, separate from the entry's program icon.
    EXPECT_TRUE(xml.contains("<icon name=\"application-x-serravel.backup\"/>"));
    // The desktop's own tool takes the package and its icon as written.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // When update-mime-database is present, it gathers each package's icon element into the
        // mime/icons file as a type:icon line.
        EXPECT_TRUE(ReadText(prefix.DataHome() + "/mime/icons")
                        .split(u'\n')
                        .contains("application/x-serravel.backup:application-x-serravel.backup"));
    }
}

// The types belong to one prefix at a time: another prefix sees them as not
// registered, and registering there moves them.
TEST(FileTypes, RegisteringFromAnotherPrefixMovesTheTypesThere)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/serravel/bin/serravel";
    // Checks registration as seen from the given prefix, with WINEPREFIX set only for this call.
    auto registeredIn = [&](const QByteArray &prefix) {
        const ScopedEnvironment current("WINEPREFIX", prefix);
        return platform::IsFileTypeRegistered(BackupType, executable);
    };
    {
        const ScopedEnvironment first("WINEPREFIX", "/home/user/.wine-office");
        ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup", executable, "%1"));
    }
    EXPECT_TRUE(registeredIn("/home/user/.wine-office"));
    // The prefix is compared as a folder, so a trailing slash matches but a longer name with the
    // same start does not.
    EXPECT_TRUE(registeredIn("/home/user/.wine-office/")) << "the same folder spelled with a trailing slash";
    EXPECT_FALSE(registeredIn("/home/user/.wine-office2"));
    EXPECT_FALSE(registeredIn("/home/user/.wine"));
    {
        const ScopedEnvironment second("WINEPREFIX", "/home/user/.wine-office2");
        // Registering from the second prefix rewrites the single entry, so the first prefix no
        // longer counts.
        ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup", executable, "%1"));
    }
    EXPECT_TRUE(registeredIn("/home/user/.wine-office2"));
    EXPECT_FALSE(registeredIn("/home/user/.wine-office"));
    EXPECT_TRUE(ExecValue(ReadText(DesktopEntryPath(data))).contains("/home/user/.wine-office2"));
}

// Entries written before they named a prefix opened files on Wine's default
// prefix, whichever the user had registered from; they are registered again.
TEST(FileTypes, AnEntryWithoutAPrefixCountsAsNotRegistered)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/serravel/bin/serravel";
    ASSERT_TRUE(QDir().mkpath(data.DataHome() + "/applications"));
    QFile entry(DesktopEntryPath(data));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // An entry in the older form: the quoted executable and %f, with no env WINEPREFIX= part.
    entry.write("[Desktop Entry]\nType=Application\nName=Serravel backup\nExec=\"/opt/serravel/bin/serravel\" %f\n"
                "MimeType=application/x-serravel.backup;\n");
    entry.close();
    // Although the executable matches, the missing prefix assignment makes the check fail.
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, executable));
}

// The entries name the icon "serravel", and each type's package its own icon;
// both are installed in the user's icon theme at each size desktops look for.
TEST(FileTypes, TheIconsAreInstalledWhereTheEntriesAndTypesFindThem)
{
    fixtures::TemporaryPrefix prefix(fixtures::TemporaryPrefix::Creation::Missing);
    // Content that differs for each size and each type proves that every file landed in its own
    // size folder of the hicolor theme.
    for (const int size : platform::DesktopIconSizes()) {
        const QByteArray png = "PNG picture " + QByteArray::number(size);
        const QString folder = prefix.DataHome() + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        // The program icon goes under apps; the type icons go under mimetypes, named as the
        // package's icon element names them.
        ASSERT_TRUE(platform::InstallDesktopIcon(size, png));
        EXPECT_EQ(ReadBytes(folder + "apps/serravel.png"), png);
        ASSERT_TRUE(platform::InstallFileTypeIcon(BackupType, size, "backup " + png));
        ASSERT_TRUE(platform::InstallFileTypeIcon("Serravel.Parameters", size, "parameters " + png));
        EXPECT_EQ(ReadBytes(folder + "mimetypes/application-x-serravel.backup.png"), "backup " + png);
        EXPECT_EQ(ReadBytes(folder + "mimetypes/application-x-serravel.parameters.png"), "parameters " + png);
    }
}

// The backup type as the program names it, and what the desktop calls it.
const QString KelType = QStringLiteral("Serravel.kel");
const QString KelMimeType = QStringLiteral("application/x-serravel.kel");

// The user's mimeapps.list under the fixture's config home, where registration records the
// default.
QString MimeAppsList(const fixtures::TemporaryPrefix &data)
{
    return data.ConfigHome() + "/mimeapps.list";
}

// The cache that update-desktop-database builds from the entries' MimeType lines.
QString EntriesCache(const fixtures::TemporaryPrefix &data)
{
    return data.DataHome() + "/applications/mimeinfo.cache";
}

// Registers the backup type with only the named tools of the desktop on the
// PATH (none by default): without update-desktop-database, the desktop's
// cache of the entries is never made.
bool RegisterWithTools(const QString &executable, const QStringList &tools = {})
{
    // A fresh folder of links to the chosen tools becomes the whole PATH during registration, so
    // only those tools can run; a tool that is not installed is simply not linked.
    const QTemporaryDir bin;
    for (const QString &tool : tools) {
        const QString path = QStandardPaths::findExecutable(tool);
        if (!path.isEmpty())
            QFile::link(path, bin.filePath(tool));
    }
    const ScopedEnvironment path("PATH", QFile::encodeName(bin.path()));
    return platform::RegisterFileType(".kel", KelType, "Serravel backup", executable, "%1");
}

// What gio says, in English, with the desktop's own environment.
QString Gio(const QString &gio, const QStringList &arguments)
{
    // LC_ALL=C.UTF-8 with no LANGUAGE keeps gio's messages in English for literal comparison,
    // while the rest of the environment, WINEPREFIX included, is passed on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.remove("LANGUAGE");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(gio, arguments);
    EXPECT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The registration makes the entry the type's default, which desktops read
// first, so it is found also where the cache of the entries is missing.
TEST(FileTypes, TheDesktopNamesTheEntryAsDefaultWithoutTheCacheOfEntries)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/serravel/bin/serravel";
    ASSERT_TRUE(RegisterWithTools(executable));
    // With no update-desktop-database on the PATH the cache must not exist, so the positive
    // results below rest on mimeapps.list alone.
    ASSERT_FALSE(QFile::exists(EntriesCache(data)));
    EXPECT_TRUE(platform::IsFileTypeRegistered(KelType, executable));

    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (package libglib2.0-bin) is not installed, so the desktop's answer cannot be asked";
    // gio prints the default application on its first line, with typographic quotes around the
    // type.
    EXPECT_EQ(Gio(gio, {"mime", KelMimeType}).split(u'\n').value(0),
              QString::fromUtf8("Default application for \u201capplication/x-serravel.kel\u201d: "
                                "serravel-serravel.kel.desktop"));
}

// What a double click does: the desktop finds the file's type by its name,
// not by its content (a ZIP archive), and starts the program on the prefix
// the type was registered from.
TEST(FileTypes, AnOpenedBackupStartsTheProgramOnThePrefixItWasRegisteredFrom)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const RecordingProgram program;
    // update-mime-database is allowed so that the package's glob reaches mime.cache; without that
    // cache the desktop cannot type the file by its name, and the test is skipped.
    ASSERT_TRUE(RegisterWithTools(program.Path(), {"update-mime-database"}));
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio (package libglib2.0-bin) is not installed, so nothing can open the file";
    if (!QFile::exists(data.DataHome() + "/mime/mime.cache"))
        GTEST_SKIP() << "update-mime-database (package shared-mime-info) is not installed";
    const QString file = data.DataHome() + "/My Backups/Outlook 2024-01-02.kel";
    // The content starts with a ZIP signature followed by zeros, so only the .kel name can lead to
    // the registered type.
    WriteBytes(file, QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0'));

    const ScopedEnvironment desktop("WINEPREFIX", "/elsewhere");
    Gio(gio, {"open", file});
    // The recorded prefix is the fixture's, set at registration, not the /elsewhere of the
    // desktop's environment.
    EXPECT_EQ(program.Recorded(2), QStringList({data.Path(), file}));
}

struct DefaultCase
{
    const char *name;
    std::optional<QByteArray> before; // the user's mimeapps.list, if any
    // The whole mimeapps.list expected after registering.
    QByteArray after;
};

void PrintTo(const DefaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class FileTypeDefault : public testing::TestWithParam<DefaultCase>
{
};

// The entry becomes the type's default as "xdg-mime default" makes it; every
// other line of the user's list stays as it was.
TEST_P(FileTypeDefault, RegisteringMakesTheEntryTheDefaultAndKeepsTheRestOfTheList)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/serravel/bin/serravel";
    if (GetParam().before)
        WriteBytes(MimeAppsList(data), *GetParam().before);
    ASSERT_TRUE(RegisterWithTools(executable));
    // The comparison is byte for byte, so only the type's default line may change or be added.
    EXPECT_EQ(ReadBytes(MimeAppsList(data)), GetParam().after);
    EXPECT_TRUE(platform::IsFileTypeRegistered(KelType, executable));
}

// A missing list gains a new Default Applications group, and an existing group gets the line at
// its end, before the blank line. An existing value is rewritten with the entry first, duplicates
// dropped, spaces around = removed and a final ; added. A list without the group or a final line
// break gets a line break, a blank line and the group, and a correct list is left unchanged.
INSTANTIATE_TEST_SUITE_P(
    UsersLists, FileTypeDefault,
    testing::Values(
        DefaultCase{"NoList", std::nullopt,
                    "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n"},
        DefaultCase{"OtherGroupsAndDefaults",
                    "# Chosen in the file manager\n"
                    "[Added Associations]\n"
                    "text/plain=org.gnome.gedit.desktop;\n"
                    "application/x-serravel.kel=org.gnome.FileRoller.desktop;\n"
                    "\n"
                    "[Default Applications]\n"
                    "text/plain=org.gnome.gedit.desktop;\n"
                    "x-scheme-handler/https=firefox-esr.desktop;\n"
                    "\n"
                    "[Removed Associations]\n"
                    "application/zip=ark.desktop;\n",
                    "# Chosen in the file manager\n"
                    "[Added Associations]\n"
                    "text/plain=org.gnome.gedit.desktop;\n"
                    "application/x-serravel.kel=org.gnome.FileRoller.desktop;\n"
                    "\n"
                    "[Default Applications]\n"
                    "text/plain=org.gnome.gedit.desktop;\n"
                    "x-scheme-handler/https=firefox-esr.desktop;\n"
                    "application/x-serravel.kel=serravel-serravel.kel.desktop;\n"
                    "\n"
                    "[Removed Associations]\n"
                    "application/zip=ark.desktop;\n"},
        DefaultCase{"AnotherDefaultComesSecond",
                    "[Default Applications]\n"
                    "text/html=firefox-esr.desktop;\n"
                    "application/x-serravel.kel = org.gnome.FileRoller.desktop;serravel-serravel.kel.desktop;ark.desktop\n",
                    "[Default Applications]\n"
                    "text/html=firefox-esr.desktop;\n"
                    "application/x-serravel.kel=serravel-serravel.kel.desktop;org.gnome.FileRoller.desktop;ark.desktop;\n"},
        DefaultCase{"NoDefaultGroupNorFinalLineBreak", "[Added Associations]\ntext/plain=org.gnome.gedit.desktop;",
                    "[Added Associations]\ntext/plain=org.gnome.gedit.desktop;\n\n"
                    "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n"},
        DefaultCase{"AlreadyTheDefault",
                    "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n"
                    "text/plain=org.gnome.gedit.desktop;\n",
                    "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n"
                    "text/plain=org.gnome.gedit.desktop;\n"}),
    [](const testing::TestParamInfo<DefaultCase> &info) { return std::string(info.param.name); });

struct HandlerCase
{
    const char *name;
    // What mimeapps.list and mimeinfo.cache hold after registering; nullopt leaves the file
    // removed.
    std::optional<QByteArray> mimeAppsList;
    std::optional<QByteArray> entriesCache;
    bool registered;
};

void PrintTo(const HandlerCase &c, std::ostream *out)
{
    *out << c.name;
}

class FileTypeHandler : public testing::TestWithParam<HandlerCase>
{
};

// Registered means that the desktop opens the type with the entry: by the
// user's default, or where none is set, by the cache of the entries.
TEST_P(FileTypeHandler, CountsAsRegisteredOnlyWhenTheDesktopOpensTheTypeWithTheEntry)
{
    fixtures::TemporaryPrefix data(fixtures::TemporaryPrefix::Creation::Missing);
    const QString executable = "/opt/serravel/bin/serravel";
    ASSERT_TRUE(RegisterWithTools(executable));
    // Registration wrote its own list, so each file is removed and rewritten from the case, and
    // the check reads only the case's content.
    for (const auto &[path, content] : {std::pair(MimeAppsList(data), GetParam().mimeAppsList),
                                        std::pair(EntriesCache(data), GetParam().entriesCache)}) {
        QFile::remove(path);
        if (content)
            WriteBytes(path, *content);
    }
    EXPECT_EQ(platform::IsFileTypeRegistered(KelType, executable), GetParam().registered);
}

// The entry counts only when it is the first default for exactly this type. When mimeapps.list has
// no default for the type, it also counts if the cache lists it anywhere. A default naming another
// application first wins over the cache.
INSTANTIATE_TEST_SUITE_P(
    Lists, FileTypeHandler,
    testing::Values(
        HandlerCase{"NoDefaultAndNoCache", std::nullopt, std::nullopt, false},
        HandlerCase{"DefaultOfAnotherType",
                    "[Default Applications]\napplication/x-serravel.kep=serravel-serravel.kel.desktop;\n",
                    std::nullopt, false},
        HandlerCase{"AnotherApplicationFirst",
                    "[Default Applications]\n"
                    "application/x-serravel.kel=org.gnome.FileRoller.desktop;serravel-serravel.kel.desktop;\n",
                    "[MIME Cache]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n", false},
        HandlerCase{"TheDefault", "[Default Applications]\napplication/x-serravel.kel=serravel-serravel.kel.desktop;\n",
                    std::nullopt, true},
        HandlerCase{"InTheCache", std::nullopt,
                    "[MIME Cache]\napplication/x-serravel.kel=org.gnome.FileRoller.desktop;serravel-serravel.kel.desktop;\n",
                    true},
        HandlerCase{"CacheOfAnotherType", std::nullopt, "[MIME Cache]\napplication/zip=serravel-serravel.kel.desktop;\n",
                    false}),
    [](const testing::TestParamInfo<HandlerCase> &info) { return std::string(info.param.name); });

} // namespace
