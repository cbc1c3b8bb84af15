#pragma once

#include <juce_core/juce_core.h>

/** The firmware images offered to devices, each under a transfer id. Filled when firmware is sent; so far it
    only hands out ids, starting at 1. Message thread. */
class NetworkModelFirmwareTransferCache
{
public:
    NetworkModelFirmwareTransferCache() = default;

    juce::uint32 GetNextId() const noexcept { return m_NextId; }

private:
    juce::uint32 m_NextId = 1;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFirmwareTransferCache)
};
