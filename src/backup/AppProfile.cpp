/*
 * Implements the base profile. The constructors set up only the members; Create or
 * CreateFromReader then runs the virtual steps on the complete object: identity, the number of
 * category slots, and filling from the system or from the reader. Categories live in a vector of
 * slots sized by SetCategoryCount. SetCategory and GetCategory assert that the index lies within
 * the count. RecreateCategories empties every slot and lets the subclass's CreateCategories fill
 * them again.
 */
#include "backup/AppProfile.h"

#include "backup/BackupCategory.h"
#include "backup/BackupFileReader.h"
#include "backup/BackupTargetApplication.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Exception.h"

TAppProfile::TAppProfile(ConstructionKey, TBackupTargetApplication &application)
    : m_targetApp(&application), m_appVersion(application.Version()), m_fromBackupFile(false)
{
}

TAppProfile::TAppProfile(ConstructionKey, TBackupFileReader &reader)
    : m_ownTargetApp(TBackupTargetApplication::Create()),
      m_targetApp(m_ownTargetApp.get()),
      m_reader(&reader),
      m_appVersion(reader.SourceAppVersion()),
      m_fromBackupFile(true)
{
}

TAppProfile::~TAppProfile() = default;

void TAppProfile::ConstructLive(const QString &id, const QString &registryKey, const QString &storeRoot)
{
    m_registryKey = registryKey;
    m_id = id;
    m_storeRoot = storeRoot;
    // An empty store root stays empty and gets no trailing backslash.
    if (!m_storeRoot.isEmpty()) {
        m_storeRoot = AddTrailingBackslash(m_storeRoot);
        ExpandPathPlaceholders(m_storeRoot);
    }
    SetIdentity();
    InitCategoryCount();
    InitFromSystem();
}

void TAppProfile::ConstructFromReader()
{
    SetIdentity();
    InitCategoryCount();
    InitFromBackupFile();
}

void TAppProfile::SetIdentity() {}

void TAppProfile::InitFromSystem()
{
    // Only a target application that is set up allows categories.
    m_canHaveCategories = m_targetApp->IsSetUp();
    m_isDefault = false;
    m_name.clear();
    m_id.clear();
}

void TAppProfile::InitFromBackupFile()
{
    m_canHaveCategories = true;
    m_isDefault = m_reader->IsDefault();
    m_name = m_reader->Name();
    m_id = m_reader->ID();
}

void TAppProfile::InitCategoryCount()
{
    SetCategoryCount(0);
}

void TAppProfile::SetCategoryCount(int count)
{
    m_categoryCount = count;
    // Resizing keeps the existing slots: growing from 3 to 5 adds two null slots, while shrinking
    // frees the categories past the new count.
    m_categories.resize(static_cast<std::size_t>(count));
}

void TAppProfile::SetCategory(int index, std::unique_ptr<TBackupCategory> category)
{
    ZqAssert(index >= 0 && index < m_categoryCount, QStringLiteral("Index Error"));
    m_categories[static_cast<std::size_t>(index)] = std::move(category);
}

TBackupCategory *TAppProfile::GetCategory(int index) const
{
    ZqAssert(index >= 0 && index < m_categoryCount, QStringLiteral("Index Error"));
    return m_categories[static_cast<std::size_t>(index)].get();
}

void TAppProfile::RecreateCategories()
{
    // The slots are reset rather than removed, so the count and the indexes stay valid even when
    // no categories are created again.
    for (auto &category : m_categories)
        category.reset();
    if (m_canHaveCategories)
        CreateCategories();
}

QString TAppProfile::GetAppRegKey() const
{
    return m_targetApp->AppRegKey();
}
