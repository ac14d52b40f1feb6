/*
 * Builds a real archive for tests. Each entry's data is written to its own temporary source file,
 * and the zip writer compresses these files. Its start callback renames each file to the entry's
 * archive path and comment. The hash maps each source path back to its entry, because the callback
 * only receives the source path.
 */
#include "BackupArchive.h"

#include "zip/ZipWriter.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testmodel {

void WriteBackup(const QString &file, const std::vector<BackupEntry> &entries, const QByteArray &archiveComment,
                 const QByteArray &password, zip::TEncryptStrength strength)
{
    // Each entry's data goes into a source file of its own name; the entry
    // gets its path and comment when the writer starts it.
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    QHash<QString, const BackupEntry *> entryOf;
    zip::TZipWriter writer;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        // Source names come from the index, so they stay distinct even when two entries share a
        // path.
        const QString source = sources.filePath(QString("file%1.bin").arg(index));
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(entries[index].data), entries[index].data.size());
        entryOf.insert(source, &entries[index]);
        writer.FilesList.append(source);
    }
    writer.OnStartZip = [&entryOf](zip::TZipWriter &, const QString &source, zip::TZipHeaderInfo &header, bool &) {
        const BackupEntry &entry = *entryOf.value(source);
        // Splits at the last backslash: "Mail\\a.pst" gives 4 + 1 = 5, so directory "Mail\\" and
        // name "a.pst". A path without a backslash gives -1 + 1 = 0, an empty directory and the
        // whole path as name.
        const qsizetype split = entry.path.lastIndexOf(u'\\') + 1;
        header.SetEntryDirectory(entry.path.left(split));
        header.SetEntryName(entry.path.mid(split));
        header.SetEntryComment(entry.comment);
    };
    writer.SetZipName(file);
    writer.Password = password;
    writer.EncryptStrength = strength;
    writer.SetArchiveComment(archiveComment);
    // The writer returns how many files it stored, and every entry must have been stored.
    ASSERT_EQ(writer.CompressFiles(), int(entries.size()));
}

} // namespace testmodel
