#pragma once

// Plumbing of the writer's interop tests: a temporary folder with files, and
// the peer tools run in it under a UTF-8 locale, so that names beyond ASCII
// reach the file system as they are.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace writerinterop {

struct TToolResult
{
    int exitCode = -1; // -1: the tool did not run to its end
    QString output;    // stdout and stderr
};

class InteropFolder : public testing::Test
{
protected:
    QString Folder() const { return m_folder.path(); }
    QString Path(const QString &name) const { return m_folder.filePath(name); }
    // Writes a file below the folder, creating its folders.
    QString Write(const QString &name, const QByteArray &bytes) const;

    TToolResult Run(const QString &program, const QStringList &arguments, int timeoutSeconds = 600) const;
    // Runs a sh script with the arguments as $1, $2, ...
    TToolResult RunShell(const QString &script, const QStringList &arguments) const;
    TToolResult RunPython(const QString &script, const QStringList &arguments) const;

private:
    QTemporaryDir m_folder;
};

QByteArray ReadFile(const QString &path);

// A file to put into an archive under test.
struct Source
{
    QString name;
    QByteArray data;
};

// Mailbox-like text lines, at least minimumSize bytes.
QByteArray MailboxText(int minimumSize);
// Bytes that do not compress, the same for the same seed.
QByteArray RandomBytes(int size, quint32 seed);

} // namespace writerinterop
