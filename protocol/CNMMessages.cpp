/*
 * Codes and decodes the payloads of the fixed-layout messages, one OnSerialize and OnDeserialize
 * pair per class. A writer chains its appends with &&, which fixes the byte order and stops at the
 * first failure; the reader pops the same fields in the same order. No field is named in the
 * payload, so both halves of a pair must change together. File chunk replies add faster paths:
 * they write through one claimed pointer and hand their data storage from a dropped message to the
 * next one decoded on that thread.
 */
#include "protocol/CNMMessages.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMThreadStore.h"

#include <cstdint>

namespace CNM
{

// Every payload starts with the version word; readers skip it without looking.
#define CNM_WRITE_VERSION m_Writer.AppendU16(kPayloadVersion)
// The pop has to come first in a reader: without it the first field would be read two bytes early.
#define CNM_SKIP_VERSION (void) m_Reader.PopU16()

bool MsgQueryDescription::OnSerialize()
{
    // The version takes bytes 0-1, m_RequestNumber 2-5, m_FirstValue 6-9 and m_SecondValue 10-13,
    // 14 bytes in all; the other u16 and u32 layouts here add up the same way.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_FirstValue)
           && m_Writer.AppendU32(m_SecondValue);
}
bool MsgQueryDescription::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_FirstValue = m_Reader.PopU32();
    m_SecondValue = m_Reader.PopU32();
    return true;
}

bool MsgDescriptionReply::OnSerialize()
{
    // m_Value16 precedes the request number, which therefore starts at byte 4 and not at byte 2 as
    // in MsgResourceReply.
    return CNM_WRITE_VERSION && m_Writer.AppendU16(m_Value16) && m_Writer.AppendU32(m_RequestNumber)
           && m_Writer.AppendBlock(m_Description);
}
bool MsgDescriptionReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_Value16 = m_Reader.PopU16();
    m_RequestNumber = m_Reader.PopU32();
    return m_Reader.PopBlock(m_Description);
}

bool MsgDescriptionChanged::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendRaw(m_Bytes, 16);
}
bool MsgDescriptionChanged::OnDeserialize()
{
    CNM_SKIP_VERSION;
    return m_Reader.PopRaw16(m_Bytes);
}

bool MsgParamChange::OnSerialize()
{
    bool ok = CNM_WRITE_VERSION && m_Writer.AppendU32(m_KeyLow) && m_Writer.AppendU32(m_KeyHigh)
              && m_Writer.AppendU32(m_IsText ? 1u : 0u);
    // The flag selects what follows, and only that member is sent: with m_IsText false and m_Value
    // 7, the words after the key are 0 and 7.
    return ok && (m_IsText ? m_Writer.AppendString(m_Text) : m_Writer.AppendU32(m_Value));
}
bool MsgParamChange::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_KeyLow = m_Reader.PopU32();
    m_KeyHigh = m_Reader.PopU32();
    m_IsText = m_Reader.PopU32() != 0;
    // Any nonzero flag means text. The member that was not sent keeps what it held, so check
    // m_IsText before using either.
    if (m_IsText)
        return m_Reader.PopString(m_Text);
    m_Value = m_Reader.PopU32();
    return true;
}

bool MsgParamUpdate::OnSerialize()
{
    bool ok = CNM_WRITE_VERSION && m_Writer.AppendRaw(m_Source, 16);
    const int count = m_Values.size();
    ok = ok && m_Writer.AppendU32((uint32_t) count);
    for (int i = 0; ok && i < count; ++i)
    {
        // A counted reference keeps the value alive while it is coded outside the array lock.
        auto value = m_Values[i];
        // The count already sent includes this empty slot; the reader copes because it also stops
        // when fewer than two bytes remain.
        if (value == nullptr)
            continue;
        ok = m_Writer.AppendU16(kItemMarker) && m_Writer.AppendU16(value->m_Kind)
             && m_Writer.AppendU32(value->GetKeyLow()) && m_Writer.AppendU32(value->GetKeyHigh())
             && m_Writer.AppendU32(value->m_Value) && m_Writer.AppendString(value->m_Text);
    }
    return ok;
}
bool MsgParamUpdate::OnDeserialize()
{
    CNM_SKIP_VERSION;
    if (! m_Reader.PopRaw16(m_Source))
        return false;

    const uint32_t count = m_Reader.PopU32();
    // The count comes from the wire: stop once no further item can start, so a huge count
    // cannot keep a receive thread busy with empty attempts.
    for (uint32_t i = 0; i < count && m_Reader.GetRemaining() >= 2; ++i)
    {
        // A word that is not the marker uses up one turn of the count and two bytes; the search
        // goes on at the next word.
        if (m_Reader.PopU16() != kItemMarker)
            continue;
        ReferenceCountedObjectPointer<ParameterValue> value(new ParameterValue());
        value->m_Kind = m_Reader.PopU16();
        const uint64_t low = m_Reader.PopU32();
        const uint64_t high = m_Reader.PopU32();
        // Both halves were widened to 64 bits first, since a 32-bit value cannot be shifted by 32.
        // Low 2 and high 1 give 0x0000000100000002.
        value->m_Key = low | (high << 32);
        value->m_Value = m_Reader.PopU32();
        // An item whose text cannot be read is dropped; the items added before it stay, and the
        // message still succeeds.
        if (! m_Reader.PopString(value->m_Text))
            continue;
        value->m_Valid = true;
        m_Values.add(value.get());
    }
    return true;
}

bool MsgReclaimParamValues::OnSerialize()
{
    // With the type word the version makes 4 bytes, the least MessageFactory::Deserialize accepts,
    // so it must be sent even without fields.
    return CNM_WRITE_VERSION;
}
bool MsgReclaimParamValues::OnDeserialize()
{
    CNM_SKIP_VERSION;
    return true;
}

bool MsgQueryResource::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_ResourceID);
}
bool MsgQueryResource::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_ResourceID = m_Reader.PopU32();
    return true;
}

bool MsgResourceReply::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_ResourceID)
           && m_Writer.AppendU32(m_SecondWord) && m_Writer.AppendBlock(m_Data);
}
bool MsgResourceReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_ResourceID = m_Reader.PopU32();
    m_SecondWord = m_Reader.PopU32();
    return m_Reader.PopBlock(m_Data);
}

bool MsgQueryAuthID::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_Challenge)
           && m_Writer.AppendU32(m_KeyA) && m_Writer.AppendU32(m_KeyB);
}
bool MsgQueryAuthID::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_Challenge = m_Reader.PopU32();
    m_KeyA = m_Reader.PopU32();
    m_KeyB = m_Reader.PopU32();
    return true;
}

bool MsgAuthIDReply::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendString(m_Name)
           && m_Writer.AppendU32(m_Response);
}
bool MsgAuthIDReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    // m_Response lies behind the text, whose length varies; if the text cannot be read, there is
    // no telling where m_Response starts.
    if (! m_Reader.PopString(m_Name))
        return false;
    m_Response = m_Reader.PopU32();
    return true;
}

bool MsgQueryControlAccess::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_FirstWord)
           && m_Writer.AppendU32(m_SecondWord);
}
bool MsgQueryControlAccess::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_FirstWord = m_Reader.PopU32();
    m_SecondWord = m_Reader.PopU32();
    return true;
}

bool MsgControlAccessReply::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU16(m_Granted ? 1 : 0);
}
bool MsgControlAccessReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_Granted = m_Reader.PopU16() != 0;
    return true;
}

bool MsgQueryFileInfo::OnSerialize()
{
    // All three words are sent for either form; m_Form tells the receiver how to take the two
    // parameters.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_Form)
           && m_Writer.AppendU32(m_FirstParameter) && m_Writer.AppendU32(m_SecondParameter);
}
bool MsgQueryFileInfo::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_Form = m_Reader.PopU32();
    m_FirstParameter = m_Reader.PopU32();
    m_SecondParameter = m_Reader.PopU32();
    return true;
}

bool MsgFileInfoReply::OnSerialize()
{
    // The first word comes from m_QueryRequestNumber, not from m_RequestNumber as in
    // MsgResourceReply; a sender that fills only the latter leaves 0 here.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_QueryRequestNumber) && m_Writer.AppendU32(m_FileID)
           && m_Writer.AppendU32(m_FileSize);
}
bool MsgFileInfoReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_QueryRequestNumber = m_Reader.PopU32();
    m_FileID = m_Reader.PopU32();
    m_FileSize = m_Reader.PopU32();
    return true;
}

bool MsgQueryFileChunk::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_FileID)
           && m_Writer.AppendU32(m_Offset);
}
bool MsgQueryFileChunk::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_FileID = m_Reader.PopU32();
    m_Offset = m_Reader.PopU32();
    return true;
}

namespace
{
/** The payload storage of the chunk reply this thread dropped last, for the next one it decodes: a transfer
    decodes and drops them one after another, each about the size of the one before. */
struct SpareChunkStorage
{
    ~SpareChunkStorage() { delete[] data; }

    uint8_t* data = nullptr; // from new[], capacity bytes
    // Counts only while data is set: taking the spare clears data alone, and the next release
    // writes a new value here.
    int32_t capacity = 0;
};

// Caps what one thread keeps idle: storage of 65536 bytes is still parked, anything larger is
// freed with its message.
constexpr int32_t kLargestSpareChunk = 64 * 1024;
} // namespace

MsgFileChunkReply::~MsgFileChunkReply()
{
    if (kRecyclesAllocations && m_Data.getCapacity() <= kLargestSpareChunk)
    {
        auto* spare = ThreadStore<SpareChunkStorage>::Get();
        // One spare at a time: if the slot is taken, m_Data frees its own storage as usual. After
        // release the block is empty, so its destructor, which runs after this body, does not free
        // the parked bytes.
        if (spare != nullptr && spare->data == nullptr)
            spare->data = m_Data.release(spare->capacity);
    }
}

bool MsgFileChunkReply::OnSerialize()
{
    // Claimed at its exact size, then written unchecked.
    const uint8_t* data = m_Data.getData();
    const int32_t length = m_Data.getSize();
    // Keeps 18 + length within int32_t; 18 is the version's 2 bytes plus four u32 fields.
    if (length < 0 || length > INT32_MAX - 18)
        return false;
    // A chunk of 1000 bytes claims 1018, and _PutFields has to fill every one of them, since
    // claimed bytes count as written.
    uint8_t* p = m_Writer.Claim(18 + length);
    if (p == nullptr)
        return false;
    _PutFields(p, data, length);
    return true;
}

// Shared by OnSerialize and CodeFrameFrom so that both give the same bytes. It checks no bounds:
// the caller must have claimed 18 + length bytes at p. OnDeserialize relies on the offsets this
// order produces.
void MsgFileChunkReply::_PutFields(uint8_t*& p, const uint8_t* data, int32_t length) const
{
    Serializer::PutU16(p, kPayloadVersion);
    Serializer::PutU32(p, m_QueryRequestNumber);
    Serializer::PutU32(p, m_FileID);
    Serializer::PutU32(p, m_Offset);
    Serializer::PutU32(p, (uint32_t) length);
    Serializer::PutRaw(p, data, length);
}

bool MsgFileChunkReply::CodeFrameFrom(const uint8_t* data, int32_t length)
{
    // The reply a file transfer sends by the thousand: the frame header, the type word and the fields are written
    // behind one claim of the whole frame, without the generic coding's calls.
    if (length < 0 || length > INT32_MAX - 64 || (data == nullptr && length > 0))
        return false;
    // Everything that precedes the data: frame header, message head and 18 bytes of fields. The 64
    // bytes held back from INT32_MAX above leave room to add it to length.
    const int32_t headBytes = Framing::kTCPHeaderSize + _HeadBytes() + 18;
    uint8_t* p = _ClaimCoded(2, headBytes + length);
    if (p == nullptr)
        return false;
    Serializer::PutU32(p, Framing::kTCPMagic);
    // The frame length does not count the frame header itself: 1000 data bytes give _HeadBytes() +
    // 1018.
    Serializer::PutU32(p, (uint32_t) (headBytes - Framing::kTCPHeaderSize + length));
    _PutHead(p);
    _PutFields(p, data, length);
    return true;
}

bool MsgFileChunkReply::OnDeserialize()
{
    // Only a message without storage takes the spare, since adopt frees whatever the block held.
    // This comes first because the fast path below compares the length with the capacity gained
    // here.
    if (kRecyclesAllocations && m_Data.getCapacity() == 0)
    {
        auto* spare = ThreadStore<SpareChunkStorage>::Get();
        if (spare != nullptr && spare->data != nullptr)
        {
            m_Data.adopt(spare->data, spare->capacity);
            // The block owns the storage now; with data left set, it would be freed a second time.
            spare->data = nullptr;
        }
    }
    // A whole reply that fits the storage is read with one bounds check and one copy; any other takes the checked
    // path field by field, which reads a short one the same way.
    const int32_t remaining = m_Reader.GetRemaining();
    if (remaining >= 18)
    {
        const uint8_t* p = m_Reader.GetCurrent();
        // Bytes 14-17 hold the data length. A wire value of 0x80000000 or more turns negative in
        // the cast and fails the test for length > 0.
        const auto length = (int32_t) Deserializer::LoadU32(p + 14);
        // Comparing with remaining - 18 avoids adding to a length from the wire, which could
        // overflow. With 1018 bytes remaining, length 1000 passes if the storage holds it; length
        // 1001 or an empty chunk takes the checked path.
        if (length > 0 && length <= remaining - 18 && length <= m_Data.getCapacity())
        {
            m_QueryRequestNumber = Deserializer::LoadU32(p + 2);
            m_FileID = Deserializer::LoadU32(p + 6);
            m_Offset = Deserializer::LoadU32(p + 10);
            m_Data.assign(p + 18, length);
            // Reading through p does not move the reader; this puts it behind the data, as the
            // pops would.
            m_Reader.Skip(18 + length);
            return true;
        }
    }
    // Read into locals first: a store to a member may alias the reader's position, which would then be
    // stored and loaded again for every field.
    CNM_SKIP_VERSION;
    const uint32_t queryRequestNumber = m_Reader.PopU32();
    const uint32_t fileID = m_Reader.PopU32();
    const uint32_t offset = m_Reader.PopU32();
    m_QueryRequestNumber = queryRequestNumber;
    m_FileID = fileID;
    m_Offset = offset;
    return m_Reader.PopBlock(m_Data);
}

bool MsgFirmwareUpdate::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_ImageVersion) && m_Writer.AppendU32(m_TargetModelCode)
           && m_Writer.AppendU32(m_ImageLength) && m_Writer.AppendU32(m_ImageCheck) && m_Writer.AppendU32(m_FileID);
}
bool MsgFirmwareUpdate::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_ImageVersion = m_Reader.PopU32();
    m_TargetModelCode = m_Reader.PopU32();
    m_ImageLength = m_Reader.PopU32();
    m_ImageCheck = m_Reader.PopU32();
    m_FileID = m_Reader.PopU32();
    return true;
}

bool MsgReset::OnSerialize()
{
    return CNM_WRITE_VERSION;
}
bool MsgReset::OnDeserialize()
{
    CNM_SKIP_VERSION;
    return true;
}

bool MsgFileUploadRequest::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_Purpose) && m_Writer.AppendU32(m_FileSize)
           && m_Writer.AppendU32(m_ContentCheck) && m_Writer.AppendU32(m_FileID);
}
bool MsgFileUploadRequest::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_Purpose = m_Reader.PopU32();
    m_FileSize = m_Reader.PopU32();
    m_ContentCheck = m_Reader.PopU32();
    m_FileID = m_Reader.PopU32();
    return true;
}

bool MsgQueryVersionInfo::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber);
}
bool MsgQueryVersionInfo::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    return true;
}

bool MsgVersionInfoReply::OnSerialize()
{
    // Low half first, as two u32: 0x0000000200000105 is sent as 0x105 and then 0x2.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32((uint32_t) m_VersionInfo)
           && m_Writer.AppendU32((uint32_t) (m_VersionInfo >> 32));
}
bool MsgVersionInfoReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    const uint64_t software = m_Reader.PopU32();
    const uint64_t hardware = m_Reader.PopU32();
    m_VersionInfo = software | (hardware << 32);
    return true;
}

bool MsgQueryGeneralPurposeString::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_StringID);
}
bool MsgQueryGeneralPurposeString::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_StringID = m_Reader.PopU32();
    return true;
}

bool MsgGeneralPurposeString::OnSerialize()
{
    // This message answers no query and has no request number, so m_StringID starts at byte 2,
    // while in MsgGeneralPurposeStringReply it starts at byte 6.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_StringID) && m_Writer.AppendString(m_Text);
}
bool MsgGeneralPurposeString::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_StringID = m_Reader.PopU32();
    return m_Reader.PopString(m_Text);
}

bool MsgGeneralPurposeStringReply::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_StringID)
           && m_Writer.AppendString(m_Text);
}
bool MsgGeneralPurposeStringReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_StringID = m_Reader.PopU32();
    return m_Reader.PopString(m_Text);
}

bool MsgQueryIndexedGeneralPurposeString::OnSerialize()
{
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_StringID)
           && m_Writer.AppendU32(m_Index);
}
bool MsgQueryIndexedGeneralPurposeString::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_StringID = m_Reader.PopU32();
    m_Index = m_Reader.PopU32();
    return true;
}

bool MsgIndexedGeneralPurposeString::OnSerialize()
{
    // m_Index goes before the text so that it has a fixed place, bytes 6-9, whatever the length of
    // the text.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_StringID) && m_Writer.AppendU32(m_Index)
           && m_Writer.AppendString(m_Text);
}
bool MsgIndexedGeneralPurposeString::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_StringID = m_Reader.PopU32();
    m_Index = m_Reader.PopU32();
    return m_Reader.PopString(m_Text);
}

bool MsgIndexedGeneralPurposeStringReply::OnSerialize()
{
    // With the request number in front, the index moves to bytes 10-13 and the text starts at byte
    // 14.
    return CNM_WRITE_VERSION && m_Writer.AppendU32(m_RequestNumber) && m_Writer.AppendU32(m_StringID)
           && m_Writer.AppendU32(m_Index) && m_Writer.AppendString(m_Text);
}
bool MsgIndexedGeneralPurposeStringReply::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_RequestNumber = m_Reader.PopU32();
    m_StringID = m_Reader.PopU32();
    m_Index = m_Reader.PopU32();
    return m_Reader.PopString(m_Text);
}

bool MsgTest::OnSerialize()
{
    // m_Value16 sits directly behind the version, as in MsgDescriptionReply, but no request number
    // follows it.
    return CNM_WRITE_VERSION && m_Writer.AppendU16(m_Value16) && m_Writer.AppendU32(m_First)
           && m_Writer.AppendU32(m_Second);
}
bool MsgTest::OnDeserialize()
{
    CNM_SKIP_VERSION;
    m_Value16 = m_Reader.PopU16();
    m_First = m_Reader.PopU32();
    m_Second = m_Reader.PopU32();
    return true;
}

} // namespace CNM
