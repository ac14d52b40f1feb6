#pragma once

#include "functions/ZqCommonClasses.h"
#include "functions/ZqCommonTypes.h"

#include <optional>

// 0 when equal up to the depth, 1 when the first is greater, 2 when it is
// smaller. Depth 0 compares all four numbers, depth 2 Major and Minor, any
// other depth Major only.
int CompareVersions(const TVersion &first, const TVersion &second, int depth);
int CompareVersionText(const TVersion &version, const QString &versionText, int depth);

// The Office version of a program version's major number (9 to 14);
// ovUnknown for any other number or no version.
TOfficeVersion OfficeVersionOf(const std::optional<TVersion> &version);
