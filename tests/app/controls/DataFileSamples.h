#pragma once

#include "backup/outlook/OLDatafile.h"

#include <QString>

namespace fixtures {

// A data file of the user "anna" in her Outlook files folder, as the
// data-file lists show it.
TOLDataFile SampleDataFile(const QString &displayName, const QString &comment, const QString &fileName,
                           bool isDefault);

} // namespace fixtures
