/*
 * Builds a data file record for list tests, with its system path under a fixed user folder and a
 * path list holding only that path.
 */
#include "DataFileSamples.h"

namespace fixtures {

TOLDataFile SampleDataFile(const QString &displayName, const QString &comment, const QString &fileName,
                           bool isDefault)
{
    TOLDataFile file;
    file.DisplayName = displayName;
    file.Comment = comment;
    file.SystemPath = QStringLiteral("C:\\users\\anna\\Documents\\Outlook Files\\") + fileName;
    file.Paths = {file.SystemPath};
    file.IsDefault = isDefault;
    return file;
}

} // namespace fixtures
