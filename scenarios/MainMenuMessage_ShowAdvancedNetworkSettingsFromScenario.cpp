/*
 * Makes two requests comparable by their device lists: both the byte comparison and the hash take
 * the ids in list order, so requests that compare equal also hash equal, and the same devices in
 * another order count as a different request.
 */
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"

#include <cstring>

MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(
    const juce::Array<CNM::InstanceID>& deviceIDs)
    : MessageBaseClass(0, TypeId, "Msg_ShowAdvancedNetworkSettingsFromScenario"), m_DeviceIDs(deviceIDs)
{
}

bool MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::_ComparePayload(MessageBaseClass* other)
{
    auto* same = dynamic_cast<MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario*>(other);
    // The size test comes first because the loop below uses one index for both arrays.
    if (same == nullptr || same->m_DeviceIDs.size() != m_DeviceIDs.size())
        return false;
    for (int i = 0; i < m_DeviceIDs.size(); ++i)
        if (std::memcmp(same->m_DeviceIDs.getReference(i).m_Bytes, m_DeviceIDs.getReference(i).m_Bytes,
                        sizeof(m_DeviceIDs.getReference(i).m_Bytes))
            != 0)
            return false;
    return true;
}

bool MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::_GetPayloadHash(juce::uint64& hash)
{
    // FNV-1a over the ids' bytes in order: equal lists give equal hashes.
    hash = 14695981039346656037ull;
    // An empty list leaves the start value as its hash, which is still a valid answer.
    for (const auto& id : m_DeviceIDs)
        for (auto byte : id.m_Bytes)
            hash = (hash ^ byte) * 1099511628211ull;
    return true;
}
