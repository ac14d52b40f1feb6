#pragma once

#include "functions/ZqCommonClasses.h"

#include <QString>

// File versions and running programs.

// The version from the file's version resource: the product version when its
// text sorts after the file version's text, else the file version; 0.0.0.0
// without a resource.
TVersion GetFileVersion(const QString &path);

// Whether a process of the prefix runs that executable.
bool IsApplicationRunning(const QString &executablePath);
