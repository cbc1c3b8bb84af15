#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The interconnect state a speaker station reports for its connect patch, decoded: the external system's
    type, whether the patch is connected, and the status of each receive and transmit line. The text comes
    from a device, so it is read with a size cap by the document's iterative parser. Any thread. */
class InterconnectStateInfo
{
public:
    /** The line status names, four characters each; a status code is a name's position divided by 4. */
    static const char* const statusStrings;
    /** Longer texts are not decoded: a real state is a few hundred bytes. */
    static constexpr size_t MaxTextBytes = 16 * 1024;

    /** The state of a text: empty when it is empty, too long, not a JSON object or an object without
        properties. */
    static InterconnectStateInfo Decode(const juce::String& text);

    /** The code of a status name: 0 "NC", 1 "Wait", 2 "Rx", 3 "Tx"; 0 for a text that is none of them. */
    static int StatusCode(const juce::String& name);

    juce::String m_TypeName; ///< first character in upper case; empty when the text names no system
    bool m_Connected = false;
    std::vector<int> m_Rx;
    std::vector<int> m_Tx;
};
