// Zips files with TZipWriter and tests archives with TZipReader and the
// entry data path, for benchmarks against the peer tools.
//
//   serravel_zip_tool zip [-N] [-P password] [-aes 1|2|3] ARCHIVE FILE...
//   serravel_zip_tool test [-P password] ARCHIVE

#include "zip/ZipCrypto.h"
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
    reader.Password = password;
    reader.SetZipName(archiveName);
    int failures = 0;
    const auto report = [&failures](const QString &name) {
        std::fprintf(stderr, "bad entry: %s\n", qPrintable(name));
        ++failures;
    };
    reader.OnSkippingFile = [&](TZipReader &, TSkipReason, const QString &name, int, bool &) { report(name); };
    reader.OnBadCRC = [&](TZipReader &self, std::uint32_t, std::uint32_t, int index) {
        report(self.EntryInfo(index).FullName());
    };
    const bool passed = reader.TestAllEntries();
    std::printf("%d entries tested, %d failed\n", reader.EntryCount(), failures);
    return passed && failures == 0 ? 0 : 1;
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
