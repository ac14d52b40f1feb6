/*
 * Helpers shared by the writer's interop tests: files are written into and read from the fixture's
 * temporary folder, external tools run there with a timeout and one combined output stream, and
 * two generators give repeatable test data. Run is the single path to a process; RunShell and
 * RunPython only build its argument lists.
 */
#include "ZipWriterInterop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace writerinterop {

QString InteropFolder::Write(const QString &name, const QByteArray &bytes) const
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed open or short write only marks the test failed; the path is still returned, so the
    // caller goes on and fails later on content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

TToolResult InteropFolder::Run(const QString &program, const QStringList &arguments, int timeoutSeconds) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Folder());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TToolResult result;
    // A timeout or a crash kills the process and returns what it printed, with exitCode left at
    // -1; the default of 600 seconds gives 600000 ms here.
    if (!process.waitForFinished(timeoutSeconds * 1000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

TToolResult InteropFolder::RunShell(const QString &script, const QStringList &arguments) const
{
    // The "sh" after the script becomes $0, which is what puts the first argument in $1.
    return Run(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
}

TToolResult InteropFolder::RunPython(const QString &script, const QStringList &arguments) const
{
    // With -c, Python sets sys.argv[0] to "-c", so the arguments arrive as sys.argv[1] onward.
    return Run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray MailboxText(int minimumSize)
{
    QByteArray text;
    // Whole lines are added until the size is reached, so the result can exceed minimumSize by up
    // to one line: the first line is 30 bytes, so MailboxText(31) gives 60. Zero or less gives an
    // empty array.
    for (int line = 0; text.size() < minimumSize; ++line)
        text += "Line " + QByteArray::number(line) + " of the mailbox export\r\n";
    return text;
}

QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray random(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : random)
        byte = static_cast<char>(generator.bounded(256));
    return random;
}

} // namespace writerinterop
