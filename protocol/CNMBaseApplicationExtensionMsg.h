#pragma once

#include "protocol/CNMBaseMsg.h"

namespace CNM
{

/** Type 1024: carries a message of a protocol extension, routed by its tag.
    After decoding, the reader stands behind the kind so the consuming extension reads its
    own fields with GetPayloadReader() while the message is dispatched. */
class BaseApplicationExtensionMsg : public BaseMsg
{
public:
    BaseApplicationExtensionMsg() : BaseMsg(MsgType::BaseApplicationExtension) {}
    BaseApplicationExtensionMsg(const String& tag, uint32_t kind)
        : BaseMsg(MsgType::BaseApplicationExtension), m_Tag(tag), m_Kind(kind)
    {
    }

    Deserializer& GetPayloadReader() noexcept { return m_Reader; }

    String m_Tag;
    uint32_t m_Kind = 0xFFFFFFFF;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
    virtual bool SerializePayload(Serializer& writer) { return true; }
};

} // namespace CNM
