/*
 * Maps each index of an Outlook profile's categories to a category ID and to a creator for that
 * category's own class, through one table of thirty slots in index order. OutlookCategoryID and
 * CreateOutlookCategory both read the same slot, so an index's ID and class sit side by side, and
 * both assert on an index outside the table. A separate fixed list gives the order in which a
 * profile creates the categories.
 */
#include "backup/outlook/OutlookCategories.h"

#include "backup/BackupCategory.h"
#include "backup/categories/CommonDataCategories.h"
#include "backup/categories/FirefoxBookmarks.h"
#include "backup/outlook/LookeenData.h"
#include "backup/outlook/OLAccounts.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OneNoteNotebooks.h"
#include "backup/outlook/OutlookFileCategories.h"
#include "backup/outlook/OutlookRegistryCategories.h"
#include "platform/Exception.h"

namespace {

using Creator = std::unique_ptr<TBackupCategory> (*)(TAppProfile &profile, const QString &categoryID);

// The category ID argument is ignored, and each class is created from the profile alone. The
// shared signature lets every slot hold a plain function pointer.
template <class Category>
std::unique_ptr<TBackupCategory> Make(TAppProfile &profile, const QString &)
{
    return TBackupCategory::Create<Category>(profile);
}

struct CategorySlot
{
    const char *categoryID;
    Creator create;
};

// By index.
constexpr std::array<CategorySlot, OutlookCategoryCount> Slots{{
    {"OL_Datafiles", Make<TOLDataFiles>},
    {"OL_MailAccount", Make<TOLMailAccounts>},
    {"OL_ExchangeAccount", Make<TOLExchangeAccounts>},
    {"OL_FaxMobileAccount", Make<TOLFaxMobileAccounts>},
    {"OL_RSSFeeds", Make<TOLRSSFeeds>},
    {"OL_SenderSettings", Make<TOLSenderSettings>},
    {"Common_WinContacts", Make<TBCWindowsContacts>},
    {"Common_WindowsAddressBook", Make<TBCWindowsAddressBook>},
    {"OL_OfflineAddressBook", Make<TOLOfflineAddressBook>},
    {"OL_Signatures", Make<TOLSignatures>},
    {"OL_Categories", Make<TOLCategories>},
    {"OL_Templates", Make<TOLTemplates>},
    {"OL_Nicknames", Make<TOLNicknames>},
    {"OL_Forms", Make<TOLForms>},
    {"OL_Settings", Make<TOLSettings>},
    {"OL_MenuBar", Make<TOLMenuBarSettings>},
    {"OL_OutlookBar", Make<TOLOutlookBar>},
    {"OL_NaviBar", Make<TOLNavBar>},
    {"Common_WinCalendars", Make<TBCWinCalendars>},
    {"OL_Dictionary", Make<TOLDictionary>},
    {"OL_CorrectionLists", Make<TOLCorrectionLists>},
    {"OL_PrinterSettings", Make<TOLPrinterSettings>},
    {"OL_VBAProjects", Make<TOLVBAProjects>},
    {"Common_FirefoxBookmarks", Make<TBCFirefoxBM>},
    {"Common_IEFavorites", Make<TBCIEFavorites>},
    {"Common_IECookieSettings", Make<TBCIECookieSettings>},
    {"Common_IESiteSettings", Make<TBCIESiteSettings>},
    {"OL_Ribbons", Make<TOLRibbons>},
    {"OL_OneNoteNotebooks", Make<TOneNoteNotebooks>},
    {"OL_LookeenData", Make<TLookeenData>},
}};

const CategorySlot &SlotAt(int index)
{
    // Checked before indexing, because std::array's operator[] does no bounds check.
    ZqAssert(index >= 0 && index < OutlookCategoryCount, QStringLiteral("Index Error"));
    return Slots[std::size_t(index)];
}

} // namespace

QString OutlookCategoryID(int index)
{
    return QString::fromLatin1(SlotAt(index).categoryID);
}

const std::array<int, OutlookCategoryCount> &OutlookCategoryCreationOrder()
{
    // Only 21 and 22 trade places, so the printer settings are created after the VBA projects;
    // every other index keeps its own position.
    static const std::array<int, OutlookCategoryCount> order{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                             20, 22, 21, 23, 24, 25, 26, 27, 28, 29};
    return order;
}

std::unique_ptr<TBackupCategory> CreateOutlookCategory(int index, TAppProfile &profile)
{
    const CategorySlot &slot = SlotAt(index);
    // The ID is converted from Latin-1 on each call and passed on, although Make does not use it.
    return slot.create(profile, QString::fromLatin1(slot.categoryID));
}
