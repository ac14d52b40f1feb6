/*
 * Builds the older-format profile's categories with the Vx factory, in the shared creation order.
 */
#include "backup/outlook/OutlookProfileVx.h"

#include "backup/outlook/OutlookCategories.h"
#include "backup/outlook/OutlookCategoriesVx.h"

void TOutlookProfileVx::CreateCategories()
{
    // Each index gets its category from CreateOutlookCategoryVx, so the older format fills the
    // same slots that a current-format profile fills.
    for (int index : OutlookCategoryCreationOrder())
        SetCategory(index, CreateOutlookCategoryVx(index, *this));
}
