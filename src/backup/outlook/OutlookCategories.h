#pragma once

#include <QString>

#include <array>
#include <memory>

class TAppProfile;
class TBackupCategory;

inline constexpr int OutlookCategoryCount = 30;

// The category ID at each index of an Outlook profile; the indices are part
// of the parameter-file format.
QString OutlookCategoryID(int index);

// The order in which a profile creates its categories: by index, except that
// the VBA projects (22) come before the printer settings (21).
const std::array<int, OutlookCategoryCount> &OutlookCategoryCreationOrder();

// The category of that index, of its own class, for the profile.
std::unique_ptr<TBackupCategory> CreateOutlookCategory(int index, TAppProfile &profile);
