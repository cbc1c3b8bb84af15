/*
 * Maps an input function to the data type of its asset and reads a native record into the model,
 * keeping the channel as a name, not a pointer.
 */
#include "model/config/KGPI.h"

#include "model/config/KDataTypes.h"
#include "model/native/DM_IOSettingRear.h"

int KGPI::GetAssetDataType(int function) noexcept
{
    switch (function)
    {
        case FunctionControlOutput: return DT_Control;
        case FunctionCallPartyline: return DT_Channel;
        default: return DT_None;
    }
}

void KGPI::From_DM_GPI(const DM_GPI& record)
{
    m_Function = (int) record.function;
    m_ActiveLow = record.activeLow;
    m_ButtonIndex = record.buttonIndex;
    m_Channel = record.channel != nullptr ? juce::String::fromUTF8(record.channel->name.c_str()) : juce::String();
}
