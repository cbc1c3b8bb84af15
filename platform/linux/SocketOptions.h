#pragma once

namespace platform
{

/** Makes a multicast receiving socket get only the groups it joined itself, on the interface
    it joined them on (by default Linux hands every socket on the port the traffic of every
    group any socket of the host joined). False when the option cannot be set. */
bool ReceiveOnlyJoinedMulticastGroups (int socketHandle);

} // namespace platform
