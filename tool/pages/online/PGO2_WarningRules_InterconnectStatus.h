#pragma once

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"
#include "tool/pages/online/InterconnectStateInfo.h"

class PGO2_WarningPanel;

/** One finding of the interconnect rules for a speaker station. */
class PGO2_WarningRules_InterconnectStatus_Item
{
public:
    juce::String m_DeviceName;
    int m_Status = 0;                ///< 1 the patch is not connected, 2 it sends to an EXT SP output
    InterconnectStateInfo m_State;   ///< status 1: the decoded state
    juce::uint32 m_ExtSpOutputs = 0; ///< status 2: bit n for analog output n
};

/** The warning panel's interconnect rules, for documents that use Morvek Connect: speaker stations whose
    active connect patch is not connected, and patches that send audio to an analog output the station's
    back I/O setting uses as external speaker. Message thread. */
class PGO2_WarningRules_InterconnectStatus
{
public:
    enum Status
    {
        Status_NotConnected = 1,
        Status_ExtSpeakerOutput = 2
    };

    PGO2_WarningRules_InterconnectStatus() = default;

    /** The fake flag changes nothing here. */
    void Collect(SystemFile::Ptr document, const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake);
    void AppendRows(PGO2_WarningPanel& panel) const;

    /** By device name in code-point order only. */
    struct NetworkStatusComparator
    {
        static int compareElements(const PGO2_WarningRules_InterconnectStatus_Item* a,
                                   const PGO2_WarningRules_InterconnectStatus_Item* b);
    };

    /** The analog outputs (bit n for index n) that a patch's inbound lines feed; indexes outside 0 to 31
        take no part. */
    static juce::uint32 PatchOutputMask(const KInterconnectPatch& patch);
    /** The analog outputs of a back I/O setting set to EXT SP, by their position in the setting. */
    static juce::uint32 ExtSpeakerMask(const KIOSettingsBack& setting);

    const juce::OwnedArray<PGO2_WarningRules_InterconnectStatus_Item>& GetItems() const noexcept { return m_Items; }

private:
    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<PGO2_WarningRules_InterconnectStatus_Item> m_Items;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningRules_InterconnectStatus)
};
