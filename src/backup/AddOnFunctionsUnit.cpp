#include "backup/AddOnFunctionsUnit.h"

#include "backup/AddOnComponent.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFunctions.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int kRunning = 1;
constexpr int kStopped = 0;

// The registered server file of the component; empty when it is not registered.
QString RegisteredServerFile()
{
    return RegReadString(HKEY_CLASSES_ROOT, QStringLiteral("\\CLSID\\") + AddOnClassID + QStringLiteral("\\InprocServer32"),
                         QString(), QString());
}

// An instance of the installed component; null when the add-on is not
// installed or no instance can be created.
std::unique_ptr<TAddOnComponent> CreateInstalledComponent()
{
    try {
        const QString serverFile = RegisteredServerFile();
        if (serverFile.isEmpty() || !FileExistsQuiet(serverFile))
            return nullptr;
        return std::make_unique<TAddOnComponent>(serverFile);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Runs the call on an installed component; the fallback when there is none
// or the call raises.
template <class Result, class Call>
Result WithComponent(Result fallback, Call call)
{
    const std::unique_ptr<TAddOnComponent> component = CreateInstalledComponent();
    if (!component)
        return fallback;
    try {
        return call(*component);
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace

bool IsAddOnInstalled()
{
    return CreateInstalledComponent() != nullptr;
}

bool IsAddOnRunning()
{
    return WithComponent(false, [](TAddOnComponent &c) { return c.GetState() == kRunning; });
}

bool StartAddOn()
{
    return WithComponent(false, [](TAddOnComponent &c) {
        c.Start();
        return c.GetState() == kRunning;
    });
}

bool StopAddOn()
{
    return WithComponent(false, [](TAddOnComponent &c) {
        c.Stop();
        return c.GetState() == kStopped;
    });
}

QString GetAddOnVersion()
{
    return WithComponent(QStringLiteral("0.0.0.0"), [](TAddOnComponent &c) {
        const QString digits = QString::number(c.GetVersion());
        return digits.left(1) + QLatin1Char('.') + digits.mid(1, 3);
    });
}

void RegisterAddOnApplication(const QString &executablePath)
{
    WithComponent(false, [&](TAddOnComponent &c) {
        QCoreApplication::processEvents();
        const bool registered = c.RegisterApplicationOk(executablePath);
        QCoreApplication::processEvents();
        return registered;
    });
}

TAddOnAutoRun::TAddOnAutoRun(bool doAutoRun)
{
    if (doAutoRun && IsAddOnInstalled() && !IsAddOnRunning())
        m_startedByUs = StartAddOn();
    m_running = IsAddOnRunning();
}

TAddOnAutoRun::~TAddOnAutoRun()
{
    if (m_startedByUs && IsAddOnRunning())
        StopAddOn();
}
