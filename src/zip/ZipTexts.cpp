/*
 * Maps the engine's numbered text ids to fixed English texts. ZipText finds an id with a linear
 * search of one table, and ZipTextFmt puts a number in place of the "%d" in the text it gets.
 */
#include "zip/ZipTexts.h"

#include <array>
#include <utility>

namespace zip {

namespace {

// The size in the type must equal the number of pairs: fewer pairs would leave zero-filled slots
// with a null text, and more would not compile.
constexpr std::array<std::pair<int, const char *>, 27> kTexts{{
    {ZS_OpenZipFile, "Open a Zip File"},
    {ZS_ZipFilesFilter, "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files (*.*)|*.*"},
    {ZS_CanceledDestDir, "User canceled Set Desination Directory"},
    {ZS_IndexOutOfRange, "Index %d is out of range"},
    {ZS_UserAborted, "User Aborted Operation"},
    {ZS_IncompleteZip, "Incomplete Zip File"},
    {ZS_NotAValidZip, "Not a valid zip file!"},
    {ZS_InsertDisk, "Please insert disk "},
    {ZS_OfMultiDiskSet, " of the multi-disk set."},
    {ZS_CanceledZipName, "User canceled setting zip file name."},
    {ZS_CanceledZip, "User canceled Zip operation"},
    {ZS_SeekError, "Seek error"},
    {ZS_InvalidSeekOrigin, "Invalid seek origin (%d)"},
    {ZS_PutbackOverflow, "Putback overflow"},
    {ZS_InflateOutOfMemory, "*** inflate out of memory ***"},
    {ZS_PrematureEnd, "Premature end of file reached"},
    {ZS_ReplaceExisting, "Replace existing file "},
    {ZS_FileExistsAlert, "File Exists Alert"},
    {ZS_UnknownMethod, "Unknown Compression Method"},
    {ZS_ZipError, "Zip Error"},
    {ZS_LargerThanUncompressed, "File is larger than uncompressed size!"},
    {ZS_CouldNotCopyFrom, "Could not copy from "},
    {ZS_Error, "Error"},
    {ZS_NotEnoughRoom, "Not enough room to write archive"},
    {ZS_PartsLeftBehind, "The unfinished archive left these parts behind: "},
    {ZS_MultiVolumeComments, "The comments of a multi-volume archive cannot be changed"},
    {ZS_CantWriteUcf, "Cant write uncompressed file"},
}};

} // namespace

QString ZipText(int id)
{
    // A linear scan of 27 pairs that returns the first pair whose number matches.
    for (const auto &[number, text] : kTexts) {
        if (number == id)
            return QString::fromLatin1(text);
    }
    // Ids in the gaps of the numbering, such as 180 or 188, get an empty string, and so does any
    // id outside the table.
    return {};
}

QString ZipTextFmt(int id, qint64 value)
{
    // Every "%d" is replaced, and a text without one comes back unchanged. For example,
    // ZipTextFmt(ZS_IndexOutOfRange, 5) gives "Index 5 is out of range".
    return ZipText(id).replace(QStringLiteral("%d"), QString::number(value));
}

} // namespace zip
