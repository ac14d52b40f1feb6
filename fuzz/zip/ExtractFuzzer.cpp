// Tests and extracts every entry of arbitrary bytes as an archive through the
// reader's runs, without a password and with the one the seed corpus uses.
// Damaged input may end a run with the engine's exceptions; nothing may land
// outside the destination folder, and no memory target may hold more than
// its entry's uncompressed size.
#include "zip/ZipBufferStream.h"
#include "zip/ZipReader.h"

#include "FuzzInput.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray kSeedPassword = "Kennwort-2025";

const QTemporaryDir &Sandbox()
{
    static const QTemporaryDir folder;
    return folder;
}

QString ArchivePath()
{
    return Sandbox().filePath(QStringLiteral("input.zip"));
}

QString Destination()
{
    return Sandbox().filePath(QStringLiteral("dest"));
}

void ExpectOnlyArchiveAndDestination()
{
    const QStringList names =
        QDir(Sandbox().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (name != QLatin1String("input.zip") && name != QLatin1String("dest"))
            std::abort();
}

void Configure(zip::TZipReader &reader, std::uint8_t settings)
{
    reader.IncompleteZipMode = (settings & 1) ? zip::izAssumeBad : zip::izAssumeNotAZip;
    reader.SortMode = static_cast<zip::TZipSortMode>((settings >> 1) % 8);
    reader.DoProcessMessages = false;
    reader.OnHandleMessage = [](zip::TZipReader &, int, const QString &, const QString &, std::uint32_t,
                                int &) {};
}

void TestAndExtract(const QByteArray &password, std::uint8_t settings)
{
    zip::TZipReader reader;
    Configure(reader, settings);
    reader.Password = password;
    try {
        reader.SetZipName(ArchivePath());
        reader.TestAllEntries();
        for (int i = 0; i < reader.EntryCount(); ++i) {
            QByteArray buffer;
            reader.ExtractToBuffer(buffer, i);
            // Sizes are unsigned 64-bit values in the data path; a Zip64 field
            // of 2^63 or more reads as a negative size here.
            if (static_cast<quint64>(buffer.size()) > static_cast<quint64>(reader.EntryUncompressedSize(i)))
                std::abort();
            zip::TMemoryStream stream;
            reader.ExtractIndexToStream(i, &stream);
        }
        reader.SetDestDir(Destination());
        reader.RecreateDirs = (settings & 0x10) != 0;
        reader.OverwriteMode = zip::Always;
        reader.DoAll = true;
        reader.ExtractFiles();
    } catch (const Exception &) {
        // Refusing damaged input is the expected outcome; crashes are not.
    }
    ExpectOnlyArchiveAndDestination();
    QDir(Destination()).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!fuzzing::WriteInput(ArchivePath(), data, size))
        return 0;
    // The last byte picks the settings, so the corpus reaches every mode.
    const std::uint8_t settings = size > 0 ? data[size - 1] : 0;
    TestAndExtract({}, settings);
    TestAndExtract(kSeedPassword, settings);
    return 0;
}
