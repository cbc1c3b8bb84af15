#include "platform/FileTimes.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{

int64_t FileModificationTimeMs(const std::string& path) noexcept
{
    try
    {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        if (path.empty() || ! GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data))
            return 0;
        // Ticks of 100 ns since 1601; the system keeps them, so sub-second changes show.
        const int64_t ticks =
            (int64_t) (((uint64_t) data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime);
        const int64_t ticksFrom1601To1970 = 116444736000000000LL;
        const int64_t since1970 = ticks - ticksFrom1601To1970;
        // Rounded down also before 1970, as the seconds and nanoseconds split does.
        return since1970 >= 0 ? since1970 / 10000 : -((-since1970 + 9999) / 10000);
    }
    catch (...)
    {
        // Widen may fail to allocate.
        return 0;
    }
}

} // namespace platform
