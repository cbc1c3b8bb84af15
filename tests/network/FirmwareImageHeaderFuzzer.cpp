// Fuzz entry for the firmware-image header reader: images come from downloads and from any file the user picks.
// The reader must never read outside the image, and what it accepts must agree with the bytes it was given.

#include "network/FirmwareImageHeader.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto header = FirmwareImageHeader::Read(data, size);

    if (size < FirmwareImageHeader::kHeaderSize)
    {
        if (header.m_Result != FirmwareImageHeader::Result::Truncated)
            abort();
        return 0;
    }

    uint32_t version = 0, type = 0;
    for (int i = 3; i >= 0; --i)
    {
        version = (version << 8) | data[FirmwareImageHeader::kVersionOffset + size_t(i)];
        type = (type << 8) | data[FirmwareImageHeader::kDeviceTypeOffset + size_t(i)];
    }
    const bool known = FirmwareImageHeader::IsKnownDeviceType(int32_t(type));
    if (header.IsValid() != known)
        abort();
    if (header.IsValid()
        && (header.m_VersionValue != version || header.m_DeviceType != int32_t(type) || header.m_ImageSize != size))
        abort();
    if (! header.IsValid() && (header.m_VersionValue != 0 || header.m_DeviceType != 0 || header.m_ImageSize != 0))
        abort();
    if (std::strlen(FirmwareImageHeader::DescribeResult(header.m_Result)) == 0)
        abort();
    return 0;
}
