/*
 * Models a patch between this system and an external one: inbound and outbound audio lines plus
 * general-purpose inputs and outputs, each in its own array. The From_DM functions build single
 * entries from native records, while the patch constructor creates a full set of fresh ones.
 * Entries refer to assets by internal name, and the entry's channel type or function decides which
 * data type that name belongs to. Usage search, deletion and renaming all rely on that pairing
 * through Names. Control lines depend on the audio side: once the last partyline line is lost
 * through a deletion, their functions are reset.
 */
#include "model/config/KInterconnectPatch.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KHash.h"
#include "model/native/DM_Interconnect.h"

namespace
{
// A null channel gives an empty name, so callers can pass an unset link straight on.
juce::String NameOf(const DM_Channel* channel)
{
    return channel != nullptr ? juce::String::fromUTF8(channel->name.c_str()) : juce::String();
}

// An unknown interconnect type gives DT_None; such a patch also gets no entries in
// _SetupArraysFromInterconnectType.
int DataTypeForInterconnectType(int interconnectType) noexcept
{
    switch (interconnectType)
    {
        case KInterconnectPatch::TypeVantor: return DT_VantorInterconnectPatch;
        case KInterconnectPatch::TypeOltrix: return DT_OltrixInterconnectPatch;
        default: return DT_None;
    }
}

/** A reference names the asset only when the entry has a target at all. */
bool Names(int targetType, const juce::String& targetName, int dataType, const juce::String& name) noexcept
{
    // Without the first test, a query for DT_None with an empty name would match every unassigned
    // entry that has an empty target.
    return targetType != DT_None && targetType == dataType && targetName == name;
}
} // namespace

//==============================================================================
KInterconnectPatch_ExtToKChannel::Ptr
KInterconnectPatch_ExtToKChannel::From_DM_Interconnect_InChannel(KConfigDocument* document, int index,
                                                                 const DM_Interconnect_InChannel& line)
{
    Ptr result = new KInterconnectPatch_ExtToKChannel(document, index);
    result->m_ChannelType = (int) line.type;
    // Only the field that belongs to the line's type is filled: a name for program and partyline,
    // an id for analog. A missing source or channel leaves the name empty but keeps the type, so a
    // partyline line without a channel still counts in HasPartylineLink.
    if (line.type == DM_ICT_Program)
        result->m_ChannelName =
            line.programSource != nullptr ? juce::String::fromUTF8(line.programSource->name.c_str()) : juce::String();
    else if (line.type == DM_ICT_Analog)
        result->m_AnalogInputId = line.id;
    else if (line.type == DM_ICT_Partyline)
        result->m_ChannelName = NameOf(line.channel);

    result->m_QuietMode = line.quiet;
    result->m_BandpassFilter = line.bandpassFilter;
    result->m_VOXReleaseTime = (int) line.VOXreleaseTime;
    result->m_VOXThreshold = line.VOXthreshold;
    result->m_Volume = line.volumeIn;
    return result;
}

int KInterconnectPatch_ExtToKChannel::GetTargetDataType() const noexcept
{
    // Analog lines give DT_None because they hold an id instead of a name, so deleting or renaming
    // an asset never touches them.
    switch (m_ChannelType)
    {
        case DM_ICT_Partyline: return DT_Channel;
        case DM_ICT_Program: return DT_ProgramInput;
        default: return DT_None;
    }
}

//==============================================================================
KInterconnectPatch_KToExtChannel::Ptr
KInterconnectPatch_KToExtChannel::From_DM_Interconnect_OutChannel(KConfigDocument* document, int index,
                                                                  const DM_Interconnect_OutChannel& line)
{
    Ptr result = new KInterconnectPatch_KToExtChannel(document, index);
    result->m_ChannelType = (int) line.type;
    // Public address lines are kept by name and analog lines by id; for other types both fields
    // stay as constructed.
    if (line.type == DM_ICT_PublicAddress)
        result->m_PublicAddressName = NameOf(line.channel);
    else if (line.type == DM_ICT_Analog)
        result->m_AnalogInputId = line.id;
    result->m_BuzzerFader = line.buzzerFader;
    result->m_Volume = line.volumeOut;
    return result;
}

int KInterconnectPatch_KToExtChannel::GetTargetDataType() const noexcept
{
    return m_ChannelType == DM_ICT_PublicAddress ? DT_PublicAddress : DT_None;
}

// Changes the name only, not m_ChannelType, so the name counts as a reference only while the line
// is of the public address type. Setting the same name again doesn't flag the document as
// modified.
void KInterconnectPatch_KToExtChannel::SetPublicAddress(const juce::String& internalName)
{
    if (internalName == m_PublicAddressName)
        return;
    m_PublicAddressName = internalName;
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}

//==============================================================================
KInterconnectPatch_GPIn::Ptr KInterconnectPatch_GPIn::From_DM_Interconnect_GPIn(KConfigDocument* document, int index,
                                                                                const DM_Interconnect_GPIn& entry)
{
    Ptr result = new KInterconnectPatch_GPIn(document, index);
    result->m_Function = (int) entry.function;
    // Without a channel the target keeps the value the constructor gave it.
    if (entry.channel != nullptr)
        result->m_Target = NameOf(entry.channel);
    result->m_ActiveState = entry.activeState;
    return result;
}

// Says in which asset list the target name of a function is to be found. Functions 4 and 5 both
// point to a channel, so a target name stays valid between them; function 0 has no target.
int KInterconnectPatch_GPIn::GetTargetDataTypeForFunction(int function) noexcept
{
    switch (function)
    {
        case 1: return DT_Control;
        case 4:
        case 5: return DT_Channel;
        case 6: return DT_PublicAddress;
        case 7: return DT_TTMGroup;
        default: return DT_None;
    }
}

//==============================================================================
KInterconnectPatch_GPOut::Ptr KInterconnectPatch_GPOut::From_DM_Interconnect_GPOut(KConfigDocument* document, int index,
                                                                                   const DM_Interconnect_GPOut& entry)
{
    Ptr result = new KInterconnectPatch_GPOut(document, index);
    result->m_Function = (int) entry.function;
    if (entry.channel != nullptr)
        result->m_Target = NameOf(entry.channel);
    result->m_ActiveState = entry.activeState;
    return result;
}

// The numbering isn't interchangeable with the inputs: function 4 means a channel there but has no
// target here.
int KInterconnectPatch_GPOut::GetTargetDataTypeForFunction(int function) noexcept
{
    switch (function)
    {
        case 1: return DT_Control;
        case 5: return DT_Channel;
        default: return DT_None;
    }
}

//==============================================================================
KInterconnectPatch::KInterconnectPatch(int index, KConfigDocument* document, int interconnectType,
                                       const juce::String& internalName)
    : KDataListBaseItem(document, DataTypeForInterconnectType(interconnectType), internalName), m_Index(index),
      m_InterconnectType(interconnectType),
      m_DeviceType((interconnectType == TypeVantor || interconnectType == TypeOltrix) ? DeviceType_SpeakerStation : 0)
{
    // Needs m_InterconnectType, which the initializer list has set by now.
    _SetupArraysFromInterconnectType(document);
}

void KInterconnectPatch::_SetupArraysFromInterconnectType(KConfigDocument* document)
{
    // Clearing comes before the check below, so an unsupported type or a null document leaves the
    // patch with four empty arrays instead of stale entries.
    m_InChannels.clear();
    m_OutChannels.clear();
    m_GPIns.clear();
    m_GPOuts.clear();

    if (document == nullptr || (m_InterconnectType != TypeVantor && m_InterconnectType != TypeOltrix))
        return;

    // All four arrays get the same length, and each entry's index equals its position, counted
    // from 0.
    for (int n = 0; n < numEntries; ++n)
    {
        m_InChannels.add(new KInterconnectPatch_ExtToKChannel(document, n));
        m_OutChannels.add(new KInterconnectPatch_KToExtChannel(document, n));
        m_GPIns.add(new KInterconnectPatch_GPIn(document, n));
        m_GPOuts.add(new KInterconnectPatch_GPOut(document, n));
    }
}

// Switches the patch to another type and discards all its line and control settings, even when the
// type is the same as before.
void KInterconnectPatch::ChangeInterconnectType(int interconnectType, KConfigDocument* document)
{
    m_InterconnectType = interconnectType;
    // The item type has to follow the interconnect type, just as the constructor derives it. Both
    // are set before the arrays are rebuilt, since the rebuild reads m_InterconnectType.
    m_ItemType = DataTypeForInterconnectType(interconnectType);
    m_DeviceType = (interconnectType == TypeVantor || interconnectType == TypeOltrix) ? DeviceType_SpeakerStation : 0;
    _SetupArraysFromInterconnectType(document);
}

// Goes by the type of the line alone; a partyline line with an empty name is still a link.
bool KInterconnectPatch::HasPartylineLink() const noexcept
{
    for (auto* line : m_InChannels)
        if (line->m_ChannelType == DM_ICT_Partyline)
            return true;
    return false;
}

// Resets the function of every control line if no inbound partyline line is left, and returns
// whether anything changed. Targets are left in place: with function 0 they have no data type, but
// GetHash still includes them.
bool KInterconnectPatch::ClearControlLinesWithoutLink()
{
    if (HasPartylineLink())
        return false;
    bool changed = false;
    for (auto* entry : m_GPOuts)
        if (entry->m_Function != 0)
        {
            entry->m_Function = 0;
            changed = true;
        }
    for (auto* entry : m_GPIns)
        if (entry->m_Function != 0)
        {
            entry->m_Function = 0;
            changed = true;
        }
    // Marks the patch once for the whole sweep, and not at all if the functions were already 0.
    if (changed)
        _MarkModified();
    return changed;
}

void KInterconnectPatch::FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages)
{
    // Collected first so that the patch prefix is added in one place. A patch can give several
    // lines for one asset, one for each entry that names it. Numbers shown start at 1, so the
    // entry with index 0 reads #1.
    juce::StringArray found;
    for (auto* line : m_InChannels)
        if (Names(line->GetTargetDataType(), line->m_ChannelName, dataType, internalName))
            found.add("Vantor To Korvane #" + juce::String(line->m_Index + 1));
    for (auto* line : m_OutChannels)
        if (Names(line->GetTargetDataType(), line->m_PublicAddressName, dataType, internalName))
            found.add("Korvane to Vantor #" + juce::String(line->m_Index + 1));
    for (auto* entry : m_GPIns)
        if (Names(entry->GetTargetDataType(), entry->m_Target, dataType, internalName))
            found.add("To GPIn #" + juce::String(entry->m_Index + 1));
    for (auto* entry : m_GPOuts)
        if (Names(entry->GetTargetDataType(), entry->m_Target, dataType, internalName))
            found.add("From GPOut #" + juce::String(entry->m_Index + 1));

    const auto prefix = "Morvek Connect Patch '" + ItemIdentity::GetDisplayName(m_InternalName) + "', ";
    for (auto& line : found)
        usages.add(prefix + line);
}

void KInterconnectPatch::AssetDeleted(int dataType, const juce::String& internalName)
{
    // Must be read before the loops, which may reset the last partyline line. With lines to A and
    // B, deleting A leaves a link and the control lines stay; deleting B then resets them. A patch
    // that had no link to begin with keeps its other control lines.
    const bool hadLink = HasPartylineLink();
    for (auto* line : m_InChannels)
        if (Names(line->GetTargetDataType(), line->m_ChannelName, dataType, internalName))
        {
            // Resetting the type together with the name keeps the line from remaining a link to
            // nothing.
            line->m_ChannelType = DM_ICT_None;
            line->m_ChannelName.clear();
            _MarkModified();
        }
    for (auto* line : m_OutChannels)
        if (Names(line->GetTargetDataType(), line->m_PublicAddressName, dataType, internalName))
        {
            line->m_ChannelType = DM_ICT_None;
            line->m_PublicAddressName.clear();
            _MarkModified();
        }
    for (auto* entry : m_GPIns)
        if (Names(entry->GetTargetDataType(), entry->m_Target, dataType, internalName))
        {
            // Only the entry that names the asset is reset here; the general reset of control
            // lines happens at the end.
            entry->m_Function = 0;
            entry->m_Target.clear();
            _MarkModified();
        }
    for (auto* entry : m_GPOuts)
        if (Names(entry->GetTargetDataType(), entry->m_Target, dataType, internalName))
        {
            entry->m_Function = 0;
            entry->m_Target.clear();
            _MarkModified();
        }
    // The deletion that takes the last partyline link also takes the control lines with it.
    if (hadLink)
        ClearControlLinesWithoutLink();
}

void KInterconnectPatch::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    // A rename to the same name would otherwise mark the patch as modified for nothing.
    if (oldName == newName)
        return;

    // Compares the data type as well as the name, so an asset of another kind with the same name
    // is left alone. The target is taken by reference and changed in place.
    const auto follow = [&](int targetType, juce::String& target) {
        if (Names(targetType, target, dataType, oldName))
        {
            target = newName;
            _MarkModified();
        }
    };

    for (auto* line : m_InChannels)
        follow(line->GetTargetDataType(), line->m_ChannelName);
    for (auto* line : m_OutChannels)
        follow(line->GetTargetDataType(), line->m_PublicAddressName);
    for (auto* entry : m_GPIns)
        follow(entry->GetTargetDataType(), entry->m_Target);
    for (auto* entry : m_GPOuts)
        follow(entry->GetTargetDataType(), entry->m_Target);
}

// Covers the settings of every line, unlike CompareDLBICustomContent, which looks at the type
// only. A new field that should count as a change has to be added here too.
juce::uint32 KInterconnectPatch::GetHash()
{
    KHash hash;
    hash.AddText(m_InternalName).AddInt(m_InterconnectType);

    for (int n = 0; n < m_InChannels.size(); ++n)
    {
        const auto* line = m_InChannels.getObjectPointerUnchecked(n);
        // Name and analog id are both hashed whatever the line's type, so a value the current type
        // doesn't use still affects the result.
        hash.AddElement(n, KHash()
                               .AddInt(line->m_ChannelType)
                               .AddText(line->m_ChannelName)
                               .AddInt(line->m_AnalogInputId)
                               .AddFlag(line->m_QuietMode)
                               .AddFlag(line->m_BandpassFilter)
                               .AddInt(line->m_VOXThreshold)
                               .AddInt(line->m_VOXReleaseTime)
                               .AddInt(line->m_Volume)
                               .Get());
    }
    for (int n = 0; n < m_OutChannels.size(); ++n)
    {
        const auto* line = m_OutChannels.getObjectPointerUnchecked(n);
        hash.AddElement(n, KHash()
                               .AddInt(line->m_ChannelType)
                               .AddText(line->m_PublicAddressName)
                               .AddInt(line->m_AnalogInputId)
                               .AddInt(line->m_BuzzerFader)
                               .AddInt(line->m_Volume)
                               .Get());
    }

    // Control lines count only for the two types that _SetupArraysFromInterconnectType creates
    // entries for.
    if (m_InterconnectType == TypeVantor || m_InterconnectType == TypeOltrix)
    {
        for (int n = 0; n < m_GPIns.size(); ++n)
        {
            const auto* entry = m_GPIns.getObjectPointerUnchecked(n);
            hash.AddElement(
                n, KHash().AddText(entry->m_Target).AddInt(entry->m_Function).AddFlag(entry->m_ActiveState).Get());
        }
        for (int n = 0; n < m_GPOuts.size(); ++n)
        {
            const auto* entry = m_GPOuts.getObjectPointerUnchecked(n);
            hash.AddElement(
                n, KHash().AddText(entry->m_Target).AddInt(entry->m_Function).AddFlag(entry->m_ActiveState).Get());
        }
    }

    // The patch id matters for this type alone; for the others a different id leaves the hash
    // unchanged.
    if (m_InterconnectType == TypeOltrix)
        hash.AddInt(m_PatchId);
    return hash.Get();
}

// Two patches of the same type compare equal here even if their lines differ. A null or a
// different kind of item fails the cast and gives false.
bool KInterconnectPatch::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* patch = dynamic_cast<KInterconnectPatch*>(other);
    return patch != nullptr && patch->m_InterconnectType == m_InterconnectType;
}

// Differs from the inbound line's GetTargetDataType for analog: there the result is DT_None
// because the line holds no name, here it is the data type expected for the audio.
int KInterconnectPatch::_ExpectedInboundAudioDataType(int channelType) noexcept
{
    switch (channelType)
    {
        case DM_ICT_Partyline: return DT_Channel;
        case DM_ICT_Analog: return DT_AnalogOutput;
        case DM_ICT_Program: return DT_ProgramInput;
        default: return DT_None;
    }
}
