// Zips files with TZipWriter and tests archives with TZipReader and the
// entry data path, for benchmarks against the peer tools.
//
//   serravel_zip_tool zip [-N] [-P password] [-aes 1|2|3] ARCHIVE FILE...
//   serravel_zip_tool test [-P password] ARCHIVE

#include "zip/ZipEntryDecoder.h"
#include "zip/ZipWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace zip;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: serravel_zip_tool zip [-0..-9] [-P password] [-aes 1|2|3] ARCHIVE FILE...\n"
                         "       serravel_zip_tool test [-P password] ARCHIVE\n");
    return 2;
}

int Zip(const QStringList &arguments)
{
    TZipWriter writer;
    writer.DoProcessMessages = false;
    writer.OnSkippingFile = [](TZipReader &, TSkipReason reason, const QString &name, int, bool &) {
        std::fprintf(stderr, "skipped (%d): %s\n", static_cast<int>(reason), qPrintable(name));
    };
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("-P") && i + 1 < arguments.size())
            writer.Password = ZipPassword(arguments[++i]);
        else if (argument == QLatin1String("-aes") && i + 1 < arguments.size())
            writer.EncryptStrength = static_cast<TEncryptStrength>(arguments[++i].toInt());
        else if (argument.size() == 2 && argument[0] == QLatin1Char('-') && argument[1].isDigit())
            writer.PackLevel = argument[1].digitValue();
        else
            files.append(argument);
    }
    if (files.size() < 2)
        return Usage();
    writer.SetZipName(files.takeFirst());
    writer.FilesList = files;
    const int written = writer.CompressFiles();
    std::printf("%d entries written\n", written);
    return written > 0 ? 0 : 1;
}

int Test(const QStringList &arguments)
{
    QByteArray password;
    QString archiveName;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-P") && i + 1 < arguments.size())
            password = ZipPassword(arguments[++i]);
        else
            archiveName = arguments[i];
    }
    if (archiveName.isEmpty())
        return Usage();
    TZipReader reader;
    reader.DoProcessMessages = false;
    reader.SetZipName(archiveName);
    reader.LoadArchiveDirectory();
    TLFNFileStream archive(archiveName, 1024 * 1024, false, fmOpenRead | fmShareDenyNone);
    int failures = 0;
    for (int i = 0; i < reader.EntryCount(); ++i) {
        TZipHeaderInfo local;
        const TZipHeaderInfo &entry = reader.EntryInfo(i);
        archive.Seek(entry.GetLocalHeaderOffset(), soBeginning);
        if (!local.ReadLocalHeader(archive)) {
            ++failures;
            continue;
        }
        archive.Seek(entry.GetLocalHeaderOffset() + local.LocalHeaderSize(), soBeginning);
        TEntryData data;
        data.method = entry.CompressionMethod;
        data.flags = entry.Flag;
        data.dosDateTime = entry.ModifDateTime;
        data.crc = entry.CRC32;
        data.compressedSize = static_cast<std::uint64_t>(entry.GetCompressedSize());
        data.uncompressedSize = static_cast<std::uint64_t>(entry.GetUncompressedSize());
        data.aesStrength = entry.HasAERecord() && entry.IsEncrypted() ? entry.AESStrength : 0;
        const auto read = [&](std::span<std::uint8_t> target) {
            return static_cast<std::size_t>(std::max<qint64>(
                0, archive.Read(target.data(), static_cast<qint64>(target.size()))));
        };
        TEntryDecoder decoder(data);
        bool ok = !data.IsEncrypted() || decoder.CheckPassword(password, read) == TPasswordCheck::Passed;
        ok = ok && decoder.Decode(read, [](std::span<const std::uint8_t>) {}).outcome == TEntryOutcome::Ok;
        if (!ok) {
            std::fprintf(stderr, "bad entry: %s\n", qPrintable(entry.FullName()));
            ++failures;
        }
    }
    std::printf("%d entries tested, %d failed\n", reader.EntryCount(), failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Usage();
    const QString command = arguments.takeFirst();
    try {
        if (command == QLatin1String("zip"))
            return Zip(arguments);
        if (command == QLatin1String("test"))
            return Test(arguments);
    } catch (const Exception &error) {
        std::fprintf(stderr, "error: %s\n", qPrintable(error.Message()));
        return 1;
    }
    return Usage();
}
