#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

struct DM_Interconnect_InChannel;
struct DM_Interconnect_OutChannel;
struct DM_Interconnect_GPIn;
struct DM_Interconnect_GPOut;

/** An audio line from the external intercom into the system (native "inCh"). */
class KInterconnectPatch_ExtToKChannel : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterconnectPatch_ExtToKChannel>;

    KInterconnectPatch_ExtToKChannel(KConfigDocument* document, int index) noexcept
        : m_pDocument(document), m_Index(index)
    {
    }

    /** A new line at its initial values, then the native line's values. */
    static Ptr From_DM_Interconnect_InChannel(KConfigDocument* document, int index,
                                              const DM_Interconnect_InChannel& line);

    /** The data type of the item the line names: partyline for "PL", program source for "PGM", else none. */
    int GetTargetDataType() const noexcept;

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_ChannelType = 0;      ///< 0 none, 1 "PL", 2 "AN", 3 "PA", 4 "PGM"
    juce::String m_ChannelName; ///< partyline (1) or program source (4)
    int m_AnalogInputId = 0;    ///< for "AN"
    bool m_QuietMode = false;
    bool m_BandpassFilter = false;
    int m_VOXReleaseTime = 500;
    int m_VOXThreshold = -63;
    int m_Volume = 0;
};

/** An audio line from the system out to the external intercom (native "outCh"). */
class KInterconnectPatch_KToExtChannel : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterconnectPatch_KToExtChannel>;

    KInterconnectPatch_KToExtChannel(KConfigDocument* document, int index) noexcept
        : m_pDocument(document), m_Index(index)
    {
    }

    static Ptr From_DM_Interconnect_OutChannel(KConfigDocument* document, int index,
                                               const DM_Interconnect_OutChannel& line);

    /** Public address for "PA", else none. */
    int GetTargetDataType() const noexcept;

    void SetPublicAddress(const juce::String& internalName);

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_ChannelType = 0;
    juce::String m_PublicAddressName; ///< for "PA"
    int m_AnalogInputId = 0;          ///< for "AN"
    int m_BuzzerFader = -63;
    int m_Volume = 0;
};

/** A general-purpose input that the system raises towards the external intercom (native "GPI"). */
class KInterconnectPatch_GPIn : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterconnectPatch_GPIn>;

    KInterconnectPatch_GPIn(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    static Ptr From_DM_Interconnect_GPIn(KConfigDocument* document, int index, const DM_Interconnect_GPIn& entry);

    /** The data type a function's target has: 1 "ctrl" a control output, 4 "cal" and 5 "tlk" a partyline,
        6 "pa" a public address, 7 "ttm" a talk-to-many group; every other function none. */
    static int GetTargetDataTypeForFunction(int function) noexcept;
    int GetTargetDataType() const noexcept { return GetTargetDataTypeForFunction(m_Function); }

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_Function = 0; ///< 0 none, 1 "ctrl", 2 "ss", 3 "sm", 4 "cal", 5 "tlk", 6 "pa", 7 "ttm"
    juce::String m_Target;
    bool m_ActiveState = true;
};

/** A general-purpose output that the external intercom drives into the system (native "GPO"). */
class KInterconnectPatch_GPOut : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterconnectPatch_GPOut>;

    KInterconnectPatch_GPOut(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    static Ptr From_DM_Interconnect_GPOut(KConfigDocument* document, int index, const DM_Interconnect_GPOut& entry);

    /** 1 "ctrl" a control output, 5 "c1pl" a partyline; every other function none. */
    static int GetTargetDataTypeForFunction(int function) noexcept;
    int GetTargetDataType() const noexcept { return GetTargetDataTypeForFunction(m_Function); }

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_Function = 0; ///< 0 none, 1 "ctrl", 2 "micKill", 3 "ss", 4 "sm", 5 "c1pl"
    juce::String m_Target;
    bool m_ActiveState = true;
};

/**
    An interconnect ("connect") patch: joins the system through a speaker station to an external matrix
    intercom with six audio lines each way and six general-purpose inputs and outputs. Lives in the
    document's interconnect-patch list. Message thread only.
*/
class KInterconnectPatch : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterconnectPatch>;

    enum InterconnectType
    {
        TypeVantor = 1, ///< "spst:vantor"
        TypeOltrix = 2  ///< "spst:oltrix"
    };

    static constexpr int numEntries = 6;

    KInterconnectPatch(int index, KConfigDocument* document, int interconnectType, const juce::String& internalName);

    /** Empties the four arrays and, for a patch of a known type with a document, makes six fresh
        entries in each. Also used by the editor when the patch's type changes. */
    void _SetupArraysFromInterconnectType(KConfigDocument* document);

    /** Takes another interconnect type (the item's data type follows it) and puts every line back to its
        default for it. Does not mark the document. */
    void ChangeInterconnectType(int interconnectType, KConfigDocument* document);

    /** True when an inbound audio line carries a partyline: the link the control lines need. */
    bool HasPartylineLink() const noexcept;

    /** Without a partyline link, puts every control line (GP outputs, then inputs) back to no function; the
        targets stay. Marks the document once when it changed anything and returns whether it did. */
    bool ClearControlLinesWithoutLink();

    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    juce::uint32 GetHash() override;

    /** Same interconnect type; the lines and entries are not compared. */
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    //==============================================================================
    // Drop-down enablement for the connect-patch editors. Entry is the drop-down entry class
    // (fields id, configItem, enabled, children).

    /** True when an inbound (or, failing that, an outbound) line uses the entry's item or analog id. */
    template <class Entry>
    bool IsUsingDLAudioItem(const Entry* entry, bool inbound, bool outbound) const
    {
        if (entry == nullptr)
            return false;
        const auto* item = entry->configItem.get();
        const int itemType = item != nullptr ? item->GetItemType() : -1;
        const juce::String itemName = item != nullptr ? item->GetInternalName() : juce::String();

        if (inbound)
            for (auto* line : m_InChannels)
                if ((line->m_ChannelType == 4 && itemType == DT_ProgramInput && itemName == line->m_ChannelName)
                    || (line->m_ChannelType == 1 && itemType == DT_Channel && itemName == line->m_ChannelName)
                    || (line->m_ChannelType == 2 && entry->id == line->m_AnalogInputId + analogIdOffset))
                    return true;

        if (outbound)
            for (auto* line : m_OutChannels)
                if ((line->m_ChannelType == 3 && itemType == DT_PublicAddress && itemName == line->m_PublicAddressName)
                    || (line->m_ChannelType == 2 && entry->id == line->m_AnalogInputId + analogIdOffset))
                    return true;

        return false;
    }

    /** Offers only what no inbound line uses yet (nothing happens for a position without a line). */
    template <class Entry>
    void DisableUsedDLAudioFromExt(int linePosition, const juce::ReferenceCountedArray<Entry>* entries) const
    {
        if (linePosition < m_InChannels.size())
            _DisableUsedAudio(entries, true, false);
    }

    /** Offers only what no outbound line uses yet. */
    template <class Entry>
    void DisableUsedDLAudioToExt(int /*linePosition*/, const juce::ReferenceCountedArray<Entry>* entries) const
    {
        _DisableUsedAudio(entries, false, true);
    }

    /** Disables the items that an inbound line of that channel type already feeds. */
    template <class Entry>
    void UpdateItemsEnablementForFunction_VantorToKorvane_Audio(int channelType,
                                                                const juce::ReferenceCountedArray<Entry>* entries) const
    {
        const int expected = _ExpectedInboundAudioDataType(channelType);
        _UpdateEnablement(entries, [this, channelType, expected](int itemType, const juce::String& name) {
            for (auto* line : m_InChannels)
                if (line->m_ChannelType == channelType && expected == itemType && line->m_ChannelName == name)
                    return true;
            return false;
        });
    }

    /** Disables the targets that a general-purpose output with that function already names. */
    template <class Entry>
    void UpdateItemsEnablementForFunction_ExtToK_GPO(int function,
                                                     const juce::ReferenceCountedArray<Entry>* entries) const
    {
        const int expected = KInterconnectPatch_GPOut::GetTargetDataTypeForFunction(function);
        _UpdateEnablement(entries, [this, function, expected](int itemType, const juce::String& name) {
            for (auto* entry : m_GPOuts)
                if (entry->m_Function == function && expected == itemType && entry->m_Target == name)
                    return true;
            return false;
        });
    }

    /** Disables the targets that a general-purpose input with that function already names. */
    template <class Entry>
    void UpdateItemsEnablementForFunction_KToExt_GPI(int function,
                                                     const juce::ReferenceCountedArray<Entry>* entries) const
    {
        const int expected = KInterconnectPatch_GPIn::GetTargetDataTypeForFunction(function);
        _UpdateEnablement(entries, [this, function, expected](int itemType, const juce::String& name) {
            for (auto* entry : m_GPIns)
                if (entry->m_Function == function && expected == itemType && entry->m_Target == name)
                    return true;
            return false;
        });
    }

    /** Analog entries of the audio lists carry this offset plus the analog input id. */
    static constexpr int analogIdOffset = 30000;

    int m_Index;
    int m_InterconnectType;
    int m_DeviceType;
    juce::ReferenceCountedArray<KInterconnectPatch_ExtToKChannel> m_InChannels;
    juce::ReferenceCountedArray<KInterconnectPatch_KToExtChannel> m_OutChannels;
    juce::ReferenceCountedArray<KInterconnectPatch_GPIn> m_GPIns;
    juce::ReferenceCountedArray<KInterconnectPatch_GPOut> m_GPOuts;
    int m_PatchId = 0; ///< Oltrix patches only

private:
    static int _ExpectedInboundAudioDataType(int channelType) noexcept;

    template <class Entry>
    void _DisableUsedAudio(const juce::ReferenceCountedArray<Entry>* entries, bool inbound, bool outbound) const
    {
        if (entries == nullptr)
            return;
        for (auto* entry : *entries)
        {
            if (entry == nullptr)
                continue;
            if (entry->configItem == nullptr && entry->children.size() > 0)
                _DisableUsedAudio(&entry->children, inbound, outbound);
            else
                entry->enabled = ! IsUsingDLAudioItem(entry, inbound, outbound);
        }
    }

    template <class Entry, class UsedTest>
    static void _UpdateEnablement(const juce::ReferenceCountedArray<Entry>* entries, const UsedTest& isUsed)
    {
        if (entries == nullptr)
            return;
        for (auto* entry : *entries)
        {
            if (entry == nullptr)
                continue;
            if (const auto* item = entry->configItem.get())
                entry->enabled = ! isUsed(item->GetItemType(), item->GetInternalName());
            _UpdateEnablement(&entry->children, isUsed);
        }
    }
};
