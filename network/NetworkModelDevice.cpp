#include "network/NetworkModelDevice.h"

#include "network/NetworkModel.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMTime.h"

bool NetworkModelDevice::_IsAccessible() const
{
    // Reachable through one of the engine's interfaces: the address lies in the subnet of one of them.
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr && m_pRemoteApp != nullptr
           && model->GetEngine().GetPorts().IsIPReachable(m_pRemoteApp->GetFirstAccessAddress());
}

bool NetworkModelDevice::IsReadyToCommunicate() const
{
    if (m_pRemoteApp == nullptr)
        return false;
    juce::uint32 firstHeard = 0;
    CNM::RemoteAppPresenceStatus presence = CNM::PS_Dead;
    {
        CNM::ScopedLock l(m_pRemoteApp->m_Lock);
        firstHeard = m_pRemoteApp->m_PresenceStartMs;
        presence = m_pRemoteApp->m_PresenceStatus;
    }
    if (firstHeard == 0 || presence > CNM::PS_Present)
        return false;
    // The engine's clock wraps: the difference is taken in 32 bits.
    if ((juce::uint32)(CNM::GetMillisecondCounter() - firstHeard) <= ReadyDelayMs)
        return false;
    return _IsAccessible();
}

KIP NetworkModelDevice::GetRemoteServerIP() const
{
    KIP ip;
    if (m_pRemoteApp == nullptr)
    {
        ip.SetFromString("0.0.0.0");
        return ip;
    }
    ip.SetFromString(juce::String(m_pRemoteApp->GetFirstAccessAddress().toString().c_str()));
    return ip;
}

void NetworkModelDevice::SendGeneralPurposeString(juce::int32 id, const juce::String& text, bool forceMulticast)
{
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr || m_pRemoteApp == nullptr)
        return;
    const CNM::String payload(text.toRawUTF8());
    if (! forceMulticast && id != GPSID_NetworkSettings && _IsAccessible())
    {
        m_pRemoteApp->_QueueMessage(new CNM::MsgGeneralPurposeString((juce::uint32) id, payload));
        return;
    }
    CNM::MsgGeneralPurposeString message((juce::uint32) id, payload);
    model->GetEngine().SendToInstanceID(m_pRemoteApp->GetInstanceID(), message, true, false);
}
