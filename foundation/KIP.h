#pragma once

#include <juce_core/juce_core.h>

/** An IPv4 address as the user sees and types it: four decimal octet texts, most significant first, and an
    address kind that says which special addresses are acceptable. A plain value, copied freely; converts to
    and from dotted text and 32-bit numbers and checks itself against the rules of its kind. Message thread. */
class KIP
{
public:
    /** Address kinds. */
    enum Kind
    {
        Kind_Plain = 0,         // plain unicast address
        Kind_NullAllowed = 1,   // 0.0.0.0 is acceptable
        Kind_AutoIPAllowed = 2, // 169.254.x.x is acceptable
        Kind_Multicast = 3,     // must lie in 224.0.0.0 to 239.255.255.255
    };

    /** Error flags of CheckErrors; the low four bits name the octet field (1 << index) that is wrong. */
    enum ErrorFlags
    {
        Error_FieldMask = 0x0F,
        Error_NotMulticast = 0x10,
        Error_InvalidMulticast = 0x20,
        Error_InvalidNull = 0x40,
        Error_Reserved = 0x80,
        Error_InvalidAutoIP = 0x100,
    };

    /** A value of the kind, without fields. */
    explicit KIP(int addressKind = Kind_Plain) : kind(addressKind) {}

    /** A value of the kind holding the four octets of a 32-bit value ("0.0.0.0" for 0). */
    static KIP FromIP32(juce::uint32 value, int addressKind = Kind_Plain);

    /** The four fields of dotted text; anything but exactly four parts gives "0.0.0.0". The kind is kept. */
    void SetFromString(const juce::String& text);

    /** The four octets of a 32-bit value; the kind is kept. */
    void SetFromIP32(juce::uint32 value);

    /** The octets' values shifted into place and added (not masked, so a value above 255 spills over). */
    juce::uint32 GetIP32() const;

    /** True when each of the four fields is exactly the text "0". */
    bool IsNull() const;

    /** Same number of fields and the same texts; the kinds are not compared. */
    bool CompareFields(const KIP& other) const;

    /** 0 when the address is acceptable for its kind, else one of the ErrorFlags. */
    int CheckErrors() const;

    /** The messages of the flags that are set, translated and joined by ", ". */
    static juce::String GetErrorString(int errorFlags);

    /** True when the address masked by the mask equals the network address (which is not masked). */
    static bool IsIPMatchingNetworkConfig(const KIP& ip, const KIP& network, const KIP& mask);

    /** The value of an octet text: its leading integer (blanks skipped, an optional sign, the digits up to
        the first other character; 0 without digits). Very long numbers stop at the limit of an int. */
    static int GetOctetValue(const juce::String& text);

    /** True for a text that can stand as an octet: one to three decimal digits and nothing else, of value
        255 at most. */
    static bool IsValidOctet(const juce::String& text);

    /** The text of field i; an index beyond the fields gives the empty text. */
    juce::String GetField(int index) const { return fields[index]; }

    /** The fields joined with ".". */
    juce::String ToString() const { return fields.joinIntoString("."); }

    /** Kind 1 and the fields "0", "0", "0", "0". */
    static const KIP nullIP;

    int kind;
    juce::StringArray fields;
};
