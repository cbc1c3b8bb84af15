#include "foundation/MessageBaseClass.h"

#include "foundation/KTime.h"

MessageBaseClass::MessageBaseClass(int category, int typeId, const char* name)
    : m_Category(category), m_TypeId(typeId), m_Name(name), m_CreationTime(KTime::WallClockMs())
{
}

juce::String MessageBaseClass::GetDescription()
{
    // Each byte of the name is one character.
    juce::String text;
    if (m_Name != nullptr)
        for (auto* p = m_Name; *p != 0; ++p)
            text += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(*p)));
    return text;
}

bool MessageBaseClass::_ComparePayload(MessageBaseClass*)
{
    return true;
}

bool MessageBaseClass::_GetPayloadHash(juce::uint64&)
{
    return false;
}
