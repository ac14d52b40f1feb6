/*
 * Wraps one instance of the add-on's platform interface. Each call passes its HRESULT to Check,
 * which raises EOleException naming the operation. The constructor raises when creation yields no
 * interface. RegisterApplication catches the failure and records it in m_registered instead.
 */
#include "backup/AddOnComponent.h"

namespace {

void Check(platform::HResult result, const char *operation)
{
    if (platform::Failed(result))
        throw EOleException(QStringLiteral("The add-on's %1 failed (HRESULT 0x%2)")
                                .arg(QLatin1String(operation))
                                .arg(quint32(result), 8, 16, QLatin1Char('0')));
}

} // namespace

TAddOnComponent::TAddOnComponent(const QString &serverFile)
    : m_interface(platform::AddOnComponents().Create(serverFile))
{
    if (!m_interface)
        throw EOleException(QStringLiteral("The add-on's component cannot be created from %1").arg(serverFile));
}

int TAddOnComponent::GetState()
{
    int state = 0;
    Check(m_interface->GetState(state), "state query");
    return state;
}

void TAddOnComponent::Start()
{
    Check(m_interface->Start(), "start");
}

void TAddOnComponent::Stop()
{
    Check(m_interface->Stop(), "stop");
}

void TAddOnComponent::RegisterApplication(const QString &executablePath)
{
    // Set before the call and cleared when the call raises, so the flag always reflects the last
    // registration attempt.
    m_registered = true;
    try {
        Check(m_interface->RegisterApplication(executablePath), "program registration");
    } catch (const std::exception &) {
        m_registered = false;
    }
}

bool TAddOnComponent::RegisterApplicationOk(const QString &executablePath)
{
    RegisterApplication(executablePath);
    return m_registered;
}

int TAddOnComponent::GetVersion()
{
    int version = 0;
    Check(m_interface->GetVersion(version), "version query");
    return version;
}
