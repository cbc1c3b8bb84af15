#include "protocol/CNMMsgDiscovery.h"

#include "protocol/CNMDiscoveryBroadcaster.h"

namespace CNM
{

bool MsgDiscovery::_WriteIdentity(const Identity& id, const Array<ApplicationExtension_Descriptor>* descriptors)
{
    auto& w = m_Writer;
    bool ok = w.AppendU16(kPayloadVersion) && w.AppendInstanceID(id.InstanceID) && w.AppendU32(id.ApplicationKind)
              && w.AppendU32(id.ModelSubCode) && w.AppendU32(id.SystemSubID) && w.AppendU32(id.SystemID)
              && w.AppendU32(id.ManufacturerCode) && w.AppendU32(id.ModelCode) && w.AppendString(m_Address.toString())
              && w.AppendU16(m_TcpPort) && w.AppendString(id.InstanceName) && w.AppendString(id.SystemName)
              && w.AppendString(id.ManufacturerName) && w.AppendString(id.ModelName) && w.AppendU32(m_StatusWord);

    const int count = descriptors != nullptr ? descriptors->size() : 0;
    ok = ok && w.AppendU16((uint16_t) count);
    for (int i = 0; ok && i < count; ++i)
    {
        const auto& d = (*descriptors)[i];
        ok = w.AppendString(d.name) && w.AppendBlock(d.GetBytes(), d.GetLength());
    }
    return ok;
}

bool MsgDiscovery::OnSerialize()
{
    if (m_pBroadcaster != nullptr)
    {
        // Held while coding so that an identity refresh cannot tear the record.
        ScopedLock l(m_pBroadcaster->m_IdentityLock);
        return _WriteIdentity(m_pBroadcaster->m_Identity, &m_pBroadcaster->m_Descriptors);
    }
    return _WriteIdentity(m_Identity, m_pSendDescriptors);
}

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

    String address;
    if (! r.PopString(address))
        return false;
    m_Address = IPAddress(address);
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
    for (const auto& d : m_ReceivedDescriptors)
        if (d.name == name)
            return &d;
    return nullptr;
}

} // namespace CNM
