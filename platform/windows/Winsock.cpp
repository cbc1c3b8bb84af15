#include "platform/windows/Winsock.h"

#include <winsock2.h>

namespace platform
{
bool StartWinsock()
{
    // Never cleaned up: sockets may be in use until the process ends.
    static const bool started = [] {
        WSADATA data {};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
} // namespace platform
