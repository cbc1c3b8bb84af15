/*
 * Compares the connect patch that a speaker station reports with the document, and makes a row
 * when the patch is not connected or when it feeds an analog output that the back I/O setting
 * gives to EXT SP. Collect keeps the document, walks the devices and stores sorted findings;
 * AppendRows later words them for the panel. The output conflict comes from intersecting two bit
 * masks, one from the patch and one from the setting, in which bit n means analog output n.
 */
#include "tool/pages/online/PGO2_WarningRules_InterconnectStatus.h"

#include "tool/pages/online/PGO2_WarningPanel.h"

namespace
{
using Item = PGO2_WarningRules_InterconnectStatus_Item;

const char* const kNotActive = " Morvek Connect Patch is not active";
const char* const kNotConnectedHint = "The SpeakerStation is not connected to ";
const char* const kExtSpStart = "On ";
const char* const kExtSpText = " Morvek Connect Patch uses an Analog Output set to EXT SP";
const char* const kExtSpHint =
    "Resolve this conflict by changing the active Back I/O Settings or the Morvek Connect Patch";

constexpr int kAnalogOutputLine = 2; // an inbound line's destination kind for an analog output
constexpr int kMaskBits = 32;

juce::uint32 Bit(int index)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such an index
    // gives 0. The cast comes before the shift so that bit 31 is reached in unsigned arithmetic.
    return juce::isPositiveAndBelow(index, kMaskBits) ? (juce::uint32) 1 << index : 0;
}
} // namespace

int PGO2_WarningRules_InterconnectStatus::NetworkStatusComparator::compareElements(const Item* a, const Item* b)
{
    return a->m_DeviceName.compare(b->m_DeviceName);
}

juce::uint32 PGO2_WarningRules_InterconnectStatus::PatchOutputMask(const KInterconnectPatch& patch)
{
    juce::uint32 mask = 0;
    // Several lines to one output set the same bit. Lines for outputs 0 and 2 give 1 | 4 = 5.
    for (auto* line : patch.m_InChannels)
        if (line != nullptr && line->m_ChannelType == kAnalogOutputLine)
            mask |= Bit(line->m_AnalogInputId);
    return mask;
}

juce::uint32 PGO2_WarningRules_InterconnectStatus::ExtSpeakerMask(const KIOSettingsBack& setting)
{
    juce::uint32 mask = 0;
    // The loop index is the output number, so a null entry adds no bit but still takes up its
    // position.
    for (int n = 0; n < setting.m_AnalogOutputs.size(); ++n)
        if (auto* output = setting.m_AnalogOutputs.getObjectPointer(n);
            output != nullptr && output->m_Function == KAnalogOutput::FunctionExtSpeaker)
            mask |= Bit(n);
    return mask;
}

void PGO2_WarningRules_InterconnectStatus::Collect(SystemFile::Ptr document,
                                                   const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool)
{
    m_SystemFile = std::move(document);
    m_Items.clear();
    // The findings are cleared before this return, so a null document, or one with neither option
    // set, gives an empty list and not the previous result.
    if (m_SystemFile == nullptr
        || ! (m_SystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect)
              || m_SystemFile->GetSpeakerStationOption(SystemFile::UseMorvekConnect2)))
        return;

    for (auto* device : devices)
    {
        const int type = device->m_DeviceType;
        if (type != DeviceType_SpeakerStation && type != DeviceType_SpeakerStation84)
            continue;
        auto& status = device->m_CurrentStatus;
        bool reported = false;
        juce::String stateText;
        {
            // Flag and text are copied under one lock so that they cannot come from two different
            // updates made under it. Decoding works on the copy, after the lock is released.
            const juce::ScopedLock sl(status.m_Lock);
            reported = status.m_InterconnectStateInfo.m_Valid;
            stateText = status.m_InterconnectStateInfo.m_Text;
        }
        if (! reported)
            continue;
        const auto patchName = status.GetInterconnectPatchInfo();
        if (patchName.isEmpty())
            continue;
        const auto name = device->GetInstanceName();

        auto state = InterconnectStateInfo::Decode(stateText);
        // The loop goes on after this finding, so one station can have both kinds.
        if (! state.m_Connected)
        {
            auto* item = m_Items.add(new Item());
            item->m_DeviceName = name;
            item->m_Status = Status_NotConnected;
            item->m_State = std::move(state);
        }

        const auto patch = m_SystemFile->m_InterconnectPatches.Find(patchName);
        auto* backs = m_SystemFile->GetIOSettingsBackList(DeviceType_SpeakerStation);
        const auto setting = backs != nullptr ? backs->Find(status.GetBackIOSettingsInfo()) : nullptr;
        if (patch == nullptr || setting == nullptr)
            continue;
        // Patch mask 5 (outputs 0 and 2) and setting mask 4 (output 2) share 4, so output 2 is in
        // conflict.
        const auto shared = PatchOutputMask(*patch) & ExtSpeakerMask(*setting);
        if (shared != 0)
        {
            auto* item = m_Items.add(new Item());
            item->m_DeviceName = name;
            item->m_Status = Status_ExtSpeakerOutput;
            item->m_ExtSpOutputs = shared;
        }
    }

    NetworkStatusComparator comparator;
    // The true asks for a stable sort: for a station with both findings, the not-connected one
    // stays ahead of the EXT SP one.
    m_Items.sort(comparator, true);
}

void PGO2_WarningRules_InterconnectStatus::AppendRows(PGO2_WarningPanel& panel) const
{
    for (const auto* item : m_Items)
    {
        if (item->m_Status == Status_NotConnected)
        {
            // Without a type name the sentence would break off after "connected to", so the hint
            // stays empty and the row has no details.
            const auto hint = item->m_State.m_TypeName.isNotEmpty()
                                  ? juce::translate(kNotConnectedHint) + item->m_State.m_TypeName
                                  : juce::String();
            panel.AppendRow(PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Information,
                                                  item->m_DeviceName + juce::translate(kNotActive), hint));
        }
        else
        {
            panel.AppendRow(
                PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Error,
                                      juce::translate(kExtSpStart) + item->m_DeviceName + juce::translate(kExtSpText),
                                      juce::translate(kExtSpHint)));
        }
    }
}
