#pragma once

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMFrameBudget.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMIPAddress.h"

#include <atomic>
#include <functional>

namespace CNM
{

class StreamingSocket;

/** The two framings that carry one coded message: the UDP record and the TCP frame. */
struct Framing
{
    static constexpr uint32_t kUDPMagic = 0xA7B7C7D7;
    static constexpr uint32_t kTCPMagic = 0xA2B2C2D2;
    static constexpr int32_t kUDPHeaderSize = 28;
    static constexpr int32_t kTCPHeaderSize = 8;
    static constexpr uint32_t kMaxTCPPayload = 0x3FFFFF;
    static constexpr int32_t kMaxDatagram = 2048;
    /** A frame that has begun must be complete within this time. */
    static constexpr uint32_t kFrameTimeoutMs = 5000;

    /** Codes msg behind a 28-byte record header and fills it in place. */
    static bool CodeRecord(BaseMsg& msg, uint32_t sequence, const InstanceID& sender);

    /** Codes msg behind an 8-byte frame header and fills it in place. */
    static bool CodeFrame(BaseMsg& msg);

    using LogFn = std::function<void(const char* text)>;
    using RecordFn = std::function<void(BaseMsg* msg, const InstanceID& sender, uint32_t sequence)>;

    /** Splits a datagram into records and hands each decoded message addressed to us (or to
        nobody) to onRecord; the message is deleted when onRecord returns. Bad headers are
        skipped a byte at a time; a length past the end drops the rest. */
    static void SplitDatagram(const MemoryBlock& datagram, const InstanceID& own, const std::atomic<bool>* stop,
                              const LogFn& log, const RecordFn& onRecord);

    /** The sender named in the datagram's first record header (every record of a datagram comes from
        one sender); false when the datagram does not start with a record header. */
    static bool FirstRecordSender(const MemoryBlock& datagram, InstanceID& sender);

    enum FrameResult
    {
        kFrameOK,
        kFrameBad,
        kFrameStopped
    };

    /** Reads one whole frame from a connection within timeoutMs and decodes it. A frame whose
        payload does not arrive complete in time is dropped, never decoded from a part. With a
        hold, the whole frame is first reserved in its budget (waiting within the same time) and
        stays reserved until the caller resets the hold; the buffer grows only as bytes arrive. */
    static FrameResult ReadFrame(StreamingSocket& socket, MemoryBlock& buffer, const std::function<bool()>& shouldStop,
                                 std::unique_ptr<BaseMsg>& message, uint32_t timeoutMs = kFrameTimeoutMs,
                                 FrameBudget::Hold* hold = nullptr);
};

} // namespace CNM
