#pragma once

#include "platform/NetworkInterfaces.h"

#include <functional>
#include <winsock2.h>
#include <iphlpapi.h>

namespace platform
{
/** One call of the system's adapter query: fills the buffer of `size` bytes, or answers ERROR_BUFFER_OVERFLOW
    with the size it needs in `size`. Tests hand in a list that grows between calls. */
using AdapterQuery = std::function<ULONG(IP_ADAPTER_ADDRESSES* buffer, ULONG* size)>;

/** FindIPv4Interfaces on the answer of the given query instead of the system's. */
bool FindIPv4InterfacesWith(const AdapterQuery& query, std::vector<IPv4Interface>& result, bool includeInactive);
} // namespace platform
