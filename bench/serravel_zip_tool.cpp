// Zips files with TZipWriter and tests and extracts archives with
// TZipReader, for benchmarks against the peer tools.
//
//   serravel_zip_tool [--zlib-only] zip [-N] [-p threads] [-P password] [-aes 1|2|3] [-t|-ta] ARCHIVE FILE...
//   serravel_zip_tool [--zlib-only] test [-P password] ARCHIVE
//   serravel_zip_tool list ARCHIVE
//   serravel_zip_tool [--zlib-only] extract [-P password] ARCHIVE FOLDER
//
// --zlib-only deflates and inflates with zlib alone, as a build without ISA-L.
// A FILE argument @LIST names a file that lists the files, one per line.
// -t tests the written archive as a backup's CRC test does, testing the
// entries while they are written; -ta tests it only after the end.
// An archive whose directory is incomplete or inconsistent is said so and
// fails every command that reads it.

#include "zip/ZipCodec.h"
#include "zip/ZipCrypto.h"
#include "zip/ZipWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace zip;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: serravel_zip_tool [--zlib-only] zip [-0..-9] [-p threads] [-P password] [-aes 1|2|3] [-t|-ta] ARCHIVE FILE...\n"
                         "       serravel_zip_tool [--zlib-only] test [-P password] ARCHIVE\n"
                         "       serravel_zip_tool list ARCHIVE\n"
                         "       serravel_zip_tool [--zlib-only] extract [-P password] ARCHIVE FOLDER\n");
    return 2;
}

QStringList ListedFiles(const QString &listFile)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int Zip(const QStringList &arguments)
{
    TZipWriter writer;
    writer.DoProcessMessages = false;
    writer.OnSkippingFile = [](TZipReader &, TSkipReason reason, const QString &name, int, bool &) {
        std::fprintf(stderr, "skipped (%d): %s\n", static_cast<int>(reason), qPrintable(name));
    };
    QStringList files;
    bool test = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("-t") || argument == QLatin1String("-ta")) {
            test = true;
            writer.TestWhileWriting = argument == QLatin1String("-t");
        } else if (argument == QLatin1String("-P") && i + 1 < arguments.size())
            writer.Password = ZipPassword(arguments[++i]);
        else if (argument == QLatin1String("-p") && i + 1 < arguments.size())
            writer.DeflateThreads = arguments[++i].toInt();
        else if (argument == QLatin1String("-aes") && i + 1 < arguments.size())
            writer.EncryptStrength = static_cast<TEncryptStrength>(arguments[++i].toInt());
        else if (argument.size() == 2 && argument[0] == QLatin1Char('-') && argument[1].isDigit())
            writer.PackLevel = argument[1].digitValue();
        else if (argument.startsWith(QLatin1Char('@')) && !files.isEmpty())
            files.append(ListedFiles(argument.mid(1)));
        else
            files.append(argument);
    }
    if (files.size() < 2)
        return Usage();
    writer.SetZipName(files.takeFirst());
    writer.FilesList = files;
    const int written = writer.CompressFiles();
    std::printf("%d entries written\n", written);
    if (test) {
        const bool passed = writer.TestAllEntries();
        std::printf("%d entries tested, %d of them while written: %s\n", writer.EntryCount(),
                    writer.TestedWhileWriting(), passed ? "passed" : "FAILED");
        if (!passed)
            return 1;
    }
    return written > 0 ? 0 : 1;
}

// A reader on the archive named in `arguments` (after an optional
// -P password), with the other arguments left in `rest`; failures are
// reported and counted in `failures`.
void PrepareReader(TZipReader &reader, const QStringList &arguments, QStringList &rest,
                   int &failures)
{
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-P") && i + 1 < arguments.size())
            reader.Password = ZipPassword(arguments[++i]);
        else
            rest.append(arguments[i]);
    }
    reader.DoProcessMessages = false;
    const auto report = [&failures](const QString &name) {
        std::fprintf(stderr, "bad entry: %s\n", qPrintable(name));
        ++failures;
    };
    reader.OnSkippingFile = [report](TZipReader &, TSkipReason, const QString &name, int, bool &) {
        report(name);
    };
    reader.OnBadCRC = [report](TZipReader &self, std::uint32_t, std::uint32_t, int index) {
        report(self.EntryInfo(index).FullName());
    };
}

// Says what is wrong with the archive as a whole; false when anything is.
bool ReportArchive(const TZipReader &reader)
{
    if (reader.Incomplete())
        std::fprintf(stderr, "incomplete archive: entries are missing\n");
    if (reader.Inconsistent())
        std::fprintf(stderr, "inconsistent archive: its end records contradict its directory\n");
    return !reader.Incomplete() && !reader.Inconsistent();
}

int List(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return Usage();
    TZipReader reader;
    reader.DoProcessMessages = false;
    reader.SetZipName(arguments[0]);
    reader.LoadArchiveDirectory();
    for (int i = 0; i < reader.EntryCount(); ++i)
        std::printf("%12lld  %s\n", reader.EntryUncompressedSize(i), qPrintable(reader.EntryFullPath(i)));
    std::printf("%d entries\n", reader.EntryCount());
    return ReportArchive(reader) ? 0 : 1;
}

int Test(const QStringList &arguments)
{
    TZipReader reader;
    QStringList rest;
    int failures = 0;
    PrepareReader(reader, arguments, rest, failures);
    if (rest.size() != 1)
        return Usage();
    reader.SetZipName(rest[0]);
    const bool passed = reader.TestAllEntries();
    std::printf("%d entries tested, %d failed\n", reader.EntryCount(), failures);
    return ReportArchive(reader) && passed && failures == 0 ? 0 : 1;
}

int Extract(const QStringList &arguments)
{
    TZipReader reader;
    QStringList rest;
    int failures = 0;
    PrepareReader(reader, arguments, rest, failures);
    if (rest.size() != 2)
        return Usage();
    reader.SetZipName(rest[0]);
    reader.SetDestDir(rest[1]);
    reader.RecreateDirs = true;
    reader.OverwriteMode = Always;
    reader.DoAll = true;
    const int done = reader.ExtractFiles();
    std::printf("%d entries extracted, %d failed\n", done, failures);
    return ReportArchive(reader) && done == reader.EntryCount() && failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--zlib-only")) {
        zip::UseIsal(false);
        arguments.removeFirst();
    }
    if (arguments.isEmpty())
        return Usage();
    const QString command = arguments.takeFirst();
    try {
        if (command == QLatin1String("zip"))
            return Zip(arguments);
        if (command == QLatin1String("test"))
            return Test(arguments);
        if (command == QLatin1String("list"))
            return List(arguments);
        if (command == QLatin1String("extract"))
            return Extract(arguments);
    } catch (const Exception &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.Message()));
        return 1;
    }
    return Usage();
}
