#pragma once

#include "backup/outlook/OutlookProfile.h"

// The profile an older-format backup describes: the same 30 category
// indices, whose categories find their files by name anywhere in the
// archive. Kinds of data the older format did not have are empty categories.
class TOutlookProfileVx : public TOutlookProfile
{
public:
    using TOutlookProfile::TOutlookProfile;

protected:
    void CreateCategories() override;
};
