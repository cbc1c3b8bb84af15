#pragma once

#include <juce_core/juce_core.h>

/** The configuration files offered to devices, each under an upload id. Filled when a file is sent; so far it
    only hands out ids, starting at 1. Message thread. */
class NetworkModelFileTransferCache
{
public:
    NetworkModelFileTransferCache() = default;

    juce::uint32 GetNextId() const noexcept { return m_NextId; }

private:
    juce::uint32 m_NextId = 1;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFileTransferCache)
};
