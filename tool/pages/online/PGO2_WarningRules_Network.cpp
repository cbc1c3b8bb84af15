/*
 * Turns the document's settings check and a search for shared addresses into rows of the warning
 * panel. Collect gives each finding a status number, and AppendRows looks that number up in a
 * table holding style, texts and icon. Findings are sorted by status and then name, and AppendRows
 * relies on this order when several findings share one row. With the fake flag, Collect hands out
 * fixed statuses to the devices and skips the real checks.
 */
#include "tool/pages/online/PGO2_WarningRules_Network.h"

#include "network/NetworkModelDeviceSettingsLookup.h"
#include "tool/pages/online/PGO2_WarningPanel.h"

#include <map>
#include <vector>

namespace
{
/** The rows of the statuses; "once" rows are shown for the first item of their group only. */
struct StatusRow
{
    int status;
    int group; ///< statuses of one group share one row when once is set
    bool once;
    PGO2_WPI_Config::Style style;
    const char* text; ///< after the name, or the whole text when once is set
    const char* hint; ///< after "hint prefix + name" for status 2, whole otherwise
    int icon;
    int iconColour;
};

// Statuses 1 and 6 have the same group, so a list holding both shows their common text once. A new
// status needs an entry here to be seen: without one its findings are collected but get no row.
const StatusRow kStatusRows[] = {
    { 1, 6, true, PGO2_WPI_Config::Style_Information,
      "Online device configuration differs from the current system configuration in Tarvik", "", 16, 85 },
    { 2, 2, false, PGO2_WPI_Config::Style_Error, " uses fixed IP mode while system uses DHCP mode",
      " from the system and add to the current system again", 4101, 85 },
    { 3, 3, false, PGO2_WPI_Config::Style_Error, " uses DHCP mode while system uses fixed IP mode",
      "Assign a fixed IP in the same range to the device using Advanced Network Settings dialog", 4101, 85 },
    { 4, 4, false, PGO2_WPI_Config::Style_Error, " uses a network address out of the system address range",
      "Fixed the device IP settings using Advanced Network Settings dialog", 4101, 85 },
    { 5, 5, true, PGO2_WPI_Config::Style_Error,
      "The network interface configuration of your computer does not allow to reach your system devices",
      "Change the network interface configuration of your computer to match the network used by the devices of "
      "your system",
      8, 87 },
    { 6, 6, true, PGO2_WPI_Config::Style_Information,
      "Online device configuration differs from the current system configuration in Tarvik", "", 16, 85 },
    { 7, 7, true, PGO2_WPI_Config::Style_Information,
      "A device firmware update is available. Please update your devices", "", 4102, 86 },
    { 8, 8, false, PGO2_WPI_Config::Style_Error, "IP conflict", "The following devices have the same IP address ", 4101,
      85 },
};

const char* const kRemoveHintStart = "Please remove ";

const StatusRow* FindRow(int status)
{
    for (const auto& row : kStatusRows)
        if (row.status == status)
            return &row;
    return nullptr;
}

// The statuses the demonstration shows, one device each in turn.
const int kFakeStatuses[] = { 2, 3, 4, 5, 6, 7 };
} // namespace

// By default the check reads the live device through this wrapper. Collect calls the factory
// without testing it, so a replacement has to hold a callable.
PGO2_WarningRules_Network::PGO2_WarningRules_Network()
    : m_LookupFactory([](NetworkModelDevice& device) -> std::unique_ptr<SystemFile::DeviceSettingsLookup> {
          return std::make_unique<NetworkModelDeviceSettingsLookup>(device);
      })
{
}

int PGO2_WarningRules_Network::NetworkStatusComparator::compareElements(const PGO2_WarningRules_Network_Item* a,
                                                                        const PGO2_WarningRules_Network_Item* b)
{
    if (a->m_Status != b->m_Status)
        return a->m_Status < b->m_Status ? -1 : 1;
    // The comparison minds case and treats digits as text: "Zeta" comes before "alpha", and
    // "Station 10" before "Station 2".
    return a->m_Name.compare(b->m_Name);
}

void PGO2_WarningRules_Network::Collect(SystemFile::Ptr document,
                                        const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake)
{
    m_SystemFile = std::move(document);
    m_Items.clear();
    // This return comes before the fake branch, so the demonstration needs a document as well.
    if (m_SystemFile == nullptr)
        return;

    // The array owns the new item; the returned pointer lets the conflict search add device names
    // to it.
    auto add = [this](const juce::String& name, int status) {
        auto* item = m_Items.add(new PGO2_WarningRules_Network_Item());
        item->m_Name = name;
        item->m_Status = status;
        return item;
    };

    if (fake)
    {
        // An empty device list would make the modulo below divide by zero. With two devices A and
        // B, A gets statuses 2, 4 and 6 and B gets 3, 5 and 7.
        if (! devices.isEmpty())
            for (int i = 0; i < (int) std::size(kFakeStatuses); ++i)
                add(devices[i % devices.size()]->GetInstanceName(), kFakeStatuses[i]);
    }
    else
    {
        // Ordered by address; devices keep their order under each. Devices without an address share nothing.
        std::map<juce::uint32, std::vector<NetworkModelDevice*>> byAddress;
        for (auto* device : devices)
        {
            const auto address = device->GetRemoteServerIP().GetIP32();
            // Address 0 keeps a device out of the conflict search only; its settings are still
            // checked below.
            if (address != 0)
                byAddress[address].push_back(device);
            // The unique_ptr keeps the lookup alive during the check, which gets a bare pointer,
            // and frees it at the end of this pass. Status 0 makes no finding.
            const auto lookup = m_LookupFactory(*device);
            const int status = m_SystemFile->VerifySettingsVsConfiguration(lookup.get());
            if (status != 0)
                add(device->GetInstanceName(), status);
        }
        for (const auto& [address, sharing] : byAddress)
        {
            if (sharing.size() < 2)
                continue;
            KIP ip;
            ip.SetFromIP32(address);
            // This comes on top of what the settings check found, so a device can have a finding
            // of its own and also be listed in a conflict.
            auto* item = add(ip.ToString(), Status_IPConflict);
            for (auto* device : sharing)
                item->m_Devices.add(device->GetInstanceName());
        }
    }

    NetworkStatusComparator comparator;
    m_Items.sort(comparator, true);
}

void PGO2_WarningRules_Network::AppendRows(PGO2_WarningPanel& panel) const
{
    juce::Array<int> shownGroups;
    for (const auto* item : m_Items)
    {
        const auto* row = FindRow(item->m_Status);
        if (row == nullptr)
            continue;
        if (row->once)
        {
            // The first item of a group claims the row. As the items are sorted by status, status
            // 1 supplies it when both 1 and 6 are present.
            if (shownGroups.contains(row->group))
                continue;
            shownGroups.add(row->group);
        }

        juce::String text, hint;
        // A conflict item carries the address as its name, so this case is split off before the
        // general one, which would put the name in front of the text. The hint ends with the
        // address, a colon and the devices, as in ": A, B".
        if (row->status == Status_IPConflict)
        {
            text = juce::translate(row->text);
            hint = juce::translate(row->hint) + item->m_Name + ": " + item->m_Devices.joinIntoString(", ");
        }
        else if (row->once)
        {
            text = juce::translate(row->text);
            hint = juce::translate(row->hint);
        }
        else
        {
            text = item->m_Name + juce::translate(row->text);
            // Status 2 builds its sentence around the name: "Please remove " + "Station 1" + "
            // from the system and add to the current system again".
            hint = row->status == 2 ? juce::translate(kRemoveHintStart) + item->m_Name + juce::translate(row->hint)
                                    : juce::translate(row->hint);
        }
        panel.AppendRow(PGO2_WPI_Config::Make(row->style, text, hint, row->icon, row->iconColour));
    }
}
