/*
 * Holds a target application's profiles in the order they were added and hands them out by index.
 * The vector of unique pointers makes the list their only owner, so copying is deleted.
 */
#include "backup/AppProfileList.h"

#include "backup/AppProfile.h"
#include "platform/Exception.h"

TAppProfileList::TAppProfileList() = default;

TAppProfileList::~TAppProfileList() = default;

void TAppProfileList::Add(std::unique_ptr<TAppProfile> profile)
{
    m_profiles.push_back(std::move(profile));
}

void TAppProfileList::Clear()
{
    m_profiles.clear();
}

TAppProfile &TAppProfileList::GetProfile(int index) const
{
    ZqAssert(index >= 0 && index < GetCount(),
             QStringLiteral("Ungültiger Index beim Zugriff auf GetProfile(). Meldung:\r"
                            "Listenindex überschreitet das Maximum (%1)")
                 .arg(index));
    // The assertion above has already rejected negative indexes and indexes at or past GetCount,
    // so this cast to size_t cannot wrap.
    return *m_profiles[static_cast<std::size_t>(index)];
}

int TAppProfileList::GetCount() const
{
    return static_cast<int>(m_profiles.size());
}
