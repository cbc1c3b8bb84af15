#pragma once

#include <cstddef>
#include <cstdint>

/** Reads the 112-byte header of a firmware image (".bcd"): the version word at offset 28 and the device type at
    offset 32, both 32-bit little-endian. Images come from downloads and from any file the user picks, so the
    reader trusts nothing: it checks the size and the device type before an image may be cached or sent. The
    other header bytes go to the device untouched. Pure; any thread. */
class FirmwareImageHeader
{
public:
    enum class Result
    {
        Valid,
        Truncated,        ///< shorter than the header
        TooLarge,         ///< larger than the upload request's 32-bit size can say
        UnknownDeviceType ///< not a device type code the tool knows: not an image of ours
    };

    static constexpr size_t kHeaderSize = 112;
    static constexpr size_t kVersionOffset = 28;
    static constexpr size_t kDeviceTypeOffset = 32;
    static constexpr uint64_t kMaxImageSize = 0xFFFFFFFFu;

    /** Reads the header of a whole image of `size` bytes (`data` may be null only when `size` is 0). */
    static FirmwareImageHeader Read(const void* data, uint64_t size) noexcept;

    /** The size test alone, for a file whose length is known before it is loaded. */
    static Result CheckSize(uint64_t size) noexcept;

    /** True for the codes of the device models and the wireless client application (77, 78, 79, 80, 84, 255). */
    static bool IsKnownDeviceType(int32_t deviceType) noexcept;

    /** A short English text for log lines. */
    static const char* DescribeResult(Result result) noexcept;

    bool IsValid() const noexcept { return m_Result == Result::Valid; }

    Result m_Result = Result::Truncated;
    uint32_t m_VersionValue = 0; ///< 0 unless valid
    int32_t m_DeviceType = 0;    ///< 0 unless valid
    uint64_t m_ImageSize = 0;    ///< 0 unless valid
};
