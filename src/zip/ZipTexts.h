#pragma once

#include <QString>

namespace zip {

// The engine's own numbered texts; it needs nothing of the program's string table.
enum ZipTextId {
    ZS_OpenZipFile = 176,
    ZS_ZipFilesFilter = 177,
    ZS_CanceledDestDir = 178,
    ZS_IndexOutOfRange = 179,
    ZS_UserAborted = 181,
    ZS_IncompleteZip = 182,
    ZS_NotAValidZip = 183,
    ZS_InsertDisk = 184,
    ZS_OfMultiDiskSet = 185,
    ZS_CanceledZipName = 186,
    ZS_CanceledZip = 187,
    ZS_SeekError = 190,
    ZS_InvalidSeekOrigin = 191,
    ZS_PutbackOverflow = 192,
    ZS_InflateOutOfMemory = 193,
    ZS_PrematureEnd = 194,
    ZS_ReplaceExisting = 195,
    ZS_FileExistsAlert = 196,
    ZS_UnknownMethod = 197,
    ZS_ZipError = 198,
    ZS_LargerThanUncompressed = 199,
    ZS_CouldNotCopyFrom = 202,
    ZS_Error = 203,
    ZS_NotEnoughRoom = 204,
    ZS_PartsLeftBehind = 205,
    ZS_MultiVolumeComments = 206,
    ZS_CantWriteUcf = 207,
};

// The text of a number from 176 to 207; an empty string for a number without text.
QString ZipText(int id);

// A text whose "%d" stands for a number (179, 191).
QString ZipTextFmt(int id, qint64 value);

} // namespace zip
