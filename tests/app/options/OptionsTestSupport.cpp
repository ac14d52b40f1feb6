/*
 * Implements the reset and program file of the shared sample machine and the Stored and Store
 * helpers. All of them work on the current-user root of the platform registry store, under AppKey
 * unless another key is given.
 */
#include "OptionsTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace optionstest {

void SharedSampleMachine::Reset()
{
    platform::RegistryStore::Instance().DeleteKey(platform::RootKey::CurrentUser, AppKey);
    // Removes the desktop registration folders and the serravel folder, which holds the per-user
    // protection key, and then the whole config home.
    for (const char *folder : {"applications", "icons", "mime", "serravel"})
        QDir(Prefix().DataHome() + u'/' + QLatin1String(folder)).removeRecursively();
    QDir(Prefix().ConfigHome()).removeRecursively();
}

QString SharedSampleMachine::Program()
{
    const QString relative = QStringLiteral("drive_c/Program Files/Serravel/serravel.exe");
    // The program file is created once per prefix and reused by later tests.
    if (!QFileInfo::exists(Prefix().HostPath(relative)))
        Prefix().WithFile(relative, "program");
    return Prefix().HostPath(relative);
}

std::optional<platform::RegistryValue> Stored(const QString &name, const QString &key)
{
    return platform::RegistryStore::Instance().ReadValue(platform::RootKey::CurrentUser, key, name);
}

void Store(const QString &name, const platform::RegistryValue &value, const QString &key)
{
    ASSERT_TRUE(platform::RegistryStore::Instance().WriteValue(platform::RootKey::CurrentUser, key, name, value));
}

} // namespace optionstest
