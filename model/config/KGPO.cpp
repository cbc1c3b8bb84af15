/*
 * Keeps what drives an output in step with its function and converts it to and from the native
 * record. The function decides which field counts: the channel list (or the pair of flags for call
 * and talk in two-flag mode), the control-output name, or neither. The model holds names, so
 * writing looks each one up in the document, while reading copies the names out of the native
 * pointers.
 */
#include "model/config/KGPO.h"

#include "model/config/KDataTypes.h"
#include "model/native/DM_IOSettingRear.h"

int KGPO::GetChannelsDataType(int function) noexcept
{
    switch (function)
    {
        case FunctionCall:
        case FunctionTalk: return DT_Channel;
        case FunctionPA: return DT_PublicAddress;
        case FunctionTTM: return DT_TTMGroup;
        default: return DT_None;
    }
}

void KGPO::_ResetChannelFlags()
{
    // Grows the array first, so that a shorter one also ends up with both flags present and false.
    while (m_ChannelFlags.size() < 2)
        m_ChannelFlags.add(false);
    m_ChannelFlags.set(0, false);
    m_ChannelFlags.set(1, false);
}

void KGPO::SetFunction(int function)
{
    if (function == m_Function)
        return;

    m_Function = function;
    if (IsListFunction(function))
    {
        m_Channels.clear();
        _ResetChannelFlags();
    }
    if (function != FunctionControlOutput)
        m_ControlOutput.clear();

    // Reached only on a real change, because the early return above skips it for the current
    // function.
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}

void KGPO::To_DM_GPO(DM_GPO& record, bool functionalityEnabled)
{
    record.GPOFunctionalityEnabled = functionalityEnabled;
    record.function = (uint32_t) m_Function;
    record.activeLow = m_ActiveLow;

    const auto appendChannels = [this, &record](DM_ChannelType type) {
        if (m_pDocument == nullptr)
            return;
        // Appends in list order to whatever the record already holds, so filling the same record
        // twice would list its channels twice.
        for (auto& name : m_Channels)
            if (auto* channel = m_pDocument->Find_DM_Channel(type, name))
                record.channels.push_back(channel);
    };

    switch (m_Function)
    {
        case FunctionCall:
        case FunctionTalk:
            if (m_TwoFlagMode)
            {
                record.chAL = m_ChannelFlags.size() > 0 && m_ChannelFlags[0];
                record.chAR = m_ChannelFlags.size() > 1 && m_ChannelFlags[1];
            }
            else
            {
                appendChannels(DM_CT_Partyline);
            }
            break;
        case FunctionControlOutput:
            // The cast gives null when the name leads to a channel of another class; the record
            // then has no control output.
            record.controlOutput = m_pDocument != nullptr ? dynamic_cast<DM_ControlOutput*>(
                                       m_pDocument->Find_DM_Channel(DM_CT_ControlOutput, m_ControlOutput))
                                                          : nullptr;
            break;
        case FunctionPA: appendChannels(DM_CT_PublicAddress); break;
        case FunctionTTM: appendChannels(DM_CT_TalkToMultiple); break;
        default: break;
    }
}

void KGPO::From_DM_GPO(const DM_GPO& record)
{
    // Assigned directly and not through SetFunction, so reading a record does not set the
    // document's modified flag here.
    m_Function = (int) record.function;
    m_ActiveLow = record.activeLow;
    m_Channels.clear();

    if (IsListFunction(m_Function))
    {
        if (m_TwoFlagMode)
        {
            _ResetChannelFlags();
            m_ChannelFlags.set(0, record.chAL);
            m_ChannelFlags.set(1, record.chAR);
        }
        else
        {
            // Null entries are skipped and a repeated name is kept once.
            for (auto* channel : record.channels)
                if (channel != nullptr)
                    m_Channels.addIfNotAlreadyThere(juce::String::fromUTF8(channel->name.c_str()));
        }
    }
    else if (m_Function == FunctionControlOutput)
    {
        m_ControlOutput = record.controlOutput != nullptr ? juce::String::fromUTF8(record.controlOutput->name.c_str())
                                                          : juce::String();
    }
}
