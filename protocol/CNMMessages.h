#pragma once

// The fixed-layout messages of the protocol catalogue (every type but discovery and the
// extension message). Each codes exactly its fields after the u16 payload version.

#include "protocol/CNMArray.h"
#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMParameterValue.h"

namespace CNM
{

/** Type 2: asks for a description block. */
class MsgQueryDescription : public BaseMsg
{
public:
    MsgQueryDescription() : BaseMsg(MsgType::QueryDescription | kQueryFlag) {}
    uint32_t m_FirstValue = 0, m_SecondValue = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 3: a description block. */
class MsgDescriptionReply : public BaseMsg
{
public:
    MsgDescriptionReply() : BaseMsg(MsgType::DescriptionReply | kReplyFlag) {}
    uint16_t m_Value16 = 0;
    MemoryBlock m_Description;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 4: a device's description changed. */
class MsgDescriptionChanged : public BaseMsg
{
public:
    MsgDescriptionChanged() : BaseMsg(MsgType::DescriptionChanged) {}
    uint8_t m_Bytes[16] {};

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 5: one parameter change request. */
class MsgParamChange : public BaseMsg
{
public:
    MsgParamChange() : BaseMsg(MsgType::ParamChange) {}
    uint32_t m_KeyLow = 0, m_KeyHigh = 0;
    bool m_IsText = false;
    String m_Text;
    uint32_t m_Value = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 6: parameter values of a device. */
class MsgParamUpdate : public BaseMsg
{
public:
    enum : uint16_t
    {
        kItemMarker = 0xF041
    };
    MsgParamUpdate() : BaseMsg(MsgType::ParamUpdate) {}
    uint8_t m_Source[16] {};
    ReferenceCountedArray<ParameterValue> m_Values;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 7: no fields. */
class MsgReclaimParamValues : public BaseMsg
{
public:
    MsgReclaimParamValues() : BaseMsg(MsgType::ReclaimParamValues) {}

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 8: asks for a resource. */
class MsgQueryResource : public BaseMsg
{
public:
    MsgQueryResource() : BaseMsg(MsgType::QueryResource | kQueryFlag) {}
    uint32_t m_ResourceID = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 9: resource data. */
class MsgResourceReply : public BaseMsg
{
public:
    MsgResourceReply() : BaseMsg(MsgType::ResourceReply | kReplyFlag) {}
    uint32_t m_ResourceID = 0;
    uint32_t m_SecondWord = 1;
    MemoryBlock m_Data;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 10: peer-identity challenge. */
class MsgQueryAuthID : public BaseMsg
{
public:
    MsgQueryAuthID() : BaseMsg(MsgType::QueryAuthID | kQueryFlag) {}
    uint32_t m_Challenge = 0, m_KeyA = 0, m_KeyB = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 11: peer-identity answer. */
class MsgAuthIDReply : public BaseMsg
{
public:
    MsgAuthIDReply() : BaseMsg(MsgType::AuthIDReply | kReplyFlag) {}
    MsgAuthIDReply(uint32_t request, const String& name, uint32_t response)
        : BaseMsg(MsgType::AuthIDReply | kReplyFlag), m_Name(name), m_Response(response)
    {
        m_RequestNumber = request;
    }
    String m_Name;
    uint32_t m_Response = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 12: asks whether control is granted. */
class MsgQueryControlAccess : public BaseMsg
{
public:
    MsgQueryControlAccess() : BaseMsg(MsgType::QueryControlAccess | kQueryFlag) {}
    uint32_t m_FirstWord = 0, m_SecondWord = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 13: control granted or not. */
class MsgControlAccessReply : public BaseMsg
{
public:
    MsgControlAccessReply() : BaseMsg(MsgType::ControlAccessReply | kReplyFlag) {}
    bool m_Granted = false;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 14: asks for a published file's id and size (form 1: by id; form 2: purpose and index). */
class MsgQueryFileInfo : public BaseMsg
{
public:
    MsgQueryFileInfo() : BaseMsg(MsgType::QueryFileInfo | kQueryFlag) {}
    uint32_t m_Form = 0, m_FirstParameter = 0, m_SecondParameter = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 15: file id and size; 0xFFFFFFFF means "no such file". Carries the query's number itself. */
class MsgFileInfoReply : public BaseMsg
{
public:
    MsgFileInfoReply() : BaseMsg(MsgType::FileInfoReply | kReplyFlag) {}
    uint32_t m_QueryRequestNumber = 0, m_FileID = 0, m_FileSize = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 16: asks for bytes of a file from an offset. */
class MsgQueryFileChunk : public BaseMsg
{
public:
    MsgQueryFileChunk() : BaseMsg(MsgType::QueryFileChunk | kQueryFlag) {}
    uint32_t m_FileID = 0, m_Offset = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 17: one chunk of a file. Carries the query's number itself. */
class MsgFileChunkReply final : public BaseMsg
{
public:
    MsgFileChunkReply() : BaseMsg(MsgType::FileChunkReply | kReplyFlag) {}
    ~MsgFileChunkReply() override;
    uint32_t m_QueryRequestNumber = 0, m_FileID = 0, m_Offset = 0;
    MemoryBlock m_Data;

    /** Codes the reply as Framing::CodeFrame does, with the length bytes at data in place of m_Data: a served
        file is coded from its own buffer, with one copy. */
    bool CodeFrameFrom(const uint8_t* data, int32_t length);

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;

private:
    /** The fields behind the type word, then the data; p moves past them. */
    void _PutFields(uint8_t*& p, const uint8_t* data, int32_t length) const;
};

/** Type 18: tells a device to fetch a firmware image the sender publishes. */
class MsgFirmwareUpdate : public BaseMsg
{
public:
    MsgFirmwareUpdate() : BaseMsg(MsgType::FirmwareUpdate) {}
    uint32_t m_ImageVersion = 0, m_TargetModelCode = 0, m_ImageLength = 0, m_ImageCheck = 0, m_FileID = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 19: restart request. */
class MsgReset : public BaseMsg
{
public:
    MsgReset() : BaseMsg(MsgType::Reset) {}

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 20: tells a device to fetch a published file. */
class MsgFileUploadRequest : public BaseMsg
{
public:
    MsgFileUploadRequest() : BaseMsg(MsgType::FileUploadRequest) {}
    uint32_t m_Purpose = 0, m_FileSize = 0, m_ContentCheck = 0, m_FileID = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 21: asks for version information. */
class MsgQueryVersionInfo : public BaseMsg
{
public:
    MsgQueryVersionInfo() : BaseMsg(MsgType::QueryVersionInfo | kQueryFlag) {}
    explicit MsgQueryVersionInfo(uint32_t request) : BaseMsg(MsgType::QueryVersionInfo | kQueryFlag)
    {
        m_RequestNumber = request;
    }

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 22: software version (low half) and hardware version (high half). */
class MsgVersionInfoReply : public BaseMsg
{
public:
    MsgVersionInfoReply() : BaseMsg(MsgType::VersionInfoReply | kReplyFlag) {}
    uint64_t m_VersionInfo = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 23: asks for the text stored under a 32-bit id. */
class MsgQueryGeneralPurposeString : public BaseMsg
{
public:
    MsgQueryGeneralPurposeString() : BaseMsg(MsgType::QueryGeneralPurposeString | kQueryFlag) {}
    uint32_t m_StringID = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 24: sets the text under a 32-bit id. */
class MsgGeneralPurposeString : public BaseMsg
{
public:
    MsgGeneralPurposeString() : BaseMsg(MsgType::GeneralPurposeString) {}
    MsgGeneralPurposeString(uint32_t id, const String& text)
        : BaseMsg(MsgType::GeneralPurposeString), m_StringID(id), m_Text(text)
    {
    }
    uint32_t m_StringID = 0;
    String m_Text;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 25: the text under a 32-bit id. */
class MsgGeneralPurposeStringReply : public BaseMsg
{
public:
    MsgGeneralPurposeStringReply() : BaseMsg(MsgType::GeneralPurposeStringReply | kReplyFlag) {}
    uint32_t m_StringID = 0;
    String m_Text;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 26: as 23 with an index. */
class MsgQueryIndexedGeneralPurposeString : public BaseMsg
{
public:
    MsgQueryIndexedGeneralPurposeString() : BaseMsg(MsgType::QueryIndexedGeneralPurposeString | kQueryFlag) {}
    uint32_t m_StringID = 0, m_Index = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 27: as 24 with an index. */
class MsgIndexedGeneralPurposeString : public BaseMsg
{
public:
    MsgIndexedGeneralPurposeString() : BaseMsg(MsgType::IndexedGeneralPurposeString) {}
    MsgIndexedGeneralPurposeString(uint32_t id, uint32_t index, const String& text)
        : BaseMsg(MsgType::IndexedGeneralPurposeString), m_StringID(id), m_Index(index), m_Text(text)
    {
    }
    uint32_t m_StringID = 0, m_Index = 0;
    String m_Text;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 28: as 25 with an index. */
class MsgIndexedGeneralPurposeStringReply : public BaseMsg
{
public:
    MsgIndexedGeneralPurposeStringReply() : BaseMsg(MsgType::IndexedGeneralPurposeStringReply | kReplyFlag) {}
    uint32_t m_StringID = 0, m_Index = 0;
    String m_Text;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

/** Type 1008: test message, handed whole to the engine's test callback. */
class MsgTest : public BaseMsg
{
public:
    MsgTest() : BaseMsg(MsgType::Test) {}
    uint16_t m_Value16 = 0;
    uint32_t m_First = 0, m_Second = 0;

protected:
    bool OnSerialize() override;
    bool OnDeserialize() override;
};

} // namespace CNM
