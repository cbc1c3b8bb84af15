/*
 * Copies rear-panel settings between their records and JSON objects. The two back kinds at the end
 * drive the work: writing adds type and name and then one array per group of records, and reading
 * hands each array element to the record at the same position. Links to channels and program
 * sources are stored as names and looked up again in the lists the caller passes, so those lists
 * must be filled first and their objects must outlive the pointers kept here. In the records that
 * have one, the function number decides which links are read, so it is read before them. Flags and
 * levels that cannot be read keep their values, while enumerations fall back to 0.
 */
#include "model/native/DM_IOSettingRear.h"

#include <limits>

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

namespace
{
/** Reads up to the record count of an array member into the records; another kind of
        value reads nothing and missing elements leave their records as they are. */
template <typename Records, typename ReadOne>
void readArray(const Value& object, DM_Tag tag, Records& records, ReadOne readOne)
{
    const auto& array = DM_H::jget(object, tag);
    if (! array.IsArray())
        return;
    // Both limits are needed: a document may hold more elements than there are records, or fewer.
    for (rapidjson::SizeType i = 0; i < array.Size() && i < records.size(); ++i)
        readOne(records[i], array[i]);
}

std::string readText(const Value& object, DM_Tag tag)
{
    // An unreadable member and an empty text both come back as "". Callers that must know whether
    // the member was there, as for a fallback to an older key, call __jget themselves.
    std::string text;
    DM_H::__jget(object, tag, text);
    return text;
}

std::vector<std::string> namesOf(const std::vector<const DM_Channel*>& channels)
{
    std::vector<std::string> names;
    for (auto* channel : channels)
        names.push_back(nameOf(channel));
    return names;
}

const DM_ProgramSource* findSource(const Value& object, const DM_ProgramSourceList& sources)
{
    // An empty name means no source, so it is never looked up and cannot match a source that has
    // no name.
    const auto name = readText(object, DMT_pgmSrc);
    return name.empty() ? nullptr : DM_ProgramSource::find(sources, name);
}
} // namespace

//==============================================================================
void DM_GPI::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_GPIFctEn, GPIFunctionalityEnabled, allocator);
    putEnum(object, DMT_fct, function, DM_H::s_gpiFunctionStrings, allocator);
    put(object, DMT_actLw, activeLow, allocator);

    // Functions 6 to 9 refer to a button, so at most one of btnIdx and ch is written. With
    // function 7, a channel that is still set is not stored.
    if (function >= 6 && function <= 9)
        put(object, DMT_btnIdx, buttonIndex, allocator);
    else if (channel != nullptr)
        put(object, DMT_ch, channel->name, allocator);
}

void DM_GPI::readFrom(const Value& object, const DM_ChannelList& channels)
{
    DM_H::__jget(object, DMT_GPIFctEn, GPIFunctionalityEnabled);
    // readEnum gives 0 for a missing or unknown text, so the function does not keep its earlier
    // value as the flags around it do. The button range and the channel type below both depend on
    // it.
    function = DM_H::readEnum(object, DMT_fct, DM_H::s_gpiFunctionStrings);
    DM_H::__jget(object, DMT_actLw, activeLow);

    if (function >= 6 && function <= 9)
    {
        // Button indices are not negative; one that does not fit the field is refused too.
        uint32_t index = 0;
        // The cast is reached only for values that fit: 2147483647 is stored, while 2147483648
        // fits uint32_t but fails the limit, so buttonIndex keeps its old value.
        if (DM_H::__jget(object, DMT_btnIdx, index) && index <= (uint32_t) std::numeric_limits<int32_t>::max())
            buttonIndex = (int32_t) index;
    }

    // Cleared before the early return, so a record that is read again with a function other than 4
    // or 11 does not keep the channel of its former function.
    channel = nullptr;
    DM_ChannelType wanted;
    if (function == 4)
        wanted = DM_CT_ControlOutput;
    else if (function == 11)
        wanted = DM_CT_Partyline;
    else
        return;

    std::string name;
    // The older key is tried only for function 4 and only when ch could not be read. If both are
    // present, ch decides.
    bool found = DM_H::__jget(object, DMT_ch, name);
    if (! found && function == 4)
        found = DM_H::__jget(object, DMT_ctrlOut, name); // older documents
    if (found)
        channel = DM_Channel::find(channels, name, wanted);
}

//==============================================================================
void DM_GPO::writeTo(bool wmbpForm, Value& object, Allocator& allocator) const
{
    put(object, DMT_GPOFctEn, GPOFunctionalityEnabled, allocator);
    put(object, DMT_actLw, activeLow, allocator);
    putEnum(object, DMT_fct, function, DM_H::s_gpoFunctionStrings, allocator);

    // The two forms share no channel keys. The reader must be called with the same wmbpForm, or it
    // looks for keys that were not written here.
    if (wmbpForm)
    {
        put(object, DMT_chAL, chAL, allocator);
        put(object, DMT_chAR, chAR, allocator);
    }
    else
    {
        put(object, DMT_chs, namesOf(channels), allocator);
    }

    // The pointer counts only for function 7. For other functions an empty text is passed, so a
    // leftover controlOutput does not reach the document.
    put(object, DMT_ctrlOut, function == 7 ? nameOf(controlOutput) : std::string(), allocator);
}

void DM_GPO::readFrom(bool wmbpForm, const Value& object, const DM_ChannelList& systemChannels)
{
    DM_H::__jget(object, DMT_GPOFctEn, GPOFunctionalityEnabled);
    DM_H::__jget(object, DMT_actLw, activeLow);
    function = DM_H::readEnum(object, DMT_fct, DM_H::s_gpoFunctionStrings);

    // Used only for the channel names of the list form. The WMBP form holds no such names, and the
    // control output lookup further down states its own type.
    DM_ChannelType wanted = DM_CT_None;
    switch (function)
    {
        case 5:
        case 6: wanted = DM_CT_Partyline; break;
        case 7: wanted = DM_CT_ControlOutput; break;
        case 8: wanted = DM_CT_PublicAddress; break;
        case 9: wanted = DM_CT_TalkToMultiple; break;
        default: break;
    }

    if (wmbpForm)
    {
        DM_H::__jget(object, DMT_chAL, chAL);
        DM_H::__jget(object, DMT_chAR, chAR);
    }
    else
    {
        std::vector<std::string> names;
        // Once chs has been read, the older keys are not consulted, even if the document still
        // holds them.
        if (DM_H::__jget(object, DMT_chs, names))
        {
            _Fill_DM_ConstChannels(channels, systemChannels, wanted, names);
        }
        else
        {
            // Older documents kept the call and talk channels apart; talk wins.
            std::vector<std::string> callNames, talkNames;
            // Empty lists are skipped so that they cannot displace the other one: with "A" in
            // callOutCh and an empty tlkOutChs, only the first fill runs and the channels come
            // from "A".
            if (DM_H::__jget(object, DMT_callOutCh, callNames) && ! callNames.empty())
                _Fill_DM_ConstChannels(channels, systemChannels, wanted, callNames);
            if (DM_H::__jget(object, DMT_tlkOutChs, talkNames) && ! talkNames.empty())
                _Fill_DM_ConstChannels(channels, systemChannels, wanted, talkNames);
        }
    }

    // Cleared first, so the link survives neither a change of function nor an empty name. The cast
    // also gives null for a channel that is not a DM_ControlOutput.
    controlOutput = nullptr;
    if (function == 7)
    {
        const auto name = readText(object, DMT_ctrlOut);
        if (! name.empty())
            controlOutput =
                dynamic_cast<const DM_ControlOutput*>(DM_Channel::find(systemChannels, name, DM_CT_ControlOutput));
    }
}

//==============================================================================
void DM_AnalogOutputAudioSettings::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_mVol, masterVolume, allocator);
    put(object, DMT_outFd, outputFader, allocator);
    put(object, DMT_pgmFd, programFader, allocator);
    put(object, DMT_IFBdim, IFBdim, allocator);
}

void DM_AnalogOutputAudioSettings::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_mVol, masterVolume);
    DM_H::__jget(object, DMT_outFd, outputFader);
    DM_H::__jget(object, DMT_pgmFd, programFader);
    DM_H::__jget(object, DMT_IFBdim, IFBdim);
}

//==============================================================================
void DM_Interface::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_itfFctEn, interfaceFunctionalityEnabled, allocator);
    putEnum(object, DMT_itfGPI, interfaceGPI, DM_H::s_itfGPIFunctionStrings, allocator);
    put(object, DMT_itfGPIActLw, interfaceGPIActiveLow, allocator);
    putEnum(object, DMT_itfGPO, interfaceGPO, DM_H::s_itfGPOFunctionStrings, allocator);
    put(object, DMT_itfGPOActLw, interfaceGPOActiveLow, allocator);
    // Both audio blocks write into the interface's own object, so their keys share one set with
    // the interface's. A key added to one of them must not be in use by the others.
    inputAudio.writeTo(object, allocator);
    outputAudio.writeTo(object, allocator);
    put(object, DMT_pgmSrc, nameOf(programSource), allocator);
    put(object, DMT_stlevel, stlevel, allocator);

    std::vector<std::string> names;
    for (auto* partyline : partylines)
        names.push_back(nameOf(partyline));
    put(object, DMT_PLs, names, allocator);
}

void DM_Interface::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources)
{
    DM_H::__jget(object, DMT_itfFctEn, interfaceFunctionalityEnabled);
    interfaceGPI = DM_H::readEnum(object, DMT_itfGPI, DM_H::s_itfGPIFunctionStrings);
    DM_H::__jget(object, DMT_itfGPIActLw, interfaceGPIActiveLow);
    interfaceGPO = DM_H::readEnum(object, DMT_itfGPO, DM_H::s_itfGPOFunctionStrings);
    DM_H::__jget(object, DMT_itfGPOActLw, interfaceGPOActiveLow);
    inputAudio.readFrom(object);
    outputAudio.readFrom(object);
    // Assigned in every case, so a missing or empty name clears a source set earlier.
    programSource = findSource(object, sources);
    DM_H::__jget(object, DMT_stlevel, stlevel);

    std::vector<std::string> names;
    DM_H::__jget(object, DMT_PLs, names);
    _Fill_DM_ConstPartylines(partylines, channels, names);
}

//==============================================================================
void DM_AnalogOutput::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_anOutFctEn, analogOutputFunctionalityEnabled, allocator);
    putEnum(object, DMT_fct, function, DM_H::s_outputFunctionStrings, allocator);
    audio.writeTo(object, allocator);
    put(object, DMT_ch, nameOf(channel), allocator);
    put(object, DMT_pgmSrc, nameOf(programSource), allocator);
}

void DM_AnalogOutput::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources)
{
    DM_H::__jget(object, DMT_anOutFctEn, analogOutputFunctionalityEnabled);
    function = DM_H::readEnum(object, DMT_fct, DM_H::s_outputFunctionStrings);
    audio.readFrom(object);

    // Only functions 4 and 5 link to a channel. With function 3, for example, wanted stays
    // DM_CT_None, the lookup is skipped and the channel remains null.
    channel = nullptr;
    DM_ChannelType wanted = DM_CT_None;
    if (function == 4)
        wanted = DM_CT_PublicAddress;
    else if (function == 5)
        wanted = DM_CT_TalkToMultiple;

    if (wanted != DM_CT_None)
    {
        std::string name;
        bool found = DM_H::__jget(object, DMT_ch, name);
        // Only function 4 has an older key; for function 5 an unreadable ch leaves the channel
        // null.
        if (! found && function == 4)
            found = DM_H::__jget(object, DMT_PA, name); // older documents
        if (found)
            channel = DM_Channel::find(channels, name, wanted);
    }

    const auto sourceName = readText(object, DMT_pgmSrc);
    // Without a name the present source is kept, unlike the channel above, which is cleared first.
    if (! sourceName.empty())
        programSource = DM_ProgramSource::find(sources, sourceName);
}

//==============================================================================
void DM_PGMAnalogInput::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_anInFctEn, analogInputFunctionalityEnabled, allocator);
    put(object, DMT_en, enabled, allocator);
    audio.writeTo(object, allocator);
    put(object, DMT_pgmSrc, nameOf(programSource), allocator);
}

void DM_PGMAnalogInput::readFrom(const Value& object, const DM_ProgramSourceList& sources)
{
    DM_H::__jget(object, DMT_anInFctEn, analogInputFunctionalityEnabled);
    DM_H::__jget(object, DMT_en, enabled);
    audio.readFrom(object);

    // Only the system's own device streams can be fed; a namesake of another type is passed over.
    const auto name = readText(object, DMT_pgmSrc);
    if (name.empty())
        return;
    // When an index covers the list, it answers without a scan. Its answer is final if it finds
    // nothing or if the cast succeeds. If the entry has the right type number but another class,
    // the scan below looks for a later namesake that passes the cast.
    if (auto* index = DM_NameIndex::covering(sources))
    {
        auto* first = index->programSource(name, DM_PST_Korvane);
        programSource = dynamic_cast<const DM_KorvaneDeviceProgramSource*>(first);
        if (first == nullptr || programSource != nullptr)
            return;
    }
    for (const auto& source : sources)
    {
        // The list may hold null entries, so the pointer is tested before its type and name.
        if (source != nullptr && source->type == DM_PST_Korvane && source->name == name)
        {
            programSource = dynamic_cast<const DM_KorvaneDeviceProgramSource*>(source.get());
            if (programSource != nullptr)
                return;
        }
    }
}

//==============================================================================
bool DM_IOSetting_SPST_Back::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);

    // Each array is filled before the next is added. Adding a member to a rapidjson object can
    // move its storage, which would leave a reference to an earlier array dangling.
    auto& gpiArray = putArray(object, DMT_GPI, allocator);
    for (const auto& gpi : gpis)
        gpi.writeTo(pushObject(gpiArray, allocator), allocator);

    auto& gpoArray = putArray(object, DMT_GPO, allocator);
    for (const auto& gpo : gpos)
        gpo.writeTo(false, pushObject(gpoArray, allocator), allocator);

    auto& itfArray = putArray(object, DMT_itfs, allocator);
    for (const auto& itf : interfaces)
        itf.writeTo(pushObject(itfArray, allocator), allocator);

    auto& outArray = putArray(object, DMT_anOuts, allocator);
    for (const auto& output : analogOutputs)
        output.writeTo(pushObject(outArray, allocator), allocator);

    auto& inArray = putArray(object, DMT_anIns, allocator);
    for (const auto& input : analogInputs)
        input.writeTo(pushObject(inArray, allocator), allocator);
    return true;
}

void DM_IOSetting_SPST_Back::readFrom(const Value& object, const DM_ChannelList& channels,
                                      const DM_ProgramSourceList& sources)
{
    readArray(object, DMT_GPI, gpis, [&](DM_GPI& gpi, const Value& element) { gpi.readFrom(element, channels); });
    // The false must match the form used in writeTo, since it selects the chs list instead of chAL
    // and chAR.
    readArray(object, DMT_GPO, gpos,
              [&](DM_GPO& gpo, const Value& element) { gpo.readFrom(false, element, channels); });
    readArray(object, DMT_itfs, interfaces,
              [&](DM_Interface& itf, const Value& element) { itf.readFrom(element, channels, sources); });
    readArray(object, DMT_anOuts, analogOutputs,
              [&](DM_AnalogOutput& out, const Value& element) { out.readFrom(element, channels, sources); });
    readArray(object, DMT_anIns, analogInputs,
              [&](DM_PGMAnalogInput& in, const Value& element) { in.readFrom(element, sources); });
}

bool DM_IOSetting_WMBP_Back::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);

    auto& gpiArray = putArray(object, DMT_GPI, allocator);
    for (const auto& gpi : gpis)
        gpi.writeTo(pushObject(gpiArray, allocator), allocator);

    // The single record is still wrapped in an array, so GPO has the same outer shape in both back
    // kinds.
    auto& gpoArray = putArray(object, DMT_GPO, allocator);
    gpo.writeTo(true, pushObject(gpoArray, allocator), allocator);
    return true;
}

void DM_IOSetting_WMBP_Back::readFrom(const Value& object, const DM_ChannelList& channels)
{
    readArray(object, DMT_GPI, gpis, [&](DM_GPI& gpi, const Value& element) { gpi.readFrom(element, channels); });

    const auto& gpoArray = DM_H::jget(object, DMT_GPO);
    // Only the first element is used. The test for an empty array must come before the access,
    // because rapidjson requires an index below the array's size.
    if (gpoArray.IsArray() && ! gpoArray.Empty())
        gpo.readFrom(true, gpoArray[0], channels);
}
