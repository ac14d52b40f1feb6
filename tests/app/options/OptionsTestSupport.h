#pragma once

#include "app/shell/OLBackupAppManager.h"
#include "fixtures/SampleMachine.h"
#include "platform/RegistryStore.h"

#include <QString>

#include <memory>
#include <optional>

namespace optionstest {

inline const QString AppKey = QStringLiteral("Software\\Varnholt Software\\Serravel");
inline const QString MessagesKey = AppKey + QStringLiteral("\\Messages");

// The product's application manager with its identity set, as the options
// manager finds it when the application manager creates it.
class IdentifiedApp : public TOLBackupAppManager
{
public:
    explicit IdentifiedApp(const QString &program) : TOLBackupAppManager(QStringList{program}) { SetIdentity(); }
};

// The sample Outlook machine, shared by the tests of a suite; each test
// starts without the application's key and without desktop registrations.
class SharedSampleMachine
{
public:
    static void Create() { s_machine = std::make_unique<fixtures::SampleMachine>(); }
    static void Destroy() { s_machine.reset(); }
    static fixtures::TemporaryPrefix &Prefix() { return s_machine->Prefix(); }
    // Forgets the options, remembered answers, desktop registrations and the
    // per-user key of the data protection.
    static void Reset();
    // The program file inside the prefix, as a host path.
    static QString Program();

private:
    static inline std::unique_ptr<fixtures::SampleMachine> s_machine;
};

std::optional<platform::RegistryValue> Stored(const QString &name, const QString &key = AppKey);
void Store(const QString &name, const platform::RegistryValue &value, const QString &key = AppKey);

} // namespace optionstest
