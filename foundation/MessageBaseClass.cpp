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

bool MessageBaseClass::_GetPayloadHash(juce::uint64& hash)
{
    hash = 0;
    return true;
}

juce::uint64 MessageBaseClass::_MixHash(juce::uint64 hash, juce::uint64 value) noexcept
{
    // splitmix64's finaliser over the combined value: neighbouring ids and pointers land far apart.
    auto x = hash ^ (value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2));
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

juce::uint64 MessageBaseClass::_HashPointer(const void* pointer) noexcept
{
    return _MixHash(0, static_cast<juce::uint64>(reinterpret_cast<juce::pointer_sized_uint>(pointer)));
}

juce::uint64 MessageBaseClass::_HashText(const juce::String& text, bool ignoreCase) noexcept
{
    if (! ignoreCase)
        return static_cast<juce::uint64>(text.hashCode64());
    // Upper-cased character by character, as equalsIgnoreCase compares, without building a copy. The library's
    // upper-casing goes through the C library's tables, a call per character: plain ASCII is mapped here, as every
    // locale maps it, except 'i', which a Turkish locale upper-cases to a dotted capital.
    juce::uint64 hash = 101;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto upper = c >= 0x80 || c == 'i'  ? juce::CharacterFunctions::toUpperCase(c)
                           : c >= 'a' && c <= 'z' ? c - ('a' - 'A')
                                                  : c;
        hash = hash * 1000003ull + static_cast<juce::uint64>(upper);
    }
    return hash;
}
