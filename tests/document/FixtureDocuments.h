/*
 * Builds one well-filled document for tests that need items of many kinds referring to each other.
 * Devices and options are switched on first, then assets, roles, I/O settings and a patch are
 * added, and only then are keys, inputs, outputs and patch channels pointed at them. References
 * are plain names such as Channel|1, which come from the order in which the assets are added, so
 * changing a count or the order above can leave a later name without an item. Some values go
 * through setters and others are written straight into the fields.
 */
#pragma once

#include "document/SystemFile.h"
#include "model/config/KBeltpackDefault.h"

namespace documenttest
{
/** A document that uses every kind of item, with references between them (keys, GPIs, interfaces, patches,
    wireless users), made through the document's own operations. */
inline SystemFile::Ptr MakeLargeDocument(int partylines = 8)
{
    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = "Large Fixture";
    document->m_PTPDomain = 2;
    document->m_ManualIPForDevices = true;
    // The gateway and the range of 200 device addresses lie inside the network that this address
    // and the mask describe, so change them together.
    document->m_NetworkAddress.SetFromString("10.4.0.0");
    document->m_NetworkMask.SetFromString("255.255.0.0");
    document->m_Gateway.SetFromString("10.4.0.1");
    document->m_IPRangeStart.SetFromString("10.4.1.1");
    document->m_IPRangeEnd.SetFromString("10.4.1.200");

    // Needed before the roles are fetched by index: a device in use brings its default role, and
    // AddNewRole adds the second one.
    for (int deviceType : { 78, 77, 80 })
        document->SetUsingDevice(deviceType, true);
    for (int option = 0; option < SystemFile::NumSpeakerStationOptions; ++option)
        document->SetSpeakerStationOption(option, true);

    // Names up to Channel|7 are used further down, so fewer than seven partylines would leave
    // references to channels that do not exist.
    for (int i = 0; i < partylines; ++i)
        document->AddNewAsset(DT_Channel);
    for (int i = 0; i < 4; ++i)
        document->AddNewAsset(DT_ProgramInput);
    // The type is set before the value that belongs to it. Sources 0 and 3 keep the type they were
    // created with.
    document->m_ProgramSources.GetItem(1)->SetProgramSourceType(document.get(), KProgramSource::TypeAES67);
    document->m_ProgramSources.GetItem(1)->Set(KProgramSource::ValueSDP, "v=0\r\ns=Desk\r\n");
    document->m_ProgramSources.GetItem(2)->SetProgramSourceType(document.get(), KProgramSource::TypeSAP);
    document->m_ProgramSources.GetItem(2)->Set(KProgramSource::ValueSAPStream, "Studio");
    for (int i = 0; i < 2; ++i)
        document->AddNewAsset(DT_PublicAddress);
    for (int i = 0; i < 3; ++i)
        document->AddNewAsset(DT_Control);
    document->m_ControlOutputs.GetItem(1)->m_ControlOutputType = KControlOutput::ToggleButton;
    document->AddNewAsset(DT_TTMGroup);
    document->AddNewAsset(DT_TTMGroup);
    // One group lists its partylines by name, the other reaches all of them without a list.
    document->m_TTMGroups.GetItem(0)->m_Partylines = { "Channel|1", "Channel|2" };
    document->m_TTMGroups.GetItem(1)->m_TalkToAll = true;
    document->m_KWLANConfig.SetUserManagementType(KKWLANConfig::UserManagementStrict);
    document->AddNewAsset(DT_WirelessUser);
    document->m_KWLANConfig.m_Users.GetItem(0)->Set(KKWLANUser::ValuePasswordHash, "a1b2c3");
    // Index 1 is used although only one user is added above, so the steps before must leave two
    // users in the list.
    document->m_KWLANConfig.m_Users.GetItem(1)->Set(KKWLANUser::ValuePasswordHash, "d4e5f6");

    document->AddNewRole(78);
    document->AddNewRole(77);
    document->AddNewRole(255);
    document->AddNewIOSettingsFront(78);
    document->AddNewIOSettingsBack(77);
    document->AddNewInterconnectPatch(2);

    // Skips the key without a message when the role lacks that key set or key, so a wrong kind or
    // number shows only as a missing assignment.
    const auto setKey = [](KRole* role, int kind, int n, int type, const juce::String& name) {
        if (auto keySet = role->GetKeyset(kind))
            if (auto* key = keySet->GetKey(n))
                key->SetChannelIdentity(type, name);
    };
    auto* beltpacks = document->GetRoleList(78);
    setKey(beltpacks->GetItem(0), DT_BeltpackMainKeySet, 0, DT_Channel, "Channel|1");
    setKey(beltpacks->GetItem(0), DT_BeltpackMainKeySet, 1, DT_TTMGroup, "TTM 1");
    // Refers to the role at index 1 of the same list, the one made by AddNewRole.
    setKey(beltpacks->GetItem(0), DT_BeltpackAltKeySet, 0, DT_FastRoleSwitch, "BP Role 2");
    setKey(beltpacks->GetItem(0), DT_BeltpackAltKeySet, 1, DT_MicKill, "Mic Kill");
    setKey(beltpacks->GetItem(1), DT_BeltpackMainKeySet, 0, DT_PublicAddress, "PA 1");
    setKey(beltpacks->GetItem(1), DT_BeltpackAltKeySet, 3, DT_Control, "Control|2");
    beltpacks->GetItem(0)->SetProgramSource("Program|1");
    auto* stations = document->GetRoleList(77);
    setKey(stations->GetItem(0), DT_SpeakerStationMain2WaysKeySet, 0, DT_Channel, "Channel|2");
    setKey(stations->GetItem(0), DT_SpeakerStationAltKeySet, 3, DT_SystemSilent, "System|Silent");
    stations->GetItem(0)->m_DisableMicKill = true;
    auto* apps = document->GetRoleList(255);
    setKey(apps->GetItem(0), DT_KWLANMainKeySet, 0, DT_Channel, "Channel|3");
    apps->GetItem(1)->AddKWLANUser("User 2");

    auto back = document->GetIOSettingsBackList(77)->GetItem(0);
    back->m_AnalogInputs[0]->m_ProgramSource = "Program|1";
    back->m_AnalogInputs[0]->m_Gain = 12;
    // The function decides what the name beside it means: m_Channel holds a public address here, a
    // partyline on the first GPI and a control output on the second.
    back->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionPAOut;
    back->m_AnalogOutputs[1]->m_Channel = "PA 2";
    back->m_AnalogOutputs[1]->m_MasterVolume = -6.0f;
    back->m_GPIs[0]->m_Function = KGPI::FunctionCallPartyline;
    back->m_GPIs[0]->m_Channel = "Channel|4";
    back->m_GPIs[1]->m_Function = KGPI::FunctionControlOutput;
    back->m_GPIs[1]->m_Channel = "Control|1";
    back->m_GPOs[0]->SetFunction(KGPO::FunctionCall);
    back->m_GPOs[0]->m_Channels = { "Channel|1", "Channel|3" };
    back->m_Interfaces[0]->SetPartylines({ "Channel|5" });
    back->m_Interfaces[1]->SetProgramSource("Program|3");

    auto patch = document->m_InterconnectPatches.GetItem(0);
    // Here too the type selects the field: this channel is named in m_ChannelName, the output
    // below in m_PublicAddressName.
    patch->m_InChannels[0]->m_ChannelType = 1;
    patch->m_InChannels[0]->m_ChannelName = "Channel|6";
    patch->m_OutChannels[1]->m_ChannelType = 3;
    patch->m_OutChannels[1]->m_PublicAddressName = "PA 1";
    patch->m_GPIns[2]->m_Function = 7;
    patch->m_GPIns[2]->m_Target = "TTM 2";
    patch->m_GPOuts[3]->m_Function = 5;
    patch->m_GPOuts[3]->m_Target = "Channel|7";
    document->m_InterconnectPatches.GetItem(1)->m_PatchId = 42;

    document->GetIOSettingsFrontList(78)->GetItem(1)->GetMic(DT_HeadsetMic)->m_Gain = 30;
    // Null or defaults of another class make the cast give null, and these two values are then
    // left out.
    if (auto defaults = dynamic_cast<KBeltpackDefault*>(document->GetDeviceDefaults(78).get()))
    {
        defaults->m_MasterOutputVolume = -20;
        defaults->m_PartylineFaders[3] = -9;
    }
    return document;
}
} // namespace documenttest
