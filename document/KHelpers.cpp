/*
 * Turns numeric codes of the documents into display text: a data type by table lookup, a version
 * word by splitting its bits. Neither method keeps any state.
 */
#include "document/KHelpers.h"

// The position is the data type's value, so an entry inserted or removed in the middle shifts the
// text of every later type.
const char* const KHelpers::_dataTypeStr[40] = {
    "Channel",
    "Program Input",
    "Public Address",
    "Control",
    "TTM Group",
    "Beltpack Role",
    "Desktop / Wallmount Role",
    "Speakerstation Role",
    "KLAN Role",
    "Beltpack IO Settings",
    "Desktop / Wallmount IO Settings",
    "SpeakerStation IO Settings",
    "KWLAN IO Settings",
    "Desktop / Wallmount Back IO Settings",
    "SpeakerStation Back IO Settings",
    "Speakerstation-Vantor Interconnect Patch",
    "Speakerstation-Oltrix Interconnect Patch",
    "Beltpack Main Key Set",
    "Beltpack Alt Key Set",
    "SpeakerStation Main 2 Ways Key Set",
    "SpeakerStation Main 1 Way Key Set",
    "SpeakerStation Alt Key Set",
    "KWLAN Main Key Set",
    "KWLAN Alt Key Set",
    "",
    "Headset Mic",
    "Gooseneck Mic",
    "KWLAN Mic",
    "Mic Kill",
    "System Silent",
    "System Mute",
    "Analog Output",
    "AES67 Output",
    "GPI",
    "GPO",
    "Interface",
    "System Mute",
    "Device Instance",
    "Wireless User",
    "",
};

juce::String KHelpers::GetDataTypeString(int dataType)
{
    // The range check comes before the table is read, so a negative value or one from 40 up gives
    // an empty string.
    return juce::isPositiveAndBelow(dataType, (int) std::size(_dataTypeStr)) ? juce::String(_dataTypeStr[dataType])
                                                                             : juce::String();
}

juce::String KHelpers::FormatVersion(juce::uint32 version)
{
    // The parts are printed in decimal: 0x0205001E gives "2.05.0030". Padding sets a minimum width
    // only, so a build of 65535 keeps its five digits.
    return juce::String(version >> 24) + "." + juce::String((version >> 16) & 0xFF).paddedLeft('0', 2) + "."
           + juce::String(version & 0xFFFF).paddedLeft('0', 4);
}
