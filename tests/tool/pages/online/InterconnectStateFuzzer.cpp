// Fuzz entry for the decoder of the interconnect state a speaker station reports: whatever the device sends,
// invalid UTF-8 and deep nesting included, the decoder returns line codes 0 to 3 and never reads an overlong text.

#include "network/NetworkModelDevice.h"
#include "tool/pages/online/InterconnectStateInfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The device turns the reply's bytes into text first, as for every reply it hands on.
    const auto text = NetworkModelDevice::TextFromDevice(CNM::String(reinterpret_cast<const char*>(data), size));
    const auto state = InterconnectStateInfo::Decode(text);
    for (const auto* lines : { &state.m_Rx, &state.m_Tx })
        for (const int code : *lines)
            if (code < 0 || code > 3)
                abort();
    if (text.getNumBytesAsUTF8() > InterconnectStateInfo::MaxTextBytes
        && (state.m_Connected || state.m_TypeName.isNotEmpty() || ! state.m_Rx.empty()))
        abort();
    return 0;
}
