// Building the native model from the document's lists: derived multicast addresses, public-address SDPs,
// the time stamp and the document hash.
#include "document/SystemFile.h"

#include <unordered_map>

#include "document/SystemFileSanityCheck.h"
#include "foundation/ItemIdentity.h"
#include "foundation/KV_String.h"
#include "model/config/KHash.h"
#include "model/native/DM_IOSettingRear.h"
#include "model/native/DM_NameIndex.h"

namespace
{
// An address the plan must not give out. Only partylines can reach it: at the 52nd step the second
// octet is 253 - 51 = 202, and it matches when the system name happens to yield 29 and 2 for the
// last two octets.
const char* const reservedMulticastAddress = "239.202.29.2";
// Start value of the document hash. Another value would give unchanged documents a different hash,
// and the next stamped build would then mark them as modified.
constexpr juce::uint32 hashSeed = 0x5EED;
// Keeps the lower 27 bits, so a document hash is at most 134217727.
constexpr juce::uint32 resultMask = 0x07FFFFFF;
// Together with the next constant this replaces the octets derived from the system name, so the
// first partyline of a factory default document gets 239.253.187.201.
constexpr int factoryDefaultThirdOctet = 187;
constexpr int factoryDefaultFourthOctet = 201;

/** One kind of the multicast address plan: addresses "239.<second>.<third>.<fourth>". */
struct AddressPlan
{
    int secondOctetBase;
    int secondOctetStep; // +1 or -1 per assigned address
    // How many second octets may be tried, including one that is skipped because it is reserved.
    int limit;
};

// The four blocks do not overlap: 154 to 253 here, then 30 to 61, 20 to 29 and 0 to 19. That
// matters because all kinds of a document share the same third and fourth octet.
// SystemFileSanityCheck holds the matching ranges, so a change here needs one there.
const AddressPlan partylinePlan { 253, -1, 100 };
const AddressPlan publicAddressPlan { 30, 1, 32 };
const AddressPlan ttmGroupPlan { 20, 1, 10 };
const AddressPlan ownProgramSourcePlan { 0, 1, 20 };

std::string UTF8(const juce::String& text)
{
    return text.toStdString();
}

/** An item's address text as the native model holds it: read as JUCE reads an address, then kept as its four
    octets. */
KIP ParseAddress(const juce::String& text)
{
    // The usual dotted quad is read in place (JUCE reads it alike); anything else goes to JUCE's reading.
    juce::uint32 value = 0;
    // parts counts the octets closed by a dot, digits the digits of the octet being read, and part
    // is its value so far.
    int parts = 0, digits = 0, part = 0;
    bool plain = true;
    for (auto p = text.getCharPointer(); plain && ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // At most three digits are taken, so part stays below 1000 and cannot overflow before its
        // range is tested.
        if (c >= '0' && c <= '9' && digits < 3)
        {
            part = part * 10 + (int) (c - '0');
            ++digits;
        }
        else if (c == '.' && digits > 0 && parts < 3)
        {
            plain = part <= 255;
            value = (value << 8) | (juce::uint32) part;
            ++parts;
            part = digits = 0;
        }
        else
        {
            plain = false;
        }
    }
    // Three dots and at least one digit after the last are required, so an empty text or "1.2.3."
    // goes on to the reading by JUCE.
    if (plain && parts == 3 && digits > 0 && part <= 255)
        return KIP::FromIP32((value << 8) | (juce::uint32) part);

    const juce::IPAddress parsed(text);
    return KIP::FromIP32(((juce::uint32) parsed.address[0] << 24) | ((juce::uint32) parsed.address[1] << 16)
                         | ((juce::uint32) parsed.address[2] << 8) | (juce::uint32) parsed.address[3]);
}

/** The code-point hash of a text (the hash code of a JUCE String), as unsigned. */
juce::uint32 CodePointHash(const juce::String& text)
{
    juce::uint32 h = 0;
    // Computes 31 * h + code point with unsigned wrap-around: "AB" gives 31 * 65 + 66 = 2081. The
    // derived addresses depend on this value, so another formula would move the addresses of
    // existing systems.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        h = 31u * h + (juce::uint32) *p;
    return h;
}

template <class T>
juce::uint32 ListHash(const DataList<T>& list)
{
    KHash hash;
    // The index goes in with the hash of each item, so the place in the list is part of the input
    // as well as the content.
    for (int n = 0; n < list.GetCount(); ++n)
        hash.AddElement(n, list.GetItem(n)->GetHash());
    return hash.Get();
}

/** A name fit for one SDP line: a line break in a name must not add lines to the description. */
juce::String SingleLine(const juce::String& text)
{
    // Characters are replaced one for one, so both texts must have the same length; a "\r\n" pair
    // becomes two spaces.
    return text.replaceCharacters("\r\n", "  ");
}

juce::String MakeSDP(const juce::String& streamName, const juce::String& multicastAddress, int domain)
{
    // Filled in one pass, so that a name holding a placeholder's text is not filled again.
    juce::String sdp;
    // Several values belong together and must be changed together: payload type 96 stands in the
    // m= line and in the rtpmap, and 48 frames at 48000 per second make the ptime of 1 ms. The
    // stream name must already be free of line breaks, because it is inserted as it is.
    sdp << "v=0\r\no=- 5 0 IN IP4 0.0.0.0\r\ns=" << streamName
        << "\r\nt=0 0\r\na=clock-domain:PTPv2 0\r\nm=audio 5004 RTP/AVP 96\r\nc=IN IP4 " << multicastAddress
        << "/1\r\na=rtpmap:96 L16/48000/1\r\na=recvonly\r\na=framecount:48\r\na=sync-time:0\r\na=ptime:1\r\n"
           "a=ts-refclk:ptp=IEEE1588-2008:02-00-00-FF-FE-00-00-00:"
        << juce::String(domain) << "\r\na=mediaclk:direct=0";
    return sdp;
}
} // namespace

//==============================================================================
SystemFile::_AssetAddressPlan SystemFile::_PlanAssetAddresses() const
{
    // Only works out what should happen and leaves the document alone, so the preview methods can
    // use it too. In the result, apply says that the plan is to be carried out, and stamp says
    // that the build should renew time and hash.
    _AssetAddressPlan plan;
    bool derive = true;
    // A modified document always derives its addresses. Only an unmodified one is searched for
    // signs that it already has addresses to keep.
    if (! m_Modified)
    {
        bool decided = false;
        for (auto* address : m_PublicAddresses)
        {
            const auto& sdp = address->m_SDP;
            // A position of 0 is treated like a missing name, and the next public address is
            // tried.
            const int p = sdp.indexOf(m_SystemName);
            if (p <= 0)
                continue;
            // Skips the system name and three more characters, then reads up to the next ")". For
            // the stream name "Hall (Demo)" made in this file, the start falls on the line after
            // the name, where no ")" follows, so such an SDP decides nothing and the search goes
            // on.
            const int s = p + m_SystemName.length() + 3;
            const int e = sdp.indexOf(s, ")");
            if (e <= s)
                continue;
            const auto value = (juce::uint32) sdp.substring(s, e).getHexValue32();
            // A value other than zero settles that the addresses are kept. Zero settles nothing,
            // but it ends the search too, and the stored addresses are then looked at instead.
            if (value != 0)
            {
                derive = false;
                decided = true;
            }
            break;
        }

        if (! decided)
        {
            // Asks the first partyline, then the first group, then the first program source, and
            // takes the first text that is not empty.
            juce::String first;
            if (m_Partylines.GetCount() > 0)
                first = m_Partylines.GetItem(0)->m_MulticastAddress;
            if (first.isEmpty() && m_TTMGroups.GetCount() > 0)
                first = m_TTMGroups.GetItem(0)->m_MulticastAddress;
            if (first.isEmpty() && m_ProgramSources.GetCount() > 0)
                first = m_ProgramSources.GetItem(0)->m_MulticastAddress;

            if (first.isEmpty())
                derive = true;
            else
                derive = juce::StringArray::fromTokens(first, ".", "").size() != 4;
        }
    }

    const bool isDefault = IsFactoryDefault();
    if (! derive && ! isDefault)
        return plan;

    plan.apply = true;
    // False only for a factory default document that is not modified, so that merely building it
    // does not give it a new time stamp.
    plan.stamp = ! (isDefault && ! m_Modified);
    // With manual addresses the plan stays without entries, so no item is overwritten, yet apply
    // and stamp still take effect.
    if (m_ManualIPForAssets)
        return plan;

    int third = factoryDefaultThirdOctet, fourth = factoryDefaultFourthOctet;
    if (! isDefault)
    {
        // Folds the upper bytes of the hash into the lower ones. For h = 0x12345678 the third
        // octet is 0x56 ^ 0x12 = 68 and the fourth 0x78 ^ 0x34 = 76. The same name gives the same
        // pair each time, and renaming the system usually moves its derived addresses.
        const auto h = CodePointHash(m_SystemName);
        third = (int) (((h >> 8) ^ (h >> 24)) & 0xFF);
        fourth = (int) ((h ^ (h >> 16)) & 0xFF);
    }

    const juce::StringArray used { reservedMulticastAddress };
    // Shared by all four calls of assign below. With 101 partylines the last one finds no address,
    // and then the public addresses, groups and own sources get none either.
    bool finished = false;

    // Assigns the plan's addresses to the items in order; the whole assignment ends at a full kind.
    const auto assign = [&](const AddressPlan& kind, const auto& items) {
        // Counts the addresses tried, not those given out, and starts again at 0 for each kind.
        int k = 0;
        for (const auto* item : items)
        {
            if (finished)
                return;
            for (;;)
            {
                if (k >= kind.limit)
                {
                    finished = true;
                    return;
                }
                const auto address = "239." + juce::String(kind.secondOctetBase + kind.secondOctetStep * k) + "."
                                     + juce::String(third) + "." + juce::String(fourth);
                // Advanced before the reserved test, so that a skipped address leads on to the
                // next one instead of being tried forever.
                ++k;
                if (used.contains(address))
                    continue;
                // The key is the item's pointer, so a plan is only good while the lists it was
                // made from are unchanged.
                plan.addresses[item] = address;
                break;
            }
        }
    };

    // Collected first, so that sources of other types neither get an address nor use up one of the
    // 20.
    juce::Array<const KProgramSource*> ownSources;
    for (auto* source : m_ProgramSources)
        if (source->GetProgramSourceType() == KProgramSource::TypeKorvane)
            ownSources.add(source);

    // The order decides who goes without when a kind runs full, because that stops the kinds after
    // it.
    assign(partylinePlan, m_Partylines);
    assign(publicAddressPlan, m_PublicAddresses);
    assign(ttmGroupPlan, m_TTMGroups);
    assign(ownProgramSourcePlan, ownSources);
    return plan;
}

bool SystemFile::_DeriveAssetAddresses()
{
    // The plan is complete before the first write, since making it reads the very addresses that
    // are replaced below.
    const auto plan = _PlanAssetAddresses();
    if (! plan.apply)
        return false;

    const auto write = [&plan](auto& items) {
        for (auto* item : items)
        {
            // Items without an entry keep the address they have: those past a full kind, program
            // sources of other types, and all items when addresses are set by hand.
            const auto found = plan.addresses.find(item);
            if (found != plan.addresses.end())
                item->m_MulticastAddress = found->second;
        }
    };
    write(m_Partylines);
    write(m_PublicAddresses);
    write(m_TTMGroups);
    write(m_ProgramSources);

    // Reached only when a plan was applied; the early return above leaves the flag as it was.
    m_Decoding = false;
    return plan.stamp;
}

// Tells which address a build would give the item, without writing it. The whole plan is made anew
// on each call, because an address depends on the item's place in its list and on the kinds before
// it.
juce::String SystemFile::ComputeMulticastAddress(const KDataListBaseItem& item) const
{
    const auto plan = _PlanAssetAddresses();
    const auto found = plan.addresses.find(&item);
    if (found != plan.addresses.end())
        return found->second;

    // Without a planned address the stored one is the answer. The casts are unchecked and rely on
    // the item type matching the class.
    switch (item.GetItemType())
    {
        case DT_Channel: return static_cast<const KPartyline&>(item).m_MulticastAddress;
        case DT_PublicAddress: return static_cast<const KPublicAddress&>(item).m_MulticastAddress;
        case DT_TTMGroup: return static_cast<const KTTMGroup&>(item).m_MulticastAddress;
        case DT_ProgramInput: return static_cast<const KProgramSource&>(item).m_MulticastAddress;
        default: return {};
    }
}

// Used by both the build and the preview, so that the two cannot show different stream names or
// SDPs for the same address.
SystemFile::PublicAddressStream SystemFile::_MakePublicAddressStream(const KPublicAddress& address,
                                                                     const juce::String& multicastAddress) const
{
    PublicAddressStream stream;
    stream.multicastAddress = multicastAddress;
    // For the display name "Hall" and the system "Demo" this gives "Hall (Demo)". The line breaks
    // are removed after joining, which covers both names.
    stream.streamName = SingleLine(ItemIdentity::GetDisplayName(address.GetInternalName()) + " (" + m_SystemName + ")");
    // The dotted form the native record gets: the item's own text could carry line breaks into the SDP.
    stream.sdp = MakeSDP(stream.streamName, ParseAddress(multicastAddress).ToString(), m_PTPDomain);
    return stream;
}

// Gives the stream a build would produce, with the planned address, while the item keeps its
// stored name and SDP.
SystemFile::PublicAddressStream SystemFile::ComputePublicAddressStream(const KPublicAddress& address) const
{
    return _MakePublicAddressStream(address, ComputeMulticastAddress(address));
}

void SystemFile::_BuildChannels()
{
    auto& channels = m_NativeModel.channels;
    // Each kind counts its own ids from 0, so an id is unique only together with the channel type.
    int partylineId = 0, publicAddressId = 0, controlOutputId = 0, ttmId = 0;

    for (auto* partyline : m_Partylines)
    {
        auto record = std::make_unique<DM_Partyline>(UTF8(partyline->GetInternalName()),
                                                     ParseAddress(partyline->m_MulticastAddress));
        record->id = partylineId++;
        channels.push_back(std::move(record));
    }

    for (auto* address : m_PublicAddresses)
    {
        // Uses the item's stored address, so _DeriveAssetAddresses has to run first or the SDP
        // would name the old one. The result is also written back to the document's item, not only
        // to the native record.
        const auto stream = _MakePublicAddressStream(*address, address->m_MulticastAddress);
        address->m_StreamName = stream.streamName;
        address->m_SDP = stream.sdp;
        auto record = std::make_unique<DM_PublicAddress>(UTF8(address->GetInternalName()), UTF8(address->m_SDP),
                                                         ParseAddress(address->m_MulticastAddress));
        record->id = publicAddressId++;
        channels.push_back(std::move(record));
    }

    for (auto* output : m_ControlOutputs)
    {
        auto record =
            std::make_unique<DM_ControlOutput>(UTF8(output->GetInternalName()), (uint32_t) output->m_ControlOutputType);
        record->id = controlOutputId++;
        channels.push_back(std::move(record));
    }

    // Every partyline record, and those of each name, in list order: a group lists each one of a name it holds.
    std::vector<const DM_Partyline*> allPartylines;
    // Maps a name to a list because nothing here demands unique names. The plain pointers stay
    // valid while channels grows, since the vector moves its owning pointers but not the records.
    std::unordered_map<std::string, std::vector<const DM_Partyline*>> partylinesByName;
    if (m_TTMGroups.GetCount() > 0)
        for (auto& channel : channels)
            if (auto* partyline = dynamic_cast<const DM_Partyline*>(channel.get()))
            {
                allPartylines.push_back(partyline);
                partylinesByName[partyline->name].push_back(partyline);
            }

    for (auto* group : m_TTMGroups)
    {
        auto record = std::make_unique<DM_TalkToMultiplePartylines>(UTF8(group->GetInternalName()),
                                                                    ParseAddress(group->m_MulticastAddress));
        record->id = ttmId++;
        record->talkToAll = group->m_TalkToAll;
        if (group->m_TalkToAll)
        {
            record->partylines = allPartylines;
        }
        else
        {
            // A name without a partyline record is left out. If none of the names is found the
            // group ends up empty, which the sanity check reports unless the group talks to all.
            for (auto& name : group->m_Partylines)
            {
                const auto found = partylinesByName.find(UTF8(name));
                if (found != partylinesByName.end())
                    record->partylines.insert(record->partylines.end(), found->second.begin(), found->second.end());
            }
        }
        channels.push_back(std::move(record));
    }

    for (auto* fixed : m_FixedChannels)
    {
        DM_ChannelType type = DM_CT_None;
        switch (fixed->GetItemType())
        {
            case DT_MicKill: type = DM_CT_MicKill; break;
            case DT_SystemSilent: type = DM_CT_SystemSilent; break;
            case DT_SystemMute: type = DM_CT_SystemMute; break;
            // This continue belongs to the for loop, not to the switch: an item of another type
            // gets no record.
            default: continue;
        }
        channels.push_back(std::make_unique<DM_Channel>(type, UTF8(fixed->GetInternalName()), 0));
    }
}

void SystemFile::_BuildProgramSources()
{
    // Raised only after a record was made, so sources of an unknown type leave no gap in the ids.
    int id = 0;
    for (auto* source : m_ProgramSources)
    {
        const auto name = UTF8(source->GetInternalName());
        const auto channel = (uint32_t) source->GetChannel();
        std::unique_ptr<DM_ProgramSource> record;

        const auto text = [source](int valueId) {
            // A missing value, or one that is not a text, becomes an empty string. The record is
            // still built, and the sanity check then reports the empty SDP or stream name.
            auto* value = dynamic_cast<KV_String*>(source->GetValue(valueId));
            return value != nullptr ? UTF8(value->m_sText) : std::string();
        };

        switch (source->GetProgramSourceType())
        {
            case KProgramSource::TypeAES67:
                record = std::make_unique<DM_AES67ProgramSource>(name, channel, text(KProgramSource::ValueSDP));
                break;
            case KProgramSource::TypeSAP:
                record = std::make_unique<DM_SAPProgramSource>(name, channel, text(KProgramSource::ValueSAPStream));
                break;
            case KProgramSource::TypeRavenna:
                record =
                    std::make_unique<DM_RavennaProgramSource>(name, channel, text(KProgramSource::ValueRavennaStream));
                break;
            case KProgramSource::TypeKorvane:
                record = std::make_unique<DM_KorvaneDeviceProgramSource>(name, ParseAddress(source->m_MulticastAddress),
                                                                         channel);
                break;
            default: continue;
        }
        record->id = id++;
        m_NativeModel.programSources.push_back(std::move(record));
    }
}

void SystemFile::_BuildInterconnects()
{
    // Either option is enough. With both off the model gets no interconnects, though the document
    // keeps its patches.
    if (! GetSpeakerStationOption(UseMorvekConnect) && ! GetSpeakerStationOption(UseMorvekConnect2))
        return;

    for (auto* patch : m_InterconnectPatches)
    {
        std::unique_ptr<DM_Interconnect> record;
        if (patch->m_InterconnectType == KInterconnectPatch::TypeVantor)
            record = std::make_unique<DM_Interconnect_Vantor>(UTF8(patch->GetInternalName()));
        else if (patch->m_InterconnectType == KInterconnectPatch::TypeOltrix)
            record = std::make_unique<DM_Interconnect_Oltrix>(UTF8(patch->GetInternalName()));
        else
            continue;

        // The result is used without a test, so a further kind created above must derive from
        // DM_InterconnectPatch as well.
        auto* entries = dynamic_cast<DM_InterconnectPatch*>(record.get());
        for (int n = 0; n < (int) DM_InterconnectPatch::numEntries; ++n)
        {
            const auto i = (size_t) n;
            // An entry that is not set leaves the native one as it was constructed; the same goes
            // for the three other groups below.
            if (auto* line = patch->m_InChannels[n].get())
            {
                auto& native = entries->inChannels[i];
                native.type = (uint32_t) line->m_ChannelType;
                // Each of the three types sets the one field it uses and clears the other two, so
                // that no second target remains. If the partyline lookup yields null,
                // _VerifyInterconnectInChannel later sets the type to none.
                if (line->m_ChannelType == DM_ICT_Partyline)
                {
                    native.channel = Find_DM_Channel(DM_CT_Partyline, line->m_ChannelName);
                    native.programSource = nullptr;
                    native.id = 0;
                }
                else if (line->m_ChannelType == DM_ICT_Program)
                {
                    native.programSource = Find_DM_ProgramSource(line->m_ChannelName);
                    native.channel = nullptr;
                    native.id = 0;
                }
                else if (line->m_ChannelType == DM_ICT_Analog)
                {
                    native.id = line->m_AnalogInputId;
                    native.channel = nullptr;
                    native.programSource = nullptr;
                }
                native.quiet = line->m_QuietMode;
                native.bandpassFilter = line->m_BandpassFilter;
                native.VOXreleaseTime = (uint32_t) line->m_VOXReleaseTime;
                native.VOXthreshold = line->m_VOXThreshold;
                native.volumeIn = line->m_Volume;
            }

            if (auto* line = patch->m_OutChannels[n].get())
            {
                auto& native = entries->outChannels[i];
                native.type = (uint32_t) line->m_ChannelType;
                // Only a public address is looked up on the outgoing side; for a partyline the
                // type alone is passed on and the id is 0.
                if (line->m_ChannelType == DM_ICT_PublicAddress)
                    native.channel = Find_DM_Channel(DM_CT_PublicAddress, line->m_PublicAddressName);
                if (line->m_ChannelType == DM_ICT_Analog)
                    native.id = line->m_AnalogInputId;
                else if (line->m_ChannelType == DM_ICT_Partyline || line->m_ChannelType == DM_ICT_PublicAddress)
                    native.id = 0;
                native.buzzerFader = line->m_BuzzerFader;
                native.volumeOut = line->m_Volume;
            }

            if (auto* gpIn = patch->m_GPIns[n].get())
            {
                auto& native = entries->gpIns[i];
                native.function = (uint32_t) gpIn->m_Function;
                // The function number decides which kind of channel the target name is looked for
                // in, so equal names in different kinds are not mixed up. If the pointer is still
                // null afterwards, the sanity check clears these functions.
                switch (gpIn->m_Function)
                {
                    case 1: native.channel = Find_DM_Channel(DM_CT_ControlOutput, gpIn->m_Target); break;
                    case 4:
                    case 5: native.channel = Find_DM_Channel(DM_CT_Partyline, gpIn->m_Target); break;
                    case 6: native.channel = Find_DM_Channel(DM_CT_PublicAddress, gpIn->m_Target); break;
                    case 7: native.channel = Find_DM_Channel(DM_CT_TalkToMultiple, gpIn->m_Target); break;
                    default: break;
                }
                native.activeState = gpIn->m_ActiveState;
            }

            if (auto* gpOut = patch->m_GPOuts[n].get())
            {
                auto& native = entries->gpOuts[i];
                native.function = (uint32_t) gpOut->m_Function;
                // Outputs have their own numbering: here 5 stands for a call on a partyline, and 1
                // needs a control output.
                if (gpOut->m_Function == 1)
                    native.channel = Find_DM_Channel(DM_CT_ControlOutput, gpOut->m_Target);
                else if (gpOut->m_Function == 5)
                    native.channel = Find_DM_Channel(DM_CT_Partyline, gpOut->m_Target);
                native.activeState = gpOut->m_ActiveState;
            }
        }

        if (auto* oltrix = dynamic_cast<DM_Interconnect_Oltrix*>(record.get()))
            oltrix->patchId = (uint32_t) patch->m_PatchId;

        m_NativeModel.interConnects.push_back(std::move(record));
    }
}

juce::uint32 SystemFile::_ComputeDocumentHash()
{
    const auto mix = [](juce::uint32 s, juce::uint32 v) { return KHash::Mix(s, v); };

    // Each value is mixed into the result of the ones before, so adding, removing or moving a step
    // changes the hashes of documents whose content is the same.
    juce::uint32 s = hashSeed;
    s = mix(s, KHash::Text(m_SystemName));
    s = mix(s, m_ManualIPForDevices ? 1u : 0u);
    s = mix(s, m_ManualIPForAssets ? 1u : 0u);
    s = mix(s, m_ExternalPTPMaster ? 1u : 0u);
    s = mix(s, (juce::uint32) m_PTPDomain);
    for (auto* address : { &m_NetworkAddress, &m_NetworkMask, &m_Gateway, &m_IPRangeStart, &m_IPRangeEnd })
        s = mix(s, KHash::Text(address->ToString()));
    s = mix(s, m_MessageRecording ? 1u : 0u);

    s = mix(s, ListHash(m_Partylines));
    s = mix(s, ListHash(m_ProgramSources));
    s = mix(s, ListHash(m_PublicAddresses));
    s = mix(s, ListHash(m_ControlOutputs));
    s = mix(s, ListHash(m_TTMGroups));

    // The list's index k is mixed in with its hash, so that it also counts which list the settings
    // are in.
    for (int k = 0; k < m_RoleLists.size(); ++k)
        s = mix(s, KHash::Mix((juce::uint32) k, ListHash(*m_RoleLists.getUnchecked(k))));
    for (int k = 0; k < m_FrontLists.size(); ++k)
        s = mix(s, KHash::Mix((juce::uint32) k, ListHash(*m_FrontLists.getUnchecked(k))));
    for (int k = 0; k < m_BackLists.size(); ++k)
        s = mix(s, KHash::Mix((juce::uint32) k, ListHash(*m_BackLists.getUnchecked(k))));

    s = mix(s, ListHash(m_InterconnectPatches));

    // While the wireless client is off only that fact counts, so edits to its users leave the hash
    // alone. The user list counts only with a management type other than 0.
    juce::uint32 w = mix(0, m_KWLANConfig.m_UsingKWLAN ? 1u : 0u);
    if (m_KWLANConfig.m_UsingKWLAN)
    {
        w = mix(w, (juce::uint32) m_KWLANConfig.m_UserManagementType);
        if (m_KWLANConfig.m_UserManagementType != 0)
            w = mix(w, ListHash(m_KWLANConfig.m_Users));
    }
    s = mix(s, w);

    return s & resultMask;
}

void SystemFile::BuildNativeDataModel(bool force)
{
    const juce::ScopedLock sl(_GetNativeModelLock());

    m_SanityCheckReport.clear();
    // Hashes and time stamp are saved before the reset, because a build that is not stamped has to
    // put them back at the end.
    const auto previousComparisonHash = m_NativeModel.comparisonHash;
    const auto previousConformanceHash = m_NativeModel.conformanceHash;
    const auto previousTimeStamp = m_NativeModel.modificationTime;
    _ResetNativeModel();

    // Must come before the records are built, since they copy the items' multicast addresses.
    const bool stamp = _DeriveAssetAddresses();

    auto& model = m_NativeModel;
    model.configName = UTF8(m_SystemName);
    model.DHCP = ! m_ManualIPForDevices;
    model.networkAddr = ParseAddress(m_NetworkAddress.ToString());
    model.networkMask = ParseAddress(m_NetworkMask.ToString());
    model.gatewayAddr = ParseAddress(m_Gateway.ToString());
    model.IPStart = ParseAddress(m_IPRangeStart.ToString());
    model.IPEnd = ParseAddress(m_IPRangeEnd.ToString());
    model.manualIPForDevices = m_ManualIPForDevices;
    model.manualIPForAssets = m_ManualIPForAssets;
    model.externalPTPMaster = m_ExternalPTPMaster;
    model.PTPDomain = (uint32_t) m_PTPDomain;
    model.usingBeltpack = m_UsingBeltpacks;
    model.usingWMBeltpack = m_UsingWallmounts;
    model.usingSpeakerStation = m_UsingSpeakerStations;
    model.speakerStationOptions = 0;
    // Option i becomes bit i: with options 0 and 2 on, the value is 1 + 4 = 5. Reordering the
    // options would change the meaning of the bits.
    for (int i = 0; i < NumSpeakerStationOptions; ++i)
        if (m_SpeakerStationOptions[i])
            model.speakerStationOptions |= 1u << i;
    model.wmbpOptions = 0;
    for (int i = 0; i < NumWallmountOptions; ++i)
        if (m_WallmountOptions[i])
            model.wmbpOptions |= 1u << i;

    // Channels and program sources come first because interconnects look them up by name and hold
    // pointers to them.
    _BuildChannels();
    _BuildProgramSources();

    model.KWLANConfig.usingKWLAN = m_KWLANConfig.m_UsingKWLAN;
    model.KWLANConfig.userManagement = (DM_KWLANUserManagementType) m_KWLANConfig.m_UserManagementType;
    for (auto* user : m_KWLANConfig.m_Users)
    {
        auto record = std::make_unique<DM_KWLANUser>();
        record->name = UTF8(user->GetInternalName());
        record->passwordHash = UTF8(user->GetPasswordHash());
        model.KWLANConfig.users.push_back(std::move(record));
    }

    // The records below refer to channels, sources and users by name; these lists are complete now.
    const DM_NameIndex names(model.channels, model.programSources, model.KWLANConfig.users);

    // Each list writes its default item first, so that a load makes it the default again.
    const auto defaultFirst = [](auto& list, auto&& convert) {
        // The first pass converts only the first item marked as default. A list without one is
        // simply converted in its own order by the second pass.
        for (auto* item : list)
            if (item->IsDefault())
            {
                convert(item);
                break;
            }
        bool defaultSeen = false;
        for (auto* item : list)
        {
            // Skips just the item already converted. If A, B, C and D have both B and D marked as
            // default, the result is B, A, C, D.
            if (item->IsDefault() && ! defaultSeen)
            {
                defaultSeen = true;
                continue;
            }
            convert(item);
        }
    };

    for (auto* list : m_RoleLists)
        defaultFirst(*list, [this, &model](KRole* role) {
            // A role that yields no record is left out of the model, and so are front and back
            // settings below.
            if (auto record = role->Create_DM_Role(this, model.KWLANConfig.users, m_MessageRecording))
                model.roles.push_back(std::move(record));
        });
    for (auto* list : m_FrontLists)
        defaultFirst(*list, [this, &model](KIOSettingsFront* setting) {
            if (auto record = setting->Create_DM_IOSetting(this, model.KWLANConfig.users))
                model.IOSettings.push_back(std::move(record));
        });
    // Back settings go into the same native list as the front ones, after all of them.
    for (auto* list : m_BackLists)
        defaultFirst(*list, [this, &model](KIOSettingsBack* setting) {
            if (auto record = setting->Create_DM_IOSetting(this))
                model.IOSettings.push_back(std::move(record));
        });

    // Runs once the channels and sources are complete, since each lookup by name searches those
    // lists.
    _BuildInterconnects();

    for (int deviceType : { (int) DeviceType_Beltpack, (int) DeviceType_SpeakerStation, (int) DeviceType_KWLAN,
                            (int) DeviceType_Wallmount })
        if (auto defaults = GetDeviceDefaults(deviceType))
            if (auto record = defaults->Create_DM_DeviceDefault())
                model.deviceDefaults.push_back(std::move(record));

    // Time and hash are renewed together or not at all, so the stamp belongs to the content the
    // hash describes.
    if (stamp || force)
    {
        model.modificationTime = UTF8(juce::Time::getCurrentTime().toISO8601(false));
        const auto hash = _ComputeDocumentHash();
        model.comparisonHash = hash;
        model.conformanceHash = hash;
        // A forced build of unchanged content gets a new time but the same hash, and so does not
        // mark the document as modified.
        if (hash != previousComparisonHash)
            SetModifiedFlag(true);
    }
    else
    {
        model.modificationTime = previousTimeStamp;
        model.comparisonHash = previousComparisonHash;
        model.conformanceHash = previousConformanceHash;
    }

    // Placed after both branches so that the fixed value wins over a computed hash as well as a
    // restored one.
    if (IsFactoryDefault())
    {
        model.comparisonHash = factoryDefaultHash;
        model.conformanceHash = factoryDefaultHash;
    }

    // Comes last because it needs all targets looked up. Functions it sets to none change only the
    // native model; the hash was computed from the document's own lists and stays as it is.
    m_SanityCheckReport = SystemFileSanityCheck::verify(model);
    // Set only when the model is complete and checked, and still under the lock taken at the top.
    m_NativeModelUpToDate = true;
}
