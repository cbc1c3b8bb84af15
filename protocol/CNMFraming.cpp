/*
 * Puts coded messages behind a UDP record or TCP frame header and turns received bytes back into
 * messages. The coders let the message serialize itself with room left in front, then fill in the
 * header, whose length field counts the payload only. SplitDatagram walks the records of one
 * datagram, while ReadFrame takes one frame from a stream under a single deadline. Both check the
 * length field before they use it and leave the decoding to MessageFactory.
 */
#include "protocol/CNMFraming.h"

#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMSockets.h"
#include "protocol/CNMTime.h"

#include <algorithm>

#include <cstring>

namespace CNM
{

namespace
{
// Lowest byte first whatever the host's order: 0x11223344 is written as 44 33 22 11.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
    p[2] = (uint8_t) (v >> 16);
    p[3] = (uint8_t) (v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}
} // namespace

bool Framing::CodeRecord(BaseMsg& msg, uint32_t sequence, const InstanceID& sender)
{
    // Seven 32-bit words make the 28 header bytes: magic at 0, payload length at 4, sequence at 8
    // and sender at 12 to 27.
    if (! msg.Serialize(7))
        return false;
    uint8_t* p = msg.GetCodedBlock().getData();
    PutU32(p, kUDPMagic);
    PutU32(p + 4, (uint32_t) (msg.GetCodedSize() - kUDPHeaderSize));
    PutU32(p + 8, sequence);
    std::memcpy(p + 12, sender.m_Bytes, 16);
    return true;
}

bool Framing::CodeFrame(BaseMsg& msg)
{
    // An already coded message is reused as it stands, provided it was coded with a two-word
    // header.
    if (msg.m_FrameCoded)
        return msg.m_HeaderWords == 2 && msg.GetCodedSize() >= kTCPHeaderSize;
    if (! msg.Serialize(2))
        return false;
    uint8_t* p = msg.GetCodedBlock().getData();
    PutU32(p, kTCPMagic);
    PutU32(p + 4, (uint32_t) (msg.GetCodedSize() - kTCPHeaderSize));
    return true;
}

void Framing::SplitDatagram(const MemoryBlock& datagram, const InstanceID& own, const std::atomic<bool>* stop,
                            const LogFn& log, const RecordFn& onRecord)
{
    const uint8_t* data = datagram.getData();
    const int32_t size = datagram.getSize();
    int32_t position = 0;

    while ((stop == nullptr || ! stop->load()) && size - position > kUDPHeaderSize)
    {
        if (GetU32(data + position) != kUDPMagic)
        {
            log("MC: bad header");
            ++position;
            continue;
        }
        const uint32_t payloadLength = GetU32(data + position + 4);
        // The loop condition keeps the right side above zero, so the cast cannot wrap. In a
        // 100-byte datagram the first record may carry at most 72 bytes.
        if (payloadLength > (uint32_t) (size - position - kUDPHeaderSize))
        {
            log("MC: bad message length");
            return;
        }
        const uint32_t sequence = GetU32(data + position + 8);
        const InstanceID sender(data + position + 12);
        // Taken from the header, not from how far the decoder read, so an undecodable record does
        // not hide the ones after it.
        const int32_t next = position + kUDPHeaderSize + (int32_t) payloadLength;

        if (sender != own)
        {
            int32_t read = position + kUDPHeaderSize;
            std::unique_ptr<BaseMsg> msg(MessageFactory::Deserialize(datagram, read, (int32_t) payloadLength));
            if (msg != nullptr && (msg->m_Target.isNull() || msg->m_Target == own))
                onRecord(msg.get(), sender, sequence);
        }
        position = next;
    }
}

bool Framing::FirstRecordSender(const MemoryBlock& datagram, InstanceID& sender)
{
    if (datagram.getSize() <= kUDPHeaderSize || GetU32(datagram.getData()) != kUDPMagic)
        return false;
    sender = InstanceID(datagram.getData() + 12);
    return true;
}

Framing::FrameResult Framing::ReadFrame(StreamingSocket& socket, MemoryBlock& buffer,
                                        const std::function<bool()>& shouldStop, std::unique_ptr<BaseMsg>& message,
                                        uint32_t timeoutMs, FrameBudget::Hold* hold)
{
    message.reset();
    if (! buffer.reset(1024))
        return kFrameBad;

    const uint32_t start = GetMillisecondCounter();
    // Each step gets only what is left of the total: after 1200 of 5000 ms, 3800 remain. The
    // unsigned difference survives a counter wrap.
    auto timeLeft = [start, timeoutMs] {
        const uint32_t elapsed = GetMillisecondCounter() - start;
        return elapsed >= timeoutMs ? 0 : (int) (timeoutMs - elapsed);
    };

    uint8_t* header = buffer.getData();
    if (socket.read(header, kTCPHeaderSize, true, timeLeft()) != kTCPHeaderSize || GetU32(header) != kTCPMagic)
        return kFrameBad;
    const uint32_t payloadLength = GetU32(header + 4);
    if (payloadLength < 1 || payloadLength > kMaxTCPPayload)
        return kFrameBad;

    const int32_t total = kTCPHeaderSize + (int32_t) payloadLength;
    // Reserved before any payload is read; the wait uses up the same deadline.
    if (hold != nullptr && ! hold->Acquire(total, (uint32_t) timeLeft(), shouldStop))
        return shouldStop && shouldStop() ? kFrameStopped : kFrameBad;

    int32_t received = kTCPHeaderSize;
    while (received < total)
    {
        // The header alone reserves no memory: the buffer follows the bytes that arrived.
        const int32_t piece = std::min<int32_t>(total - received, 65536);
        // Capacity at least doubles to keep copies few, but no more than the frame is asked for.
        // With 1024 bytes of capacity, the first piece of a 200000-byte payload asks for 8 + 65536
        // = 65544.
        const int64_t wanted = std::max<int64_t>((int64_t) received + piece, (int64_t) buffer.getCapacity() * 2);
        if (! buffer.ensureCapacity((int32_t) std::min<int64_t>(wanted, total)))
            return kFrameBad;
        // The address is fetched anew for each piece because growing may have moved the block.
        const int n = socket.read(buffer.getData() + received, piece, true, timeLeft());
        if (shouldStop && shouldStop())
            return kFrameStopped;
        // A frame that breaks off or stalls is dropped whole: its first part is not a message.
        if (n != piece)
            return kFrameBad;
        received += n;
    }
    // The socket wrote straight into the memory, so the block has to be told its size before
    // decoding.
    buffer.setSize(total);
    buffer.setPosition(total);

    int32_t position = kTCPHeaderSize;
    message.reset(MessageFactory::Deserialize(buffer, position, (int32_t) payloadLength));
    return message != nullptr ? kFrameOK : kFrameBad;
}

} // namespace CNM
