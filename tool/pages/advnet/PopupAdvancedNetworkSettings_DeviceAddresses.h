#pragma once

#include "foundation/KIP.h"

/** What the popup asks of its first page, the one that sets the devices' addresses: whether fixed addresses are
    switched on and the network address entered there (the footer's caution compares it with the host's
    interfaces). Message thread. */
class PopupAdvancedNetworkSettings_DeviceAddresses
{
public:
    virtual ~PopupAdvancedNetworkSettings_DeviceAddresses() = default;

    virtual bool IsManualIPModeActive() const = 0;
    virtual KIP GetNetworkAddress() const = 0;
};
