/*
 * Decodes received bytes into message objects. Deserialize limits the readable range, reads the
 * two-byte type word, gets an object of the matching class and lets its _ReadFrom decode the rest.
 * Nothing is kept between calls; the caller's position is the only record of progress. An object
 * whose read fails is destroyed here, so a non-null result is one that was read successfully.
 */
#include "protocol/CNMMessageFactory.h"

#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"

namespace CNM
{

// A new message class needs its case here, or Deserialize returns null for its type.
BaseMsg* MessageFactory::CreateForType(int type)
{
    switch (type)
    {
        case MsgType::Discovery: return new MsgDiscovery();
        case MsgType::QueryDescription: return new MsgQueryDescription();
        case MsgType::DescriptionReply: return new MsgDescriptionReply();
        case MsgType::DescriptionChanged: return new MsgDescriptionChanged();
        case MsgType::ParamChange: return new MsgParamChange();
        case MsgType::ParamUpdate: return new MsgParamUpdate();
        case MsgType::ReclaimParamValues: return new MsgReclaimParamValues();
        case MsgType::QueryResource: return new MsgQueryResource();
        case MsgType::ResourceReply: return new MsgResourceReply();
        case MsgType::QueryAuthID: return new MsgQueryAuthID();
        case MsgType::AuthIDReply: return new MsgAuthIDReply();
        case MsgType::QueryControlAccess: return new MsgQueryControlAccess();
        case MsgType::ControlAccessReply: return new MsgControlAccessReply();
        case MsgType::QueryFileInfo: return new MsgQueryFileInfo();
        case MsgType::FileInfoReply: return new MsgFileInfoReply();
        case MsgType::QueryFileChunk: return new MsgQueryFileChunk();
        case MsgType::FileChunkReply: return new MsgFileChunkReply();
        case MsgType::FirmwareUpdate: return new MsgFirmwareUpdate();
        case MsgType::Reset: return new MsgReset();
        case MsgType::FileUploadRequest: return new MsgFileUploadRequest();
        case MsgType::QueryVersionInfo: return new MsgQueryVersionInfo();
        case MsgType::VersionInfoReply: return new MsgVersionInfoReply();
        case MsgType::QueryGeneralPurposeString: return new MsgQueryGeneralPurposeString();
        case MsgType::GeneralPurposeString: return new MsgGeneralPurposeString();
        case MsgType::GeneralPurposeStringReply: return new MsgGeneralPurposeStringReply();
        case MsgType::QueryIndexedGeneralPurposeString: return new MsgQueryIndexedGeneralPurposeString();
        case MsgType::IndexedGeneralPurposeString: return new MsgIndexedGeneralPurposeString();
        case MsgType::IndexedGeneralPurposeStringReply: return new MsgIndexedGeneralPurposeStringReply();
        case MsgType::Test: return new MsgTest();
        case MsgType::BaseApplicationExtension: return new BaseApplicationExtensionMsg();
        default: return nullptr;
    }
}

// A negative payloadLength sets no limit beyond the block's size. The early refusals leave
// position alone; once the type word is read, position has moved past it even when the type is
// unknown.
BaseMsg* MessageFactory::Deserialize(const MemoryBlock& block, int32_t& position, int32_t payloadLength)
{
    // The message may only read its own payload, never the bytes of a following record.
    int32_t end = block.getSize();
    if (position < 0 || position > end)
        return nullptr;
    // Added in 64 bits because a large payloadLength could overflow int32_t. Position 8 with
    // payloadLength 20 in a 100-byte block gives end 28; with payloadLength 200 end stays 100.
    if (payloadLength >= 0 && (int64_t) position + payloadLength < end)
        end = position + payloadLength;

    // The type word and the payload version take two bytes each, so even a message without fields
    // has 4.
    if (end - position < 4)
        return nullptr;

    const uint8_t* data = block.getData();
    // Low byte first, whatever the host's byte order: bytes 0x11 0x00 give 0x0011, type 17.
    const uint16_t word = (uint16_t) (data[position] | (data[position + 1] << 8));
    position += 2;

    const int type = word & BaseMsg::kTypeMask;
    const bool hasTarget = (word & BaseMsg::kTargetFlag) != 0;
    if (type == MsgType::FileChunkReply)
    {
        // A transfer decodes these by the thousand: made and read without the table's indirect jump, and the
        // final type's read called directly.
        std::unique_ptr<MsgFileChunkReply> reply(new MsgFileChunkReply());
        return reply->_ReadFrom(data, end, position, hasTarget, payloadLength) ? reply.release() : nullptr;
    }

    std::unique_ptr<BaseMsg> msg(CreateForType(type));
    if (msg == nullptr)
        return nullptr;

    // Ownership passes to the caller only after a successful read; otherwise msg deletes the
    // partly filled object.
    return msg->_ReadFrom(data, end, position, hasTarget, payloadLength) ? msg.release() : nullptr;
}

BaseMsg* BaseMsg::Deserialize(const MemoryBlock& block, int32_t& position, int32_t payloadLength)
{
    return MessageFactory::Deserialize(block, position, payloadLength);
}

} // namespace CNM
