#pragma once

#include <juce_core/juce_core.h>

/** The grouping of host adapters and devices into physical networks. So far it only knows whether it is
    enabled; the network model disables it on every disconnect. Message thread. */
class PhysicalNetworks
{
public:
    PhysicalNetworks() = default;

    void Enable(bool enabled) noexcept { m_Enabled = enabled; }
    bool IsEnabled() const noexcept { return m_Enabled; }

private:
    bool m_Enabled = false;

    JUCE_DECLARE_NON_COPYABLE(PhysicalNetworks)
};
