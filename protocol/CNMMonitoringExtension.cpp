/*
 * Publishes a status word and up to three groups of six values as a tagged byte record, and reads
 * such a record back. SetGroup() and SetStatus() only store values and start a countdown;
 * OnTimer() runs it down, rebuilds the record and tells the engine that discovery data changed.
 * GetDiscoveryDescriptor() hands out the bytes of the last rebuild. Instance state is shared under
 * m_Lock.
 */
#include "protocol/CNMMonitoringExtension.h"

#include "protocol/CNMEngine.h"

namespace CNM
{

ApplicationExtension_Descriptor MonitoringExtension::GetDiscoveryDescriptor()
{
    ScopedLock l(m_Lock);
    ApplicationExtension_Descriptor d;
    d.name = GetApplicationType();
    d.data.AppendRaw(m_Descriptor.GetBlock().getData(), m_Descriptor.GetBlock().getSize());
    return d;
}

void MonitoringExtension::SetGroup(int group, const uint32_t* values)
{
    if (group < 0 || group > 2 || values == nullptr)
        return;
    ScopedLock l(m_Lock);
    std::copy(values, values + 6, m_Groups[group]);
    m_Changed[group] = true;
    // A running countdown is left alone, so a new value neither delays the rebuild nor cuts short
    // the time of a group already published.
    if (m_Countdown <= 0)
        m_Countdown = 1;
}

void MonitoringExtension::SetStatus(uint32_t status)
{
    ScopedLock l(m_Lock);
    m_Status = status;
    if (m_Countdown <= 0)
        m_Countdown = 1;
}

void MonitoringExtension::OnTimer(uint32_t nowMs)
{
    ScopedLock l(m_Lock);
    // Unsigned subtraction survives a wrap of the millisecond counter: from 0xFFFFFFF0 to
    // 0x00000054 is 100, so that tick counts.
    if (m_Ticked && nowMs - m_LastTickMs < 100)
        return;
    if (m_Countdown > 0 && --m_Countdown == 0)
    {
        m_Descriptor.GetBlock().reset(64);
        if (m_Status != kNoStatus || m_Changed[0] || m_Changed[1] || m_Changed[2])
        {
            m_Descriptor.AppendU8(kVersion);
            if (m_Status != kNoStatus)
            {
                m_Descriptor.AppendU8(kStatusTag);
                m_Descriptor.AppendU32(m_Status);
            }
            for (int g = 0; g < 3; ++g)
                if (m_Changed[g])
                {
                    m_Descriptor.AppendU8(kGroupTag);
                    for (auto v : m_Groups[g])
                        m_Descriptor.AppendU32(v);
                    m_Changed[g] = false;
                    // The rebuild two ticks on finds the flag cleared and leaves this group out;
                    // the status stays until it is set to kNoStatus.
                    m_Countdown = 2;
                }
        }
        if (m_pEngine != nullptr)
            m_pEngine->SetDiscoveryUpdateFlag();
    }
    m_Ticked = true;
    m_LastTickMs = nowMs;
}

bool MonitoringExtension::ParseDescriptor(const String& name, const uint8_t* bytes, int32_t length, Values& values)
{
    values = Values();
    if (name != "MONEXT" || bytes == nullptr || length < 1 || bytes[0] != kVersion)
        return false;
    Deserializer reader(bytes, length, 1);
    // A value cut short by the end reads as 0 and ends the record: its bytes are never read again as tags.
    auto pop = [&reader] {
        // With 10 bytes left after a group tag, two values are read, the last 2 bytes are skipped
        // and the other four values become 0; the group still counts.
        if (reader.GetRemaining() >= 4)
            return reader.PopU32();
        reader.Skip(reader.GetRemaining());
        return uint32_t(0);
    };
    while (reader.GetRemaining() > 0)
    {
        const uint8_t tag = reader.PopU8();
        if (tag == kStatusTag)
        {
            values.hasStatus = true;
            values.status = pop();
        }
        else if (tag == kGroupTag && values.groupCount < 3)
        {
            for (auto& v : values.groups[values.groupCount])
                v = pop();
            ++values.groupCount;
        }
        else
        {
            // Any other byte, and a fourth group's tag, is skipped as a single byte.
            values.skippedBytes = true;
        }
    }
    return true;
}

} // namespace CNM
