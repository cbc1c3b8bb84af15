#include "foundation/KIP.h"

#include <array>

#include "foundation/KNumberParser.h"

namespace
{
KIP MakeNullIP()
{
    KIP ip(KIP::Kind_NullAllowed);
    ip.fields = { "0", "0", "0", "0" };
    return ip;
}

/** The messages in the order they are listed, each with the flags that show it. */
struct ErrorMessage
{
    int flags;
    const char* text;
};

const ErrorMessage errorMessages[] = {
    { KIP::Error_NotMulticast, "Not a Multicast address" },
    { KIP::Error_InvalidMulticast, "Invalid Multicast address" },
    { KIP::Error_InvalidNull, "Invalid Null address" },
    { KIP::Error_FieldMask, "Invalid address field" },
    { KIP::Error_Reserved, "Reserved address" },
    { KIP::Error_InvalidAutoIP, "Invalid Auto IP address" },
};
/** The decimal text of an octet, shared: a loaded document holds hundreds of addresses, and each would
    otherwise make four texts of its own. */
const juce::String& OctetText(juce::uint32 octet)
{
    static const auto texts = [] {
        std::array<juce::String, 256> made;
        for (int i = 0; i < 256; ++i)
            made[(size_t) i] = juce::String(i);
        return made;
    }();
    return texts[octet];
}

// Built while the program loads rather than at the first use, which may fall in a burst of network traffic: the
// texts would then take the small holes the burst leaves all over the heap, and keep each of those pages.
[[maybe_unused]] const juce::String& octetTextsAtLoad = OctetText(0);
} // namespace

const KIP KIP::nullIP = MakeNullIP();

int KIP::GetOctetValue(const juce::String& text)
{
    // Any leading white space, where the editor's parser skips only blanks and tabs.
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    // Most texts start with their digits and are read as they stand, without a copy.
    if (p == text.getCharPointer())
        return KNumberParser::ParseLeadingInteger(text);
    return KNumberParser::ParseLeadingInteger(juce::String(p));
}

bool KIP::IsValidOctet(const juce::String& text)
{
    // Only plain digits count: a text such as "12ab" or " 7" would otherwise pass on its leading number and
    // be written out as it stands.
    const int length = text.length();
    if (length < 1 || length > 3 || ! text.containsOnly("0123456789"))
        return false;
    return text.getIntValue() <= 255;
}

void KIP::SetFromString(const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens(text, ".", {});
    if (parts.size() != 4)
        parts = { "0", "0", "0", "0" };
    fields = parts;
}

KIP KIP::FromIP32(juce::uint32 value, int addressKind)
{
    KIP ip(addressKind);
    ip.SetFromIP32(value);
    return ip;
}

void KIP::SetFromIP32(juce::uint32 value)
{
    const juce::uint32 octets[] = { value >> 24, (value >> 16) & 255u, (value >> 8) & 255u, value & 255u };
    for (int i = 0; i < 4; ++i)
    {
        const auto& text = OctetText(octets[i]);
        if (i < fields.size())
            fields.set(i, text);
        else
            fields.add(text);
    }
}

juce::uint32 KIP::GetIP32() const
{
    // The fields are read where they lie (a missing one as the empty text): every address of a loaded or
    // saved document is checked through here.
    static const juce::String none;
    juce::uint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value += (juce::uint32) GetOctetValue(i < fields.size() ? fields.getReference(i) : none) << (8 * (3 - i));
    return value;
}

bool KIP::IsNull() const
{
    for (int i = 0; i < 4; ++i)
        if (GetField(i) != "0")
            return false;
    return true;
}

bool KIP::CompareFields(const KIP& other) const
{
    return fields == other.fields;
}

int KIP::CheckErrors() const
{
    if (kind != Kind_NullAllowed && IsNull())
        return Error_InvalidNull;

    for (int i = 0; i < 4; ++i)
        if (! IsValidOctet(GetField(i)))
            return 1 << i;

    const int a = GetOctetValue(GetField(0));
    const int b = GetOctetValue(GetField(1));
    if (a == 169 && b == 254)
        return kind == Kind_AutoIPAllowed ? 0 : Error_InvalidAutoIP;

    const bool multicast = a >= 224 && a <= 239;
    if (kind == Kind_Multicast)
        return multicast ? 0 : Error_NotMulticast;
    if (a >= 240)
        return Error_Reserved;
    return multicast ? Error_InvalidMulticast : 0;
}

juce::String KIP::GetErrorString(int errorFlags)
{
    juce::StringArray messages;
    for (const auto& message : errorMessages)
        if ((errorFlags & message.flags) != 0)
            messages.add(juce::translate(message.text));
    return messages.joinIntoString(", ");
}

bool KIP::IsIPMatchingNetworkConfig(const KIP& ip, const KIP& network, const KIP& mask)
{
    return (ip.GetIP32() & mask.GetIP32()) == network.GetIP32();
}
