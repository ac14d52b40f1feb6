#include "fixtures/ScopedEnvironment.h"
#include "fixtures/TemporaryPrefix.h"
#include "platform/FileTypes.h"
#include "platform/Prefix.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using fixtures::ScopedEnvironment;

const QString BackupType = QStringLiteral("Serravel.Backup");

QString DesktopEntryPath(const fixtures::TemporaryPrefix &prefix)
{
    return prefix.DataHome() + "/applications/serravel-serravel.backup.desktop";
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadText(const QString &path)
{
    return QString::fromUtf8(ReadBytes(path));
}

QString ExecValue(const QString &entry)
{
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
    const QHash<QChar, QChar> escapes = {{u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    QString line;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const bool escaped = exec[i] == u'\\' && i + 1 < exec.size();
        if (escaped)
            ++i;
        line += escaped ? escapes.value(exec[i], exec[i]) : exec[i];
    }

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
        const QString folder = m_folder.path() + "/bin $HOME \"quoted\" 100%";
        QDir().mkpath(folder);
        m_path = folder + "/serr`avel";
        QFile script(m_path);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\0' \"$WINEPREFIX\" \"$@\" > \"$0.out\"\n");
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    QString Path() const { return m_path; }

    // What the program recorded once it ran, or nothing within the deadline.
    QStringList Recorded(int fields) const
    {
        const QDeadlineTimer deadline(60'000);
        QFile out(m_path + ".out");
        while (!deadline.hasExpired()) {
            if (out.open(QIODevice::ReadOnly)) {
                const QByteArray data = out.readAll();
                out.close();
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
        const ScopedEnvironment registeredFrom("WINEPREFIX", QFile::encodeName(prefix));
        ASSERT_EQ(platform::PrefixPath(), prefix) << "the table holds prefixes as the program spells them";
        ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup", program.Path(), "%1"));
        EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, program.Path()));
    }
    const QString entry = ReadText(DesktopEntryPath(data));
    EXPECT_EQ(LaunchedCommand(ExecValue(entry), file),
              QStringList({"env", "WINEPREFIX=" + prefix, program.Path(), file}))
        << entry.toStdString();

    const QString launcher = QStandardPaths::findExecutable("gio");
    if (launcher.isEmpty())
        GTEST_SKIP() << "no gio to launch the entry with";
    // The desktop's own environment names another prefix; the entry's wins.
    const ScopedEnvironment desktop("WINEPREFIX", "/elsewhere");
    QProcess gio;
    gio.start(launcher, {"launch", DesktopEntryPath(data), file});
    ASSERT_TRUE(gio.waitForFinished(60'000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    EXPECT_EQ(program.Recorded(2), QStringList({prefix, file}));
}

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

    ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup <file>", executable, "\"%1\""));
    EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, executable));
    EXPECT_TRUE(platform::IsFileTypeRegistered(BackupType, executable.toUpper()));
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, "/usr/bin/other"));
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, "/opt/Serravel"));
    EXPECT_FALSE(platform::IsFileTypeRegistered("Serravel.Parameters", executable));

    const QString entry = ReadText(DesktopEntryPath(prefix));
    EXPECT_TRUE(entry.contains("Exec=env \"WINEPREFIX=" + prefix.Path() + "\" \"" + executable + "\" %f\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-serravel.backup;\n"));
    EXPECT_TRUE(entry.contains("Icon=serravel\n")) << entry.toStdString();

    const QString xml = ReadText(prefix.DataHome() + "/mime/packages/serravel-serravel.backup.xml");
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.kel\"/>"));
    EXPECT_TRUE(xml.contains("<comment>Serravel backup &lt;file&gt;</comment>"));
    EXPECT_TRUE(xml.contains("<icon name=\"application-x-serravel.backup\"/>"));
    // The desktop's own tool takes the package and its icon as written.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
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
    auto registeredIn = [&](const QByteArray &prefix) {
        const ScopedEnvironment current("WINEPREFIX", prefix);
        return platform::IsFileTypeRegistered(BackupType, executable);
    };
    {
        const ScopedEnvironment first("WINEPREFIX", "/home/user/.wine-office");
        ASSERT_TRUE(platform::RegisterFileType(".kel", BackupType, "Serravel backup", executable, "%1"));
    }
    EXPECT_TRUE(registeredIn("/home/user/.wine-office"));
    EXPECT_TRUE(registeredIn("/home/user/.wine-office/")) << "the same folder spelled with a trailing slash";
    EXPECT_FALSE(registeredIn("/home/user/.wine-office2"));
    EXPECT_FALSE(registeredIn("/home/user/.wine"));
    {
        const ScopedEnvironment second("WINEPREFIX", "/home/user/.wine-office2");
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
    entry.write("[Desktop Entry]\nType=Application\nName=Serravel backup\nExec=\"/opt/serravel/bin/serravel\" %f\n"
                "MimeType=application/x-serravel.backup;\n");
    entry.close();
    EXPECT_FALSE(platform::IsFileTypeRegistered(BackupType, executable));
}

// The entries name the icon "serravel", and each type's package its own icon;
// both are installed in the user's icon theme at each size desktops look for.
TEST(FileTypes, TheIconsAreInstalledWhereTheEntriesAndTypesFindThem)
{
    fixtures::TemporaryPrefix prefix(fixtures::TemporaryPrefix::Creation::Missing);
    for (const int size : platform::DesktopIconSizes()) {
        const QByteArray png = "PNG picture " + QByteArray::number(size);
        const QString folder = prefix.DataHome() + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        ASSERT_TRUE(platform::InstallDesktopIcon(size, png));
        EXPECT_EQ(ReadBytes(folder + "apps/serravel.png"), png);
        ASSERT_TRUE(platform::InstallFileTypeIcon(BackupType, size, "backup " + png));
        ASSERT_TRUE(platform::InstallFileTypeIcon("Serravel.Parameters", size, "parameters " + png));
        EXPECT_EQ(ReadBytes(folder + "mimetypes/application-x-serravel.backup.png"), "backup " + png);
        EXPECT_EQ(ReadBytes(folder + "mimetypes/application-x-serravel.parameters.png"), "parameters " + png);
    }
}

} // namespace
