// Duplicating roles and interconnect patches.
#include "document/SystemFile.h"

// Builds a second role with the same settings under a new name, adds it to the list of its device
// type and returns that name. A null role gives an empty string.
juce::String SystemFile::DuplicateRole(KRole::Ptr role)
{
    if (role == nullptr)
        return {};

    const int deviceType = role->GetDeviceType();
    const auto newName = _FindNewDeviceRoleName(deviceType);

    // The copy is made under its new name from the start: renaming the source back and forth would send
    // both renames through every key that names it, and a key that follows a rename takes a fresh
    // destination's talk and quiet settings.
    KRole::Ptr copy = new KRole(this, deviceType, newName);
    // The settings are copied one by one, so a field added to KRole reaches the duplicate only if
    // it is added here too. The same goes for the keys below.
    copy->m_LockFrontPanelMode = role->m_LockFrontPanelMode;
    copy->m_LockFrontPanelPin = role->m_LockFrontPanelPin;
    copy->m_MenuAccess = role->m_MenuAccess;
    copy->m_DisplayBrightness = role->m_DisplayBrightness;
    copy->m_DarkScreenSaver = role->m_DarkScreenSaver;
    copy->m_ProgramSource = role->m_ProgramSource;
    copy->m_IFBDim = role->m_IFBDim;
    copy->m_RolePriority = role->m_RolePriority;
    copy->m_DisableMicKill = role->m_DisableMicKill;

    for (auto* sourceSet : role->m_KeySets)
    {
        // Key sets are paired by kind, not by position. A kind that the new role does not have is
        // passed over.
        auto targetSet = copy->GetKeyset(sourceSet->GetKind());
        if (targetSet == nullptr)
            continue;
        // Keys are paired by number up to the smaller of the two counts, so neither set is read
        // past its end.
        for (int n = 0; n < sourceSet->GetCount() && n < targetSet->GetCount(); ++n)
        {
            auto* source = sourceSet->GetKey(n);
            auto* key = targetSet->GetKey(n);
            // Run on the source before its values are read, so what is copied is its state after
            // the check.
            source->_CheckTalkModeValue();

            key->m_TalkMode = source->m_TalkMode;
            key->m_DestinationType = source->m_DestinationType;
            key->m_DestinationName = source->m_DestinationName;
            key->m_Isolate = source->m_Isolate;
            key->m_IFB = source->m_IFB;
            key->m_TalkEnabled = source->m_TalkEnabled;
            key->m_QuietMode = source->m_QuietMode;
            key->m_CallButton = source->m_CallButton;
            key->m_RolePriority = source->m_RolePriority;
            // The alternate text is not carried over.

            if (! key->m_TalkEnabled)
                key->m_IFB = false;
            key->_CheckTalkModeValue();
            // A key with a destination does not stay without talk. This has to follow the clearing
            // of m_IFB above: for a source with talk off and IFB on, turning talk on first would
            // let the IFB setting through.
            if (! key->m_TalkEnabled && key->m_DestinationType != 0)
                key->m_TalkEnabled = true;
        }
    }

    // The users are taken over by name, so FindDataForUser finds the duplicate for them as well as
    // the source.
    for (auto& user : role->m_KWLANUsers)
        copy->m_KWLANUsers.add(user);

    // The source may be the default of its list, and that standing is not passed on to the
    // duplicate.
    copy->SetDefault(false);

    // The role joins the list last, once its keys and users are complete.
    if (auto* list = GetRoleList(deviceType))
        list->Add(copy.get());
    return newName;
}

// Makes new line and contact objects instead of sharing those of the source, so a later edit of
// one patch leaves the other as it is. The name of the new patch is returned, or an empty string
// for null.
juce::String SystemFile::DuplicateInterconnectionPatch(KInterconnectPatch::Ptr patch)
{
    if (patch == nullptr)
        return {};

    // Name and number are both taken before the copy is in the list. With three patches present,
    // the constructor gets 3, the first index after the existing ones.
    const auto newName = FindNewInterconnectPatchName();
    KInterconnectPatch::Ptr copy =
        new KInterconnectPatch(m_InterconnectPatches.GetCount(), this, patch->m_InterconnectType, newName);
    copy->m_DeviceType = patch->m_DeviceType;

    // Emptied first, so that lines the constructor may have set up do not stay in front of the
    // copied ones. The three containers below are treated alike.
    copy->m_InChannels.clear();
    for (auto* line : patch->m_InChannels)
    {
        // The new line keeps the index of its source, so the numbering survives whatever the order
        // in the container.
        auto* entry = new KInterconnectPatch_ExtToKChannel(this, line->m_Index);
        entry->m_ChannelType = line->m_ChannelType;
        entry->m_ChannelName = line->m_ChannelName;
        entry->m_AnalogInputId = line->m_AnalogInputId;
        entry->m_QuietMode = line->m_QuietMode;
        entry->m_BandpassFilter = line->m_BandpassFilter;
        entry->m_VOXReleaseTime = line->m_VOXReleaseTime;
        entry->m_VOXThreshold = line->m_VOXThreshold;
        entry->m_Volume = line->m_Volume;
        copy->m_InChannels.add(entry);
    }

    copy->m_OutChannels.clear();
    for (auto* line : patch->m_OutChannels)
    {
        auto* entry = new KInterconnectPatch_KToExtChannel(this, line->m_Index);
        entry->m_ChannelType = line->m_ChannelType;
        // Outgoing lines name a public address where incoming ones name a channel, so the two
        // loops copy different fields.
        entry->m_PublicAddressName = line->m_PublicAddressName;
        entry->m_AnalogInputId = line->m_AnalogInputId;
        entry->m_BuzzerFader = line->m_BuzzerFader;
        entry->m_Volume = line->m_Volume;
        copy->m_OutChannels.add(entry);
    }

    copy->m_GPIns.clear();
    for (auto* source : patch->m_GPIns)
    {
        auto* entry = new KInterconnectPatch_GPIn(this, source->m_Index);
        entry->m_Function = source->m_Function;
        entry->m_Target = source->m_Target;
        entry->m_ActiveState = source->m_ActiveState;
        copy->m_GPIns.add(entry);
    }

    copy->m_GPOuts.clear();
    for (auto* source : patch->m_GPOuts)
    {
        auto* entry = new KInterconnectPatch_GPOut(this, source->m_Index);
        entry->m_Function = source->m_Function;
        entry->m_Target = source->m_Target;
        entry->m_ActiveState = source->m_ActiveState;
        copy->m_GPOuts.add(entry);
    }

    // Added only when all four containers are filled, so the list never holds a half-copied patch.
    m_InterconnectPatches.Add(copy.get());
    return newName;
}
