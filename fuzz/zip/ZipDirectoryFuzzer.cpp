// Loads the directory of arbitrary bytes as an archive, through the end
// record search, Zip64 records, central headers and the rebuild from local
// headers, then touches every entry and comment.
#include "zip/ZipReader.h"

#include "FuzzInput.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QString &ArchivePath()
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.zip"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!fuzzing::WriteInput(ArchivePath(), data, size))
        return 0;
    // The last byte picks the settings, so the corpus reaches every mode.
    const std::uint8_t settings = size > 0 ? data[size - 1] : 0;
    zip::TZipReader reader;
    reader.IncompleteZipMode = (settings & 1) ? zip::izAssumeBad : zip::izAssumeNotAZip;
    reader.SortMode = static_cast<zip::TZipSortMode>((settings >> 1) % 8);
    reader.OEMConvert = (settings & 0x10) ? zip::oemNever : zip::oemFlexible;
    try {
        reader.SetZipName(ArchivePath());
        reader.LoadArchiveDirectory();
        reader.ArchiveComment();
        for (int i = 0; i < reader.EntryCount(); ++i) {
            reader.EntryFullPath(i);
            reader.EntryDateTime(i);
            reader.EntryCompressedSize(i);
            reader.EntryUncompressedSize(i);
            reader.EntryComment(i);
        }
    } catch (const Exception &) {
        // Refusing damaged input is the expected outcome; crashes are not.
    }
    return 0;
}
