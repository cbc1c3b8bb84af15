// Fuzz entry for the TCP frame reader: the input is what a peer wrote on a connection, up to
// its end. It goes through a socket pair into the same reader the server sessions use, with a
// frame budget, frame after frame until one fails. A frame that decodes must code again; the
// reader never keeps a reservation it was not given a frame for.

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMFrameBudget.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMSockets.h"

#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace CNM;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The pair's buffer takes the whole input at once, so the writer never waits on the reader.
    if (size > 128 * 1024)
        return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        abort();
    const int bufferSize = 512 * 1024;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));

    size_t written = 0;
    while (written < size)
    {
        const ssize_t n = send(ends[1], data + written, size - written, MSG_NOSIGNAL);
        if (n <= 0)
            abort();
        written += (size_t) n;
    }
    // The peer's end of stream: a frame cut short fails at once instead of waiting out its time.
    shutdown(ends[1], SHUT_WR);

    StreamingSocket connection(IPAddress(), 0, ends[0]);
    FrameBudget budget(2 * (8 + (int64_t) Framing::kMaxTCPPayload));
    MemoryBlock buffer(64);
    for (;;)
    {
        FrameBudget::Hold hold(budget);
        std::unique_ptr<BaseMsg> msg;
        const auto result = Framing::ReadFrame(connection, buffer, {}, msg, 2000, &hold);
        if (result != Framing::kFrameOK)
            break;
        if (msg == nullptr || hold.GetBytes() != buffer.getSize() || buffer.getSize() < Framing::kTCPHeaderSize + 1)
            abort();
        if (! Framing::CodeFrame(*msg))
            abort();
        int32_t position = Framing::kTCPHeaderSize;
        std::unique_ptr<BaseMsg> again(
            MessageFactory::Deserialize(msg->GetCodedBlock(), position, msg->GetCodedSize() - Framing::kTCPHeaderSize));
        if (again == nullptr || again->GetType() != msg->GetType())
            abort();
    }
    if (budget.GetInUse() != 0)
        abort();
    close(ends[1]);
    return 0;
}
