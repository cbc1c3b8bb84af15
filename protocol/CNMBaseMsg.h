#pragma once

#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMMessageType.h"
#include "protocol/CNMSerializer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace CNM
{

/** Base of every protocol message: the type word, the optional target and the request number,
    coded behind a reserved transport header. A message is built, coded and sent by one thread,
    or created by MessageFactory::Deserialize and handled by the receiving thread. */
class BaseMsg
{
public:
    enum : uint16_t
    {
        kTypeMask = 0x0FFF,
        kReplyFlag = 0x2000,
        kQueryFlag = 0x4000,
        kTargetFlag = 0x8000,
        kPayloadVersion = 4
    };

    explicit BaseMsg(uint16_t typeWord) noexcept : m_TypeWord(typeWord) {}
    virtual ~BaseMsg();

    BaseMsg(const BaseMsg&) = delete;
    BaseMsg& operator=(const BaseMsg&) = delete;

    /** A receiving thread makes and drops a message per datagram, so each thread keeps the last few message
        allocations it freed for the next message of the same size. Under AddressSanitizer every message is
        a plain heap allocation, so that a message used after its deletion is still caught. */
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kRecyclesAllocations = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kRecyclesAllocations = false;
#else
    static constexpr bool kRecyclesAllocations = true;
#endif
#else
    static constexpr bool kRecyclesAllocations = true;
#endif

    /** Codes the message behind headerWords zero words (2 for a TCP frame, 7 for a UDP record). */
    bool Serialize(int32_t headerWords);

    /** The message coded at position, as MessageFactory::Deserialize reads it (defined beside the factory,
        so that this class knows none of its subclasses); null when the bytes hold no well-formed message. */
    static BaseMsg* Deserialize(const MemoryBlock& block, int32_t& position, int32_t payloadLength);

    int GetType() const noexcept
    {
        return m_TypeWord & kTypeMask;
    }
    bool IsQuery() const noexcept
    {
        return (m_TypeWord & kQueryFlag) != 0;
    }
    bool IsReply() const noexcept
    {
        return (m_TypeWord & kReplyFlag) != 0;
    }

    /** The coded message (header space included) after Serialize. */
    MemoryBlock& GetCodedBlock() noexcept
    {
        return m_Writer.GetBlock();
    }
    int32_t GetCodedSize() const noexcept
    {
        return m_Writer.GetBlock().getSize();
    }

    /** The millisecond counter when a received message arrived (the port stamps it); 0 for one built here,
        so that coding a message never reads the clock. */
    uint32_t m_CreatedMs = 0;
    int32_t m_WireLength = 0;
    uint16_t m_TypeWord;
    InstanceID m_Target;
    uint32_t m_RequestNumber = 0;
    int32_t m_HeaderWords = 0;
    /** Set by a sender that already coded the TCP frame (Framing::CodeFrame), which then keeps it as it is. */
    bool m_FrameCoded = false;

protected:
    virtual bool OnSerialize() = 0;
    virtual bool OnDeserialize() = 0;

    /** The coded block, emptied and then claimed whole at bytes, behind headerWords header words that the
        caller writes with the rest; null when it cannot be had. For a message type coded by the thousand. */
    uint8_t* _ClaimCoded(int32_t headerWords, int32_t bytes);

    /** What every coded message begins with: the type word, and the target behind it when there is one. */
    int32_t _HeadBytes() const noexcept
    {
        return m_Target.isNull() ? 2 : 18;
    }
    void _PutHead(uint8_t*& p) const noexcept
    {
        const bool hasTarget = ! m_Target.isNull();
        Serializer::PutU16(p, hasTarget ? (uint16_t) (m_TypeWord | kTargetFlag) : m_TypeWord);
        if (hasTarget)
            Serializer::PutRaw(p, m_Target.m_Bytes, 16);
    }

    Serializer m_Writer;
    Deserializer m_Reader;

private:
    friend class MessageFactory;

    void _AdoptSpareWriter();
    void _ResetWriter();

    /** Reads the target (when the type word announced one) and the payload from data, up to end;
        position follows what was read. Inline, so that the factory's call of it on a message type it just
        made calls that type's OnDeserialize directly. */
    bool _ReadFrom(const uint8_t* data, int32_t end, int32_t& position, bool hasTarget, int32_t payloadLength)
    {
        m_Reader.SetView(data, end, position);
        if (hasTarget)
        {
            if (! m_Reader.PopRaw16(m_Target.m_Bytes))
                return false;
        }

        const bool ok = OnDeserialize();
        position = m_Reader.GetPosition();
        m_WireLength = payloadLength;
        return ok;
    }
};

using BaseMsgPtr = std::unique_ptr<BaseMsg>;

} // namespace CNM
