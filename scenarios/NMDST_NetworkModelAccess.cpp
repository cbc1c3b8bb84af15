#include "scenarios/NMDST_NetworkModelAccess.h"

#include "network/NetworkModel.h"
#include "widgets/popups/ProgressOverlay.h"

NetworkModelDevice::Ptr NMDST_NetworkModelAccess::FindDevice(const CNM::InstanceID& id)
{
    if (NetworkModel::m_pInstance == nullptr)
        return nullptr;
    for (auto* device : NetworkModel::m_pInstance->GetDevices().GetDevices())
        if (GetInstanceID(*device) == id)
            return device;
    return nullptr;
}

CNM::InstanceID NMDST_NetworkModelAccess::GetInstanceID(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? app->GetInstanceID() : CNM::InstanceID();
}

juce::String NMDST_NetworkModelAccess::GetInstanceName(NetworkModelDevice& device)
{
    return device.GetInstanceName();
}

int NMDST_NetworkModelAccess::GetDeviceType(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? int(app->GetIdentity().ModelCode) : 0;
}

KIP NMDST_NetworkModelAccess::GetRemoteServerIP(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    KIP ip;
    ip.SetFromString(app != nullptr ? juce::String(app->GetFirstAccessAddress().toString().c_str()) : "0.0.0.0");
    return ip;
}

juce::uint32 NMDST_NetworkModelAccess::GetStatusWord(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    if (app == nullptr)
        return 0;
    const CNM::ScopedLock sl(app->m_Lock);
    return app->m_StatusWord;
}

CNM::RemoteAppPresenceStatus NMDST_NetworkModelAccess::GetPresenceStatus(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? app->GetPresenceStatus() : CNM::PS_Lost1st;
}

bool NMDST_NetworkModelAccess::IsProgressShown()
{
    return ProgressOverlay::m_pInstance != nullptr && ProgressOverlay::m_pInstance->IsShown();
}

void NMDST_NetworkModelAccess::ShowProgress(int animation, const juce::String& text, float progress)
{
    ProgressOverlay::Show(animation, text, progress);
}

void NMDST_NetworkModelAccess::HideProgress()
{
    ProgressOverlay::Hide();
}

void NMDST_NetworkModelAccess::ShowMessage(const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, text);
}
