/*
 * Compares the network settings of the scenario's devices with the document, sends the differing
 * ones their target and follows them through restart and check. The first Run only builds the item
 * list and sends nothing; later runs leave the work to the base's Process, for which DoOperation
 * and DoCheckOnRecovered are the hooks. An item carries its target mode and address from that
 * first pass to the send and the check, while mask and gateway are read from the document again at
 * both. A check that answers IS_StartAgain leads to another send.
 */
#include "scenarios/NMDST_ApplyNetworkSettingsV2.h"

#include "foundation/NSLogger.h"
#include "scenarios/NMDST_WaitForDeviceReset.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

const char* const NMDST_ApplyNetworkSettingsV2::Texts::applying = "Applying network settings...";

namespace
{
constexpr int kProgressAnimation = 4;
const char* const kLogSource = "ApplyNetworkSettings scenario";

void LogInfo(const juce::String& event, const juce::String& details)
{
    NSLogger::Write(NSLogger::LevelInfo, kLogSource, event, details);
}

void LogError(const juce::String& event, const juce::String& details)
{
    NSLogger::Write(NSLogger::LevelError, kLogSource, event, details);
}
} // namespace

NMDST_ApplyNetworkSettingsV2::NMDST_ApplyNetworkSettingsV2(int id, NetworkModelDeviceScenarios* scenarios)
    : NMDST__BaseDeviceRecoverAfterResetTask(id, scenarios)
{
}

// The base fills a plain DeviceStatusItem, whose fields are copied into the base part of a new
// ANSItem; the added fields keep their defaults (mode -1, null address). The plain item is freed
// here, and the caller takes over the returned one.
NMDST__BaseDeviceRecoverAfterResetTask::DeviceStatusItem*
NMDST_ApplyNetworkSettingsV2::_CreateItem(NetworkModelDevice& device)
{
    std::unique_ptr<DeviceStatusItem> filled(NMDST__BaseDeviceRecoverAfterResetTask::_CreateItem(device));
    auto item = std::make_unique<ANSItem>();
    static_cast<DeviceStatusItem&>(*item) = *filled;
    return item.release();
}

// Swaps the label at the front of the base's text for "Set Cfg". This relies on the base text
// starting with the IS_Operation label and "(": were the label "Abc", "Abc(2)" would become "Set
// Cfg(2)".
juce::String NMDST_ApplyNetworkSettingsV2::GetStatusDescription()
{
    const juce::String operation = juce::String(kStateLabels[IS_Operation]) + "(";
    const auto text = NMDST__BaseDeviceRecoverAfterResetTask::GetStatusDescription();
    return "Set Cfg(" + text.substring(operation.length());
}

// With first set, this rebuilds the list from scratch and ends at once when no device differs or
// no document is open. Later calls drive the items until Process reports the end, then give
// RC_Done, or RC_Failed if devices were given up.
int NMDST_ApplyNetworkSettingsV2::Run(bool first)
{
    auto& access = _Access();
    if (first)
    {
        _ClearItems();
        m_ResetPhase = 0;
        auto document = m_pScenarios->m_pSystemFile;
        if (document == nullptr)
            return RC_Done;
        const bool fixed = document->m_ManualIPForDevices;
        const KIP mask = document->m_NetworkMask;
        const KIP gateway = document->m_Gateway;

        for (const auto& id : m_pScenarios->m_DeviceIDs)
        {
            auto device = access.FindDevice(id);
            if (device == nullptr)
                continue;
            NMDST_DeviceAccess::NetworkSettingsRecord record;
            // The result is not tested: without a valid record the defaults stay (dhcp false, null
            // addresses), so in DHCP mode such a device counts as differing and is sent the
            // setting.
            access.GetNetworkSettingsRecord(*device, record);
            // -1 means nothing to send. It also stays for a device without an entry in the
            // document in fixed mode, since there is no address to give it.
            int mode = -1;
            KIP target { KIP::nullIP };
            if (! fixed)
            {
                if (! record.dhcp)
                    mode = 0;
            }
            else if (auto entry = document->m_DeviceInstances.Find(access.GetInstanceName(*device)))
            {
                target = entry->m_Address;
                // Both the address the device is heard from and the one in its record must match;
                // a single difference in mode, address, mask or gateway is enough to send the
                // whole set.
                if (record.dhcp || ! access.GetRemoteServerIP(*device).CompareFields(target)
                    || ! record.ip.CompareFields(target) || ! record.mask.CompareFields(mask)
                    || ! record.gateway.CompareFields(gateway))
                    mode = 1;
            }
            if (mode < 0)
                continue;
            // The cast holds because this class's _CreateItem makes an ANSItem.
            auto* item = static_cast<ANSItem*>(m_Items.add(_CreateItem(*device)));
            item->m_Mode = mode;
            item->m_TargetIP = target;
        }
        if (m_Items.isEmpty())
            return RC_Done;
        m_LastActivity = access.GetMillisecondCounter();
        m_LastProgress = 0.0f;
        access.ShowProgress(kProgressAnimation, juce::translate(Texts::applying), 0.0f);
        return RC_Retry1000ms;
    }

    if (Process())
    {
        if (m_GivenUp.isEmpty())
            return RC_Done; // the overlay stays for the next task
        // Devices that did not come back cannot have their settings: named, and the scenario fails.
        access.HideProgress();
        access.ShowMessage(juce::translate(NMDST_WaitForDeviceReset::Texts::givenUpTitle),
                           juce::translate(NMDST_WaitForDeviceReset::Texts::givenUpDevices)
                               + m_GivenUp.joinIntoString("\n"));
        return RC_Failed;
    }

    float progress = 0.0f;
    if (! m_Items.isEmpty())
    {
        int sum = 0;
        for (auto* item : m_Items)
            sum += item->m_State;
        // The mean item state divided by 9: two devices in states 3 and 6 give 9 / 2 / 9 = 0.5.
        // The casts keep the division from dropping the fraction.
        progress = float(sum) / float(m_Items.size()) / 9.0f;
    }
    // The overlay is refreshed only when the figure has changed, or when something else has hidden
    // it in the meantime.
    if (progress != m_LastProgress || ! access.IsProgressShown())
    {
        m_LastProgress = progress;
        access.ShowProgress(kProgressAnimation, juce::translate(Texts::applying), progress);
    }
    return RC_Retry1000ms;
}

// Sends one device its target settings. An item with mode -1 passes through without a send.
void NMDST_ApplyNetworkSettingsV2::DoOperation(NetworkModelDevice::Ptr device, DeviceStatusItem& statusItem)
{
    auto* item = dynamic_cast<ANSItem*>(&statusItem);
    auto document = m_pScenarios->m_pSystemFile;
    if (item == nullptr || device == nullptr || document == nullptr)
        return;
    auto& access = _Access();
    const auto name = access.GetInstanceName(*device);
    // Cleared before the send, also on a resend, so that the next check asks the device again and
    // does not judge the answer to an earlier round.
    item->m_bSettingsAskedAfterRestart = false;
    if (item->m_Mode == 1)
    {
        LogInfo("Set Fixed IP mode", name + ",IP:" + item->m_TargetIP.ToString()
                                         + ",Mask:" + document->m_NetworkMask.ToString()
                                         + ",GW:" + document->m_Gateway.ToString());
        access.SendNetworkConfig(*device, false, item->m_TargetIP, document->m_NetworkMask, document->m_Gateway);
    }
    else if (item->m_Mode == 0)
    {
        LogInfo("Set DHCP mode", name);
        access.SendNetworkConfig(*device, true, KIP::nullIP, KIP::nullIP, KIP::nullIP);
    }
}

// Returning the item's present state means "not decided yet": the first call after a send only
// asks for the settings, and later calls wait for a valid record. After that the answer is IS_Done
// or IS_StartAgain.
int NMDST_ApplyNetworkSettingsV2::DoCheckOnRecovered(NetworkModelDevice::Ptr device, DeviceStatusItem& statusItem)
{
    auto* item = dynamic_cast<ANSItem*>(&statusItem);
    auto document = m_pScenarios->m_pSystemFile;
    if (item == nullptr || device == nullptr || document == nullptr)
        return statusItem.m_State;

    auto& access = _Access();
    const auto name = access.GetInstanceName(*device);
    const auto now = access.Now();
    if (! item->m_bSettingsAskedAfterRestart)
    {
        // The record may still hold what the device ran with before its restart: judge only a fresh answer.
        item->m_bSettingsAskedAfterRestart = true;
        access.QueryNetworkSettings(*device);
        item->m_CheckTime = now;
        return item->m_State;
    }
    NMDST_DeviceAccess::NetworkSettingsRecord record;
    if (! access.GetNetworkSettingsRecord(*device, record))
    {
        // The wait is counted from the latest query, since m_CheckTime is set again with each one:
        // asked at 10000, the query is repeated at 12001 at the earliest, not at 12000.
        if (now - item->m_CheckTime > kRequeryMs)
        {
            LogError("Failed to receive network settings after 2 sec, query again", name);
            access.QueryNetworkSettings(*device);
            item->m_CheckTime = now;
        }
        return item->m_State;
    }

    // In DHCP mode only the mode is judged; the address the device got is not compared with
    // anything.
    if (! document->m_ManualIPForDevices)
    {
        if (record.dhcp)
            return IS_Done;
        LogError("Wrong DHCP mode after recover, resend", name + ",Fixed IP mode but expecting DHCP mode");
        return IS_StartAgain;
    }

    // The address the device is heard from is tested before its record, so a record that looks
    // right does not pass while the device still answers from elsewhere.
    const auto current = access.GetRemoteServerIP(*device);
    if (! current.CompareFields(item->m_TargetIP))
    {
        LogError("Wrong IP after recover, resend",
                 name + ",IP:" + current.ToString() + ",Expected IP:" + item->m_TargetIP.ToString());
        return IS_StartAgain;
    }

    const bool wrongIP = ! record.ip.CompareFields(item->m_TargetIP);
    const bool wrongMask = ! record.mask.CompareFields(document->m_NetworkMask);
    const bool wrongGateway = ! record.gateway.CompareFields(document->m_Gateway);
    if (! record.dhcp && ! wrongIP && ! wrongMask && ! wrongGateway)
        return IS_Done;
    // Gathers all differences into one log line, for example the name and record text followed by
    // " wrong IP wrong GW".
    juce::String detail = name + "," + record.text;
    if (record.dhcp)
        detail << " wrong DHCP";
    if (wrongIP)
        detail << " wrong IP";
    if (wrongMask)
        detail << " wrong NM";
    if (wrongGateway)
        detail << " wrong GW";
    LogError("Wrong network settings after recover, resend", detail);
    return IS_StartAgain;
}
