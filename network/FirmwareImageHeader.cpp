/*
 * Checks a firmware image in order of size, then device type, and fills in the header fields only
 * after both have passed.
 */
#include "network/FirmwareImageHeader.h"

namespace
{
// Assembled byte by byte, so neither alignment nor the host's byte order matters: 4D 00 00 00
// gives 77.
uint32_t ReadLittleEndian32(const unsigned char* p) noexcept
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
} // namespace

FirmwareImageHeader::Result FirmwareImageHeader::CheckSize(uint64_t size) noexcept
{
    if (size < kHeaderSize)
        return Result::Truncated;
    // The limit itself is accepted: 0xFFFFFFFF bytes still fit the 32-bit size, one more does not.
    if (size > kMaxImageSize)
        return Result::TooLarge;
    return Result::Valid;
}

bool FirmwareImageHeader::IsKnownDeviceType(int32_t deviceType) noexcept
{
    static constexpr int32_t known[] = { 77, 78, 79, 80, 84, 255 };
    for (auto code : known)
        if (code == deviceType)
            return true;
    return false;
}

FirmwareImageHeader FirmwareImageHeader::Read(const void* data, uint64_t size) noexcept
{
    FirmwareImageHeader header;
    header.m_Result = CheckSize(size);
    if (header.m_Result != Result::Valid || data == nullptr)
    {
        // Missing data is reported as Truncated whatever size was given.
        if (data == nullptr)
            header.m_Result = Result::Truncated;
        return header;
    }

    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto deviceType = static_cast<int32_t>(ReadLittleEndian32(bytes + kDeviceTypeOffset));
    if (! IsKnownDeviceType(deviceType))
    {
        header.m_Result = Result::UnknownDeviceType;
        return header;
    }

    // Set after the last check, so a rejected image leaves version, type and size at 0.
    header.m_VersionValue = ReadLittleEndian32(bytes + kVersionOffset);
    header.m_DeviceType = deviceType;
    header.m_ImageSize = size;
    return header;
}

const char* FirmwareImageHeader::DescribeResult(Result result) noexcept
{
    switch (result)
    {
        case Result::Valid: return "valid";
        case Result::Truncated: return "shorter than the 112-byte header";
        case Result::TooLarge: return "larger than 4 GB";
        case Result::UnknownDeviceType: return "unknown device type";
    }
    // Reached only by a value outside the enum.
    return "?";
}
