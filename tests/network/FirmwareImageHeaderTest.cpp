/*
 * Checks the firmware-image header reader against images built in memory, using a table of sizes,
 * versions and device types with the result expected for each. A valid read must give back the
 * version, type and size that went in, and a refused one must leave all three at zero. A second
 * test pins the size limits alone, with lengths for which no image is built.
 */
#include "network/FirmwareImageHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<unsigned char> MakeImage(size_t size, uint32_t version, uint32_t deviceType)
{
    std::vector<unsigned char> image(size, 0xA5);
    // Stores a value least significant byte first, so 0x02050012 becomes 12 00 05 02. Bytes past
    // the end of the image are dropped, which lets the same helper build the short and empty
    // cases.
    auto put = [&](size_t offset, uint32_t value) {
        for (size_t i = 0; i < 4 && offset + i < size; ++i)
            image[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(FirmwareImageHeader::kVersionOffset, version);
    put(FirmwareImageHeader::kDeviceTypeOffset, deviceType);
    return image;
}
} // namespace

TEST(FirmwareImageHeader, ReadsSizeTypeAndVersion)
{
    using R = FirmwareImageHeader::Result;
    struct Case
    {
        const char* what;
        size_t size;
        uint32_t version, deviceType;
        R result;
    };
    // 0x0100004E has 78 in its lowest byte, so it is refused only if the upper bytes of the type
    // count too.
    const Case cases[] = {
        { "exactly the header", 112, 0x02050012, 78, R::Valid },
        { "one byte short", 111, 0x02050012, 78, R::Truncated },
        { "empty", 0, 0, 0, R::Truncated },
        { "type 79 with payload", 4096, 0x02050006, 79, R::Valid },
        { "type 84", 200, 0x02050012, 84, R::Valid },
        { "wireless client", 200, 0x01000001, 255, R::Valid },
        { "all-ones version is kept", 112, 0xFFFFFFFF, 77, R::Valid },
        { "type 81 is foreign", 200, 0x02050012, 81, R::UnknownDeviceType },
        { "type 0 is foreign", 200, 0x02050012, 0, R::UnknownDeviceType },
        { "type with high bits is foreign", 200, 0x02050012, 0x0100004E, R::UnknownDeviceType },
        { "text file", 200, 0x20202020, 0x20202020, R::UnknownDeviceType },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto image = MakeImage(c.size, c.version, c.deviceType);
        const auto header = FirmwareImageHeader::Read(image.data(), image.size());
        EXPECT_EQ(header.m_Result, c.result);
        EXPECT_EQ(header.IsValid(), c.result == R::Valid);
        EXPECT_EQ(header.m_VersionValue, c.result == R::Valid ? c.version : 0u);
        EXPECT_EQ(header.m_DeviceType, c.result == R::Valid ? int32_t(c.deviceType) : 0);
        EXPECT_EQ(header.m_ImageSize, c.result == R::Valid ? uint64_t(c.size) : 0u);
    }
}

TEST(FirmwareImageHeader, SizeLimitsOfTheUploadRequest)
{
    using R = FirmwareImageHeader::Result;
    EXPECT_EQ(FirmwareImageHeader::CheckSize(111), R::Truncated);
    EXPECT_EQ(FirmwareImageHeader::CheckSize(112), R::Valid);
    // The largest size that fits in 32 bits is still accepted; one byte more is TooLarge.
    EXPECT_EQ(FirmwareImageHeader::CheckSize(0xFFFFFFFFull), R::Valid);
    EXPECT_EQ(FirmwareImageHeader::CheckSize(0x100000000ull), R::TooLarge);
    // A null pointer is refused although 500 bytes would be enough for a header.
    EXPECT_EQ(FirmwareImageHeader::Read(nullptr, 500).m_Result, R::Truncated);
}
