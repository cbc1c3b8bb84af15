/*
 * Walks the lists of a native model one after the other, collects a text line for each finding and
 * joins the lines at the end. Most checks only report, but the _Verify methods also change the
 * model: when the target pointer of an entry is null they clear its function or type and hand back
 * a text fragment, which verify appends to the line of the record that holds the entry. Lookups of
 * targets by name must therefore be finished before verify runs, since an entry whose pointer is
 * still null loses its function here.
 */
#include "document/SystemFileSanityCheck.h"

#include "model/native/DM_IOSettingRear.h"
#include "model/native/EDM_ExtendedRLNSystem.h"

namespace
{
// The byte count is passed along, so the bytes are read as UTF-8 up to the stored length and an
// empty name gives an empty text.
juce::String Text(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

juce::String AddressText(const KIP& address)
{
    return KIP::FromIP32(address.GetIP32()).ToString();
}

/** Each kind of channel has its own block of second octets inside 239.0.0.0/8. */
bool InRange(const KIP& address, int lowest, int highest)
{
    const auto value = address.GetIP32();
    const int first = (int) (value >> 24), second = (int) ((value >> 16) & 255u);
    return first == 239 && second >= lowest && second <= highest;
}

/** Sets the function to none when it needs a target that is missing; the label ("GPIn (3)") and text when it
    did. The label is made only then: every input and output of every device setting passes here on each load
    and each save. */
template <class Function>
juce::String Repair(Function& function, bool targetMissing, const char* label, juce::uint32 n, const char* text)
{
    // With the target present the function stays as it is and the empty text adds nothing, so
    // callers can append the result without testing it.
    if (! targetMissing)
        return {};
    // The reference points into the model's own record, so this write is the repair itself and not
    // only part of the report.
    function = 0;
    return label + (" (" + juce::String(n) + ")") + text;
}

/** One line of the report, made in a single text: a document with many findings (wireless users without
    a password, say) should not pay an allocation for every part of every line. */
template <typename... Parts>
juce::String Line(const Parts&... parts)
{
    juce::String line;
    // 128 is only the starting size; a longer line still grows as parts are appended.
    line.preallocateBytes(128);
    (line << ... << parts);
    return line;
}
} // namespace

// Functions 11 and 4 both need gpi.channel; an entry with another function is left alone.
// Returning straight from the first match means a function that has just been cleared is not
// tested again. The number n is used only in the text and counts from 1.
juce::String SystemFileSanityCheck::_VerifyGPI(juce::uint32 n, DM_GPI& gpi)
{
    if (gpi.function == 11)
        return Repair(gpi.function, gpi.channel == nullptr, "GPIn", n,
                      " DM_GPIFunction_Sys_Call1PL with no partyline set -> converted to DM_GPIFunction_None");
    if (gpi.function == 4)
        return Repair(gpi.function, gpi.channel == nullptr, "GPIn", n,
                      " DM_GPIFunction_Sys_ControlOutput with no control set -> converted to DM_GPIFunction_None");
    return {};
}

// Only function 7 needs a target here, and it is held in controlOutput rather than in a channel
// pointer.
juce::String SystemFileSanityCheck::_VerifyGPO(juce::uint32 n, DM_GPO& gpo)
{
    if (gpo.function == 7)
        return Repair(gpo.function, gpo.controlOutput == nullptr, "GPOut", n,
                      " DM_GPOFunction_ControlOutput with no control set -> converted to DM_GPOFunction_None");
    return {};
}

// The field that gets cleared is type, because that is what tells how the line is used. Only type
// 1 is tested, and only against the channel pointer.
juce::String SystemFileSanityCheck::_VerifyInterconnectInChannel(juce::uint32 n, DM_Interconnect_InChannel& channel)
{
    if (channel.type == 1)
        return Repair(channel.type, channel.channel == nullptr, "In Channel", n,
                      " DM_InterconnectChannelType_Partyline with no PL set -> converted to "
                      "DM_InterconnectChannelType_None");
    return {};
}

juce::String SystemFileSanityCheck::_VerifyInterconnectGPIn(juce::uint32 n, DM_Interconnect_GPIn& gpIn)
{
    struct Rule
    {
        juce::uint32 function;
        const char* text;
    };
    // The five functions share the one channel pointer, so a rule needs no more than the function
    // number and its text. The numbers must match the ones _BuildInterconnects uses when it looks
    // up the target: 1 for a control, 4 and 5 for a partyline, 6 for a public address and 7 for a
    // group.
    static const Rule rules[] = {
        { 1,
          " DM_InterconnectGPIFunction_Control with no Control set -> converted to DM_InterconnectGPIFunction_None" },
        { 4, " DM_InterconnectGPIFunction_Call with no Partyline set -> converted to DM_InterconnectGPIFunction_None" },
        { 5, " DM_InterconnectGPIFunction_Talk with no Partyline set -> converted to DM_InterconnectGPIFunction_None" },
        { 6, " DM_InterconnectGPIFunction_PublicAddress with no Public Address set -> converted to "
             "DM_InterconnectGPIFunction_None" },
        { 7,
          " DM_InterconnectGPIFunction_TTMGroup with no TTMGroup set -> converted to DM_InterconnectGPIFunction_None" },
    };
    // No number occurs twice in the table, so at most one rule applies. The return also ends the
    // loop before the cleared function could be compared with the remaining rules.
    for (const auto& rule : rules)
        if (gpIn.function == rule.function)
            return Repair(gpIn.function, gpIn.channel == nullptr, "GPIn", n, rule.text);
    return {};
}

// Functions 5 and 1 need a target, again in the shared channel pointer; the two tests differ only
// in the text they report.
juce::String SystemFileSanityCheck::_VerifyInterconnectGPOut(juce::uint32 n, DM_Interconnect_GPOut& gpOut)
{
    if (gpOut.function == 5)
        return Repair(gpOut.function, gpOut.channel == nullptr, "GPOut", n,
                      " DM_InterconnectGPOFunction_Call1PL with no Partyline set -> converted to "
                      "DM_InterconnectGPOFunction_None");
    if (gpOut.function == 1)
        return Repair(gpOut.function, gpOut.channel == nullptr, "GPOut", n,
                      " DM_InterconnectGPOFunction_Control with no Control set -> converted to "
                      "DM_InterconnectGPOFunction_None");
    return {};
}

// The model is not const because of the repairs. A second call on the same model no longer reports
// the entries that the first call set to none, while the findings that are only reported come up
// again.
juce::String SystemFileSanityCheck::verify(EDM_ExtendedRLNSystem& model)
{
    juce::StringArray findings;
    const auto addLine = [&findings](const juce::String& line) { findings.add(line); };

    // Channels
    juce::uint32 i = 0;
    for (auto& record : model.channels)
    {
        // Taken before the null test, so that the number shown is the record's real index in the
        // list, counted from 0, even when null records come before it.
        const auto position = i++;
        if (record == nullptr)
            continue;
        // Made only for a finding: most records have none.
        const auto name = [&record] { return Text(record->name); };
        // As an unsigned number a negative type becomes very large, so the single test against 7
        // catches values on both sides of the valid range.
        const auto type = (juce::uint32) record->type;
        juce::String found;

        // Such a record is reported by position and skips the switch. The default branch below
        // therefore only meets types up to 7 that have no check of their own.
        if (type > 7)
        {
            addLine(Line("Channel(", juce::String(position), ") has wrong m_channelType ", juce::String(type)));
            continue;
        }
        switch (type)
        {
            case DM_CT_None: addLine(Line("Channel(", name(), ") DM_ChannelType_None should not exist")); break;
            case DM_CT_Partyline:
                // The range agrees with the address plan of the document: partylines start at
                // second octet 253 and go down for 100 addresses, which ends at 154. The values
                // 254 and 255 are accepted as well.
                if (auto* partyline = dynamic_cast<DM_Partyline*>(record.get()))
                    if (! InRange(partyline->multicastAddress, 154, 255))
                        found << ", wrong multicast address " << AddressText(partyline->multicastAddress);
                if (found.isNotEmpty())
                    addLine(Line("Channel(", name(), ") DM_ChannelType_Partyline", found));
                break;
            case DM_CT_TalkToMultiple:
                if (auto* group = dynamic_cast<DM_TalkToMultiplePartylines*>(record.get()))
                {
                    // A group that talks to all is not tested for members, because its list is
                    // simply every partyline there is and may rightly be empty when the document
                    // has none.
                    if (! group->talkToAll)
                    {
                        if (group->partylines.empty())
                            found << ", is not TTA and has no PL";
                        else
                            for (const auto* partyline : group->partylines)
                                if (partyline == nullptr)
                                    found << ", null Partyline reference";
                    }
                    // Groups are planned from 20 upwards with ten addresses, so 29 is the last
                    // second octet that can be derived.
                    if (! InRange(group->multicastAddress, 20, 29))
                        found << ", wrong multicast address " << AddressText(group->multicastAddress);
                }
                if (found.isNotEmpty())
                    addLine(Line("Channel(", name(), ") DM_ChannelType_TalkToMultiplePartylines", found));
                break;
            case DM_CT_PublicAddress:
                if (auto* address = dynamic_cast<DM_PublicAddress*>(record.get()))
                {
                    if (address->SDP.empty())
                        found << ", empty SDP";
                    // Public addresses are planned from 30 upwards with 32 addresses: 30 + 31 =
                    // 61.
                    if (! InRange(address->multicastAddress, 30, 61))
                        found << ", wrong multicast address " << AddressText(address->multicastAddress);
                }
                if (found.isNotEmpty())
                    addLine(Line("Channel(", name(), ") DM_ChannelType_PublicAddress", found));
                break;
            case DM_CT_ControlOutput:
                // Only the value 0 counts as wrong, which is why the text can name it as a
                // constant.
                if (auto* output = dynamic_cast<DM_ControlOutput*>(record.get()))
                    if (output->controlOutputType == 0)
                        found << ", wrong type " << juce::String(0);
                if (found.isNotEmpty())
                    addLine(Line("Channel(", name(), ") DM_ChannelType_ControlOutput", found));
                break;
            default: break;
        }
    }

    // Program sources
    i = 0;
    for (auto& record : model.programSources)
    {
        const auto position = i++;
        if (record == nullptr)
            continue;
        const auto name = [&record] { return Text(record->name); };
        juce::String found;
        // No range test comes first here: an unknown type reaches the default branch, which
        // reports it by position instead of by name.
        switch (record->type)
        {
            case DM_PST_None: addLine(Line("PgmSrc(", name(), ") DM_ProgramSourceType_None should not exist")); break;
            case DM_PST_AES67:
                if (auto* aes67 = dynamic_cast<DM_AES67ProgramSource*>(record.get()))
                    if (aes67->SDP.empty())
                        found << ", has empty SDP";
                if (found.isNotEmpty())
                    addLine(Line("PgmSrc(", name(), ") DM_ProgramSourceType_AES67", found));
                break;
            case DM_PST_SAP:
                if (auto* sap = dynamic_cast<DM_SAPProgramSource*>(record.get()))
                    if (sap->streamName.empty())
                        found << ", has empty stream name";
                if (found.isNotEmpty())
                    addLine(Line("PgmSrc(", name(), ") DM_ProgramSourceType_SAP", found));
                break;
            case DM_PST_Ravenna:
                if (auto* ravenna = dynamic_cast<DM_RavennaProgramSource*>(record.get()))
                    if (ravenna->streamName.empty())
                        found << ", has empty stream name";
                if (found.isNotEmpty())
                    addLine(Line("PgmSrc(", name(), ") DM_ProgramSourceType_Ravenna", found));
                break;
            case DM_PST_Korvane:
                // The second octets 0 to 19 are the 20 addresses planned for sources of this type.
                if (auto* own = dynamic_cast<DM_KorvaneDeviceProgramSource*>(record.get()))
                    if (! InRange(own->multicastAddress, 0, 19))
                        found << ", has wrong multicast address " << AddressText(own->multicastAddress);
                if (found.isNotEmpty())
                    addLine(Line("PgmSrc(", name(), ") DM_ProgramSourceType_Korvane", found));
                break;
            default:
                addLine(Line("PgmSrc(", juce::String(position), ") has wrong programSourceType ",
                             juce::String((juce::uint32) record->type)));
                break;
        }
    }

    // Wireless users: only when the wireless client is used with strict user management.
    if (model.KWLANConfig.usingKWLAN && model.KWLANConfig.userManagement == DM_KUM_Strict)
    {
        // Users are numbered from 1 and not by name, since an empty name is one of the faults to
        // report. Null users still use up a number.
        juce::uint32 n = 1;
        for (auto& user : model.KWLANConfig.users)
        {
            const auto number = n++;
            if (user == nullptr)
                continue;
            juce::String found;
            if (user->name.empty())
                found << ", has empty name";
            if (user->passwordHash.empty())
                found << ", has empty password";
            // Both faults of a user share one line, for example "KWLAN user(2), has empty name,
            // has empty password".
            if (found.isNotEmpty())
                addLine(Line("KWLAN user(", (juce::int64) number, ")", found));
        }
    }

    // Roles
    i = 0;
    for (auto& record : model.roles)
    {
        const auto position = i++;
        if (record == nullptr)
            continue;
        const auto name = [&record] { return Text(record->name); };
        switch (record->type)
        {
            case DM_DK_None: addLine(Line("Role(", name(), ") DM_RoleType_None should not exist")); break;
            // These three kinds are valid but have nothing that is checked here, so they leave the
            // switch without a finding.
            case DM_DK_SPST:
            case DM_DK_BP:
            case DM_DK_WMBP: break;
            case DM_DK_KWLAN:
            {
                juce::String found;
                // Each null reference adds its own fragment, so the line shows how many there are.
                if (auto* kwlan = dynamic_cast<DM_Role_KWLAN*>(record.get()))
                    for (const auto* user : kwlan->users)
                        if (user == nullptr)
                            found << ", null KWLAN User reference";
                if (found.isNotEmpty())
                    addLine(Line("Role(", name(), ") DM_Role_KWLAN", found));
                break;
            }
            default:
                addLine(Line("Role(", juce::String(position), ") has wrong roleType ", juce::String(record->type)));
                break;
        }
    }

    // I/O settings
    i = 0;
    for (auto& record : model.IOSettings)
    {
        const auto position = i++;
        if (record == nullptr)
            continue;
        const auto name = [&record] { return Text(record->name); };
        const auto type = (juce::uint32) record->type;
        if (type > 6)
        {
            addLine(Line("IOSetting(", juce::String(position), ") has wrong ioSettingType ", juce::String(type)));
            continue;
        }
        juce::String found;
        if (type == DM_IOT_None)
        {
            addLine(Line("IOSetting(", name(), ") DM_IOSettingsType_None should not exist"));
        }
        else if (type == DM_IOT_SPST_Back)
        {
            if (auto* back = dynamic_cast<DM_IOSetting_SPST_Back*>(record.get()))
            {
                // The loop runs from 1 because n is the number shown in the report; the entry
                // itself sits at n - 1. An empty list runs no pass.
                for (juce::uint32 n = 1; n <= (juce::uint32) back->gpis.size(); ++n)
                    found << _VerifyGPI(n, back->gpis[n - 1]);
                for (juce::uint32 n = 1; n <= (juce::uint32) back->gpos.size(); ++n)
                    found << _VerifyGPO(n, back->gpos[n - 1]);
            }
            if (found.isNotEmpty())
                addLine(Line("IOSetting(", name(), ") DM_IOSetting_SPST_Back", found));
        }
        else if (type == DM_IOT_WMBP_Back)
        {
            if (auto* back = dynamic_cast<DM_IOSetting_WMBP_Back*>(record.get()))
            {
                for (juce::uint32 n = 1; n <= (juce::uint32) back->gpis.size(); ++n)
                    found << _VerifyGPI(n, back->gpis[n - 1]);
                // This kind has a single output instead of a list, so its number is always 1.
                found << _VerifyGPO(1, back->gpo);
            }
            if (found.isNotEmpty())
                addLine(Line("IOSetting(", name(), ") DM_IOSetting_WMBP_Back", found));
        }
    }

    // Interconnects
    i = 0;
    for (auto& record : model.interConnects)
    {
        const auto position = i++;
        if (record == nullptr)
            continue;
        const auto name = [&record] { return Text(record->name); };
        switch (record->type)
        {
            case DM_IT_None:
                addLine(Line("Interconnect(", name(), ") DM_InterconnectType_None should not exist"));
                break;
            case DM_IT_Vantor:
            case DM_IT_Oltrix:
            {
                juce::String found;
                if (auto* patch = dynamic_cast<DM_InterconnectPatch*>(record.get()))
                {
                    // Three separate passes keep the report in groups: first the incoming
                    // channels, then the inputs, then the outputs, each numbered from 1 to
                    // numEntries.
                    for (juce::uint32 n = 1; n <= DM_InterconnectPatch::numEntries; ++n)
                        found << _VerifyInterconnectInChannel(n, patch->inChannels[n - 1]);
                    for (juce::uint32 n = 1; n <= DM_InterconnectPatch::numEntries; ++n)
                        found << _VerifyInterconnectGPIn(n, patch->gpIns[n - 1]);
                    for (juce::uint32 n = 1; n <= DM_InterconnectPatch::numEntries; ++n)
                        found << _VerifyInterconnectGPOut(n, patch->gpOuts[n - 1]);
                }
                // Both interconnect kinds run through the same checks, and only the label in the
                // line tells them apart.
                if (found.isNotEmpty())
                    addLine(Line("Interconnect(", name(), ")",
                                 (record->type == DM_IT_Vantor ? " DM_Interconnect_Vantor" : " DM_Interconnect_Oltrix"),
                                 found));
                break;
            }
            default:
                addLine(Line("Interconnect(", juce::String(position), ") has wrong interconnectType ",
                             juce::String(record->type)));
                break;
        }
    }

    return findings.joinIntoString("\n");
}
