/*
 * Codes and decodes the discovery record: identity fields, address, port and status, then a
 * counted list of named descriptors. OnSerialize() picks the source of identity and descriptors
 * and passes it to _WriteIdentity(). OnDeserialize() reads the same fields in the same order, so a
 * change on one side needs the same change on the other.
 */
#include "protocol/CNMMsgDiscovery.h"

#include "protocol/CNMDiscoveryBroadcaster.h"

#include <cstdint>

namespace CNM
{

bool MsgDiscovery::_WriteIdentity(const Identity& id, const Array<ApplicationExtension_Descriptor>* descriptors)
{
    // Everything before the descriptors has a size known up front: it is claimed once and written unchecked,
    // since every instance codes this record once a second and every peer decodes it.
    char address[16];
    const int32_t addressLength = m_Address.toText(address);
    const String* const names[] = { &id.InstanceName, &id.SystemName, &id.ManufacturerName, &id.ModelName };
    int32_t nameLengths[4];
    // Must equal what the Put calls below write. A text takes 4 bytes of length, its characters
    // and 1 more byte: an 8-character address gives 63 here, and four names of length 0 bring it
    // to 83. The sum is 64-bit so that long names cannot overflow it before the limit is tested.
    int64_t size = 2 + 16 + 6 * 4 + (4 + addressLength + 1) + 2 + 4 + 2;
    for (int i = 0; i < 4; ++i)
    {
        nameLengths[i] = Serializer::CodedTextLength(*names[i]);
        size += 4 + (int64_t) nameLengths[i] + 1;
    }
    if (size > INT32_MAX)
        return false;

    auto& w = m_Writer;
    uint8_t* p = w.Claim((int32_t) size);
    if (p == nullptr)
        return false;
    Serializer::PutU16(p, kPayloadVersion);
    Serializer::PutRaw(p, id.InstanceID.m_Bytes, 16);
    for (const uint32_t value :
         { id.ApplicationKind, id.ModelSubCode, id.SystemSubID, id.SystemID, id.ManufacturerCode, id.ModelCode })
        Serializer::PutU32(p, value);
    Serializer::PutString(p, address, addressLength);
    Serializer::PutU16(p, m_TcpPort);
    for (int i = 0; i < 4; ++i)
        Serializer::PutString(p, names[i]->c_str(), nameLengths[i]);
    Serializer::PutU32(p, m_StatusWord);

    const int count = descriptors != nullptr ? descriptors->size() : 0;
    Serializer::PutU16(p, (uint16_t) count);
    bool ok = true;
    for (int i = 0; ok && i < count; ++i)
    {
        const auto& d = (*descriptors)[i];
        // Descriptors vary in size and are not part of the claim, so each append can fail; the
        // first failure ends the loop and fails the message.
        ok = w.AppendString(d.name) && w.AppendBlock(d.GetBytes(), d.GetLength());
    }
    return ok;
}

bool MsgDiscovery::OnSerialize()
{
    // Only identity and descriptors come from the broadcaster; address, port and status word are
    // this message's own in both cases.
    if (m_pBroadcaster != nullptr)
    {
        // Held while coding so that an identity refresh cannot tear the record.
        ScopedLock l(m_pBroadcaster->m_IdentityLock);
        return _WriteIdentity(m_pBroadcaster->m_Identity, &m_pBroadcaster->m_Descriptors);
    }
    return _WriteIdentity(m_Identity, m_pSendDescriptors);
}

// On false the fields read so far keep their new values, so a message that failed to decode must
// not be used.
bool MsgDiscovery::OnDeserialize()
{
    auto& r = m_Reader;
    m_Version = r.PopU16();
    if (! r.PopRaw16(m_Identity.InstanceID.m_Bytes))
        return false;

    m_Identity.ApplicationKind = r.PopU32();
    m_Identity.ModelSubCode = r.PopU32();
    m_Identity.SystemSubID = r.PopU32();
    m_Identity.SystemID = r.PopU32();
    m_Identity.ManufacturerCode = r.PopU32();
    m_Identity.ModelCode = r.PopU32();

    const char* address;
    int32_t addressLength;
    if (! r.PopStringView(address, addressLength))
        return false;
    m_Address = IPAddress(address, addressLength);
    m_TcpPort = r.PopU16();

    if (! r.PopString(m_Identity.InstanceName) || ! r.PopString(m_Identity.SystemName)
        || ! r.PopString(m_Identity.ManufacturerName) || ! r.PopString(m_Identity.ModelName))
        return false;

    m_StatusWord = r.PopU32();
    const int count = r.PopU16();

    m_ReceivedDescriptors.clear();
    m_ReceivedDescriptors.reserve((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        ApplicationExtension_Descriptor d;
        if (! r.PopString(d.name))
            return false;
        const uint32_t length = r.PopU32();
        // The unsigned limit comes first: 0x80000000 would turn negative in the cast and pass the
        // second test.
        if (length > 0xFFFF || (int32_t) length > r.GetRemaining())
            return false;
        d.receivedData = r.GetCurrent();
        d.receivedLength = (int32_t) length;
        r.Skip((int32_t) length);
        m_ReceivedDescriptors.push_back(std::move(d));
    }
    return true;
}

const ApplicationExtension_Descriptor*
MsgDiscovery::GetApplicationExtensionDescriptorForReceiving(const String& name) const
{
    // With duplicate names the first one received wins. The pointer leads into
    // m_ReceivedDescriptors, which the next decode clears.
    for (const auto& d : m_ReceivedDescriptors)
        if (d.name == name)
            return &d;
    return nullptr;
}

} // namespace CNM
