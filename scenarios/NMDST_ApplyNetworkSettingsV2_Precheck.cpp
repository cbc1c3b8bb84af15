/*
 * Looks for devices that fixed-address mode could not serve, before the sending task runs. Run
 * decides in a single pass: RC_Done lets the scenario go on, RC_Failed ends it after the popup
 * request is queued.
 */
#include "scenarios/NMDST_ApplyNetworkSettingsV2_Precheck.h"

#include "foundation/MessageQueue.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

NMDST_ApplyNetworkSettingsV2_Precheck::NMDST_ApplyNetworkSettingsV2_Precheck(int id,
                                                                             NetworkModelDeviceScenarios* scenarios)
    : NMDST_BaseTask(id, scenarios)
{
}

int NMDST_ApplyNetworkSettingsV2_Precheck::Run(bool)
{
    auto document = m_pScenarios->m_pSystemFile;
    // DHCP mode needs no assigned addresses, so there is nothing to check.
    if (document == nullptr || ! document->m_ManualIPForDevices || m_pScenarios->m_DeviceIDs.isEmpty())
        return RC_Done;

    auto& access = m_pScenarios->GetAccess();
    juce::Array<CNM::InstanceID> missingAddress;
    for (const auto& id : m_pScenarios->m_DeviceIDs)
    {
        auto device = access.FindDevice(id);
        // A device that is not online is passed over, and one with an entry in the document gets
        // its address from there, wherever it is now.
        if (device == nullptr || document->m_DeviceInstances.Find(access.GetInstanceName(*device)) != nullptr)
            continue;
        if (! KIP::IsIPMatchingNetworkConfig(access.GetRemoteServerIP(*device), document->m_NetworkAddress,
                                             document->m_NetworkMask))
            missingAddress.add(id);
    }
    if (missingAddress.isEmpty())
        return RC_Done;

    // Nothing has been sent yet: the user assigns the addresses in the popup and synchronises from there.
    MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(missingAddress));
    // The overlay is taken down here because the scenario ends and no later task would do it.
    access.HideProgress();
    return RC_Failed;
}
