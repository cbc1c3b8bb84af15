/*
 * Builds the selector of I/O-setting entries and decides which of them the current document
 * offers. Visibility depends on the device kinds in use and, for the two back entries, on options
 * of the document. A working-mode message triggers the same evaluation again.
 */
#include "tool/pages/roleio/PageRoleIOConfig_DeviceIOSettings.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceIOSettingItem.h"

namespace
{
// The order here is the order in which the entries are added to the selector.
constexpr int kEntries[] = {
    DCPE_SpeakerStationFrontIOSettings, DCPE_SpeakerStationBackIOSettings, DCPE_WallmountFrontIOSettings,
    DCPE_WallmountBackIOSettings,       DCPE_BeltpackIOSettings,           DCPE_WirelessIOSettings
};

// The speaker-station options that give the station rear ports to set.
constexpr int kSpeakerStationBackOptions[] = { SystemFile::UseInterface1,   SystemFile::UseInterface2,
                                               SystemFile::UseAnalogInputs, SystemFile::UseAnalogOutputs,
                                               SystemFile::UseGPInputs,     SystemFile::UseGPOutputs };
} // namespace

PageRoleIOConfig_DeviceIOSettings::PageRoleIOConfig_DeviceIOSettings(SectionSelector::Listener* listener)
    : SectionSelector(listener), MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId })
{
    SetTitle(juce::translate("DEVICE I/O SETTINGS"));
    for (int entry : kEntries)
        AddItem(new PageRoleIOConfig_DeviceIOSettingItem(entry));
}

PageRoleIOConfig_DeviceIOSettings::~PageRoleIOConfig_DeviceIOSettings() = default;

void PageRoleIOConfig_DeviceIOSettings::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        UpdateVisibility();
}

// The device kind is tested first, so options of an unused kind have no effect. For a used speaker
// station, one option is enough: with only UseGPOutputs set, the loop returns true at its last
// step, and with none set the back entry is not offered. Front entries need no option.
bool PageRoleIOConfig_DeviceIOSettings::IsEntryOffered(const SystemFile& system, int entry, int deviceKind)
{
    if (! PageRoleIOConfig_IsDeviceKindUsed(system, deviceKind))
        return false;

    if (entry == DCPE_SpeakerStationBackIOSettings)
    {
        for (int option : kSpeakerStationBackOptions)
            if (system.GetSpeakerStationOption(option))
                return true;
        return false;
    }
    if (entry == DCPE_WallmountBackIOSettings)
        return system.GetWallmountOption(SystemFile::WallmountUseGPInputs)
               || system.GetWallmountOption(SystemFile::WallmountUseGPOutputs);
    return true;
}

// Static rule and item are kept apart: IsEntryOffered needs just a document, an entry and a kind,
// so it can be asked without a selector.
bool PageRoleIOConfig_DeviceIOSettings::_DetermineItemVisibility(SectionSelector_Item* item)
{
    return item != nullptr && GetSystemFile() != nullptr
           && IsEntryOffered(*GetSystemFile(), item->GetEntryID(), item->GetDeviceKind());
}
