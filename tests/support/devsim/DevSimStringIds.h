#pragma once

#include <cstdint>

namespace devsim
{
/** The general-purpose strings a simulated device answers and reports in its current status. */
enum GPSID : uint32_t
{
    GPSID_NetworkSettings = 0x8000002,
    GPSID_RLN_CurrentRole = 0x8000102,
    GPSID_RLN_CurrentIOSetting = 0x8000103,
    GPSID_RLN_SupportData = 0x8000104,
    GPSID_RLN_DaisyChain = 0x8000105,
    GPSID_RLN_CurrentUser = 0x8000106,
    GPSID_RLN_InterconnectPatch = 0x8000108,
    GPSID_RLN_CurrentInterconnectState = 0x8000109,
    GPSID_RLN_UpTime = 0x800010B,
    GPSID_RLN_CurrentClientName = 0x800010C,
    GPSID_RLN_CurrentAlternateIOSetting0 = 0x800010D
};
} // namespace devsim
