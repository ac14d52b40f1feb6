// Tests and extracts every entry of arbitrary bytes as an archive through the
// reader's runs, without a password and with the one the seed corpus uses,
// which OnBadPassword also offers as a second try; also by name and through
// name filters. Damaged input may end a run with the engine's exceptions;
// nothing may land outside the destination folder (three levels down in the
// sandbox, so a name that climbs out is seen), neither beside it nor at the
// place an absolute or climbing name points to, and no memory target may
// hold more than its entry's uncompressed size.
#include "zip/ZipBufferStream.h"
#include "zip/ZipReader.h"

#include "FuzzInput.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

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

const QString kNesting = QStringLiteral("one/two/three");

QString Destination()
{
    return Sandbox().filePath(kNesting + QStringLiteral("/dest"));
}

// Everything in the sandbox outside the destination is the archive and the
// folders that lead to the destination.
void ExpectNothingOutsideTheDestination()
{
    const QString root = Sandbox().path();
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(it.next());
        const bool allowed = relative == QLatin1String("input.zip") || relative == QLatin1String("one")
                             || relative == QLatin1String("one/two") || relative == kNesting
                             || relative == kNesting + QStringLiteral("/dest")
                             || relative.startsWith(kNesting + QStringLiteral("/dest/"));
        if (!allowed)
            std::abort();
    }
}

// The host paths that stored names would reach outside the destination: an
// absolute name taken as it stands, a climbing one from the destination.
QStringList PlacesOutside(const zip::TZipReader &reader)
{
    QStringList places;
    const QString destination = QDir::cleanPath(Destination());
    for (int i = 0; i < reader.EntryCount(); ++i) {
        QString name = reader.EntryFullPath(i);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.size() >= 2 && name[1] == QLatin1Char(':'))
            name = name.mid(2);
        const QString place = QDir::cleanPath(name.startsWith(QLatin1Char('/')) ? name : destination + QLatin1Char('/') + name);
        if (place != destination && !place.startsWith(destination + QLatin1Char('/')))
            places.append(place);
    }
    return places;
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
    bool offered = false;
    reader.OnBadPassword = [&offered](zip::TZipReader &, int, QByteArray &newPassword) {
        if (!std::exchange(offered, true))
            newPassword = kSeedPassword;
    };
    QStringList outside;
    QList<bool> existedBefore;
    try {
        reader.SetZipName(ArchivePath());
        reader.LoadArchiveDirectory();
        outside = PlacesOutside(reader);
        for (const QString &place : outside)
            existedBefore.append(QFileInfo::exists(place));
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
        for (int i = 0; i < reader.EntryCount(); ++i) {
            zip::TMemoryStream stream;
            reader.ExtractToStream(reader.EntryFullPath(i), &stream);
        }
        reader.SetDestDir(Destination());
        reader.RecreateDirs = (settings & 0x10) != 0;
        reader.OverwriteMode = zip::Always;
        reader.FilesList = {QStringLiteral("*.txt"), QStringLiteral("*\\<a-m>*"),
                            reader.EntryCount() > 0 ? reader.EntryFullPath(0) : QString()};
        reader.ExtractFiles();
        ExpectNothingOutsideTheDestination();
        reader.DoAll = true;
        reader.ExtractFiles();
    } catch (const Exception &) {
        // Refusing damaged input is the expected outcome; crashes are not.
    }
    ExpectNothingOutsideTheDestination();
    for (qsizetype i = 0; i < existedBefore.size(); ++i)
        if (!existedBefore[i] && QFileInfo::exists(outside[i]))
            std::abort();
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
