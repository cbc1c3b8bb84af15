#include "platform/linux/SocketOptions.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace platform
{

bool ReceiveOnlyJoinedMulticastGroups (int socketHandle)
{
    const int off = 0;
    return setsockopt (socketHandle, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof (off)) == 0;
}

} // namespace platform
