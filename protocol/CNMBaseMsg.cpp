#include "protocol/CNMBaseMsg.h"

#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMTime.h"

namespace CNM
{

namespace
{
    constexpr int32_t kInitialCapacity = 1024;

    BaseMsg* createForType (int type)
    {
        switch (type)
        {
            case 1:    return new MsgDiscovery();
            case 2:    return new MsgQueryDescription();
            case 3:    return new MsgDescriptionReply();
            case 4:    return new MsgDescriptionChanged();
            case 5:    return new MsgParamChange();
            case 6:    return new MsgParamUpdate();
            case 7:    return new MsgReclaimParamValues();
            case 8:    return new MsgQueryResource();
            case 9:    return new MsgResourceReply();
            case 10:   return new MsgQueryAuthID();
            case 11:   return new MsgAuthIDReply();
            case 12:   return new MsgQueryControlAccess();
            case 13:   return new MsgControlAccessReply();
            case 14:   return new MsgQueryFileInfo();
            case 15:   return new MsgFileInfoReply();
            case 16:   return new MsgQueryFileChunk();
            case 17:   return new MsgFileChunkReply();
            case 18:   return new MsgFirmwareUpdate();
            case 19:   return new MsgReset();
            case 20:   return new MsgFileUploadRequest();
            case 21:   return new MsgQueryVersionInfo();
            case 22:   return new MsgVersionInfoReply();
            case 23:   return new MsgQueryGeneralPurposeString();
            case 24:   return new MsgGeneralPurposeString();
            case 25:   return new MsgGeneralPurposeStringReply();
            case 26:   return new MsgQueryIndexedGeneralPurposeString();
            case 27:   return new MsgIndexedGeneralPurposeString();
            case 28:   return new MsgIndexedGeneralPurposeStringReply();
            case 1008: return new MsgTest();
            case 1024: return new BaseApplicationExtensionMsg();
            default:   return nullptr;
        }
    }
}

BaseMsg::BaseMsg (uint16_t typeWord)
    : m_CreatedMs (GetMillisecondCounter()),
      m_TypeWord (typeWord)
{
}

void BaseMsg::_ResetWriter()
{
    auto& block = m_Writer.GetBlock();
    block.reset (kInitialCapacity);
    const int32_t headerBytes = block.getCapacity() >= m_HeaderWords * 4 ? m_HeaderWords * 4 : 0;
    block.setSize (headerBytes);
    block.setPosition (headerBytes);
}

bool BaseMsg::Serialize (int32_t headerWords)
{
    m_HeaderWords = (headerWords >= 0 && headerWords <= 64) ? headerWords : 0;
    _ResetWriter();

    bool ok;
    if (! m_Target.isNull())
        ok = m_Writer.AppendU16 ((uint16_t) (m_TypeWord | kTargetFlag)) && m_Writer.AppendInstanceID (m_Target);
    else
        ok = m_Writer.AppendU16 (m_TypeWord);

    if (ok && OnSerialize())
        return true;

    _ResetWriter();
    return false;
}

BaseMsg* BaseMsg::Deserialize (const MemoryBlock& block, int32_t& position, int32_t payloadLength)
{
    // The message may only read its own payload, never the bytes of a following record.
    int32_t end = block.getSize();
    if (position < 0 || position > end)
        return nullptr;
    if (payloadLength >= 0 && (int64_t) position + payloadLength < end)
        end = position + payloadLength;

    if (end - position < 4)
        return nullptr;

    const uint8_t* data = block.getData();
    const uint16_t word = (uint16_t) (data[position] | (data[position + 1] << 8));
    position += 2;

    std::unique_ptr<BaseMsg> msg (createForType (word & kTypeMask));
    if (msg == nullptr)
        return nullptr;

    msg->m_Reader.SetView (data, end, position);
    if ((word & kTargetFlag) != 0)
    {
        if (! msg->m_Reader.PopRaw16 (msg->m_Target.m_Bytes))
            return nullptr;
    }

    const bool ok = msg->OnDeserialize();
    position = msg->m_Reader.GetPosition();
    msg->m_WireLength = payloadLength;
    return ok ? msg.release() : nullptr;
}

} // namespace CNM
