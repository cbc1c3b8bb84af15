/*
 * Keeps a table of the status words that the members of the system announce, and turns it into
 * change reports. OnDiscoveryMsg updates the table and collects kill requests; on the GPO master
 * it also runs _MergeGpo, which recomputes the output states and republishes them. OnTimer then
 * combines the own words with those of the members, compares the totals with the last reported
 * ones and calls the listener for the differences. All of this state is shared between threads
 * under m_Lock.
 */
#include "protocol/CNMRLNExtension.h"

#include "protocol/CNMEngine.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRemoteApp.h"
#include "protocol/CNMTime.h"

namespace CNM
{

void RLNExtension::ReadWords(const uint8_t* bytes, int32_t length, uint32_t* words)
{
    Deserializer reader(bytes, length);
    for (int i = 0; i < kWords; ++i)
        words[i] = reader.PopU32();
}

// Bits 14 and 15 select which partylines the upper half names: 1 means 0 to 15, 2 means 16 to 31,
// anything else none. So 0x00054000 gives 0x5, partylines 0 and 2, while 0x00058000 gives
// 0x00050000, partylines 16 and 18.
uint32_t RLNExtension::_KillBits(uint32_t word3)
{
    switch ((word3 >> 14) & 3)
    {
        case 1: return word3 >> 16;
        case 2: return word3 & 0xFFFF0000u;
        default: return 0;
    }
}

ApplicationExtension_Descriptor RLNExtension::GetDiscoveryDescriptor()
{
    // The lock keeps _MergeGpo from rebuilding the block on another thread while it is copied.
    ScopedLock l(m_Lock);
    ApplicationExtension_Descriptor d;
    d.name = GetApplicationType();
    d.data.AppendRaw(m_Descriptor.GetBlock().getData(), m_Descriptor.GetBlock().getSize());
    return d;
}

void RLNExtension::SetAcceptedSystem(const String& systemName, uint32_t systemWord)
{
    ScopedLock l(m_Lock);
    m_AcceptSystemText = systemName;
    m_AcceptSystemWord = systemWord;
}

void RLNExtension::OnDiscoveryMsg(MsgDiscovery* msg)
{
    ScopedLock l(m_Lock);
    const InstanceID sender = msg->m_Identity.InstanceID;
    const Identity own = m_pEngine != nullptr ? m_pEngine->GetIdentity() : Identity();
    const Identity& in = msg->m_Identity;
    const bool accepted = (in.SystemID == own.SystemID && in.SystemSubID == own.SystemSubID)
                          || in.SystemSubID == m_AcceptSystemWord || in.SystemName == m_AcceptSystemText;
    if (! accepted)
    {
        // A member that has changed to another system leaves the table, so its status drops out of
        // the next totals.
        m_Members.erase(sender);
        return;
    }

    const auto* d = msg->GetApplicationExtensionDescriptorForReceiving(GetApplicationType());
    if (d == nullptr)
        return;
    uint32_t words[kWords];
    ReadWords(d->GetBytes(), d->GetLength(), words);
    const uint32_t now = GetMillisecondCounter();

    if (sender == m_GpoSourceInstance && words[5] != m_Own[5])
        m_Own[5] = words[5];

    auto found = m_Members.find(sender);
    if (found == m_Members.end())
    {
        Member m;
        m.lastSeenMs = now;
        std::copy(words, words + kWords, m.words);
        // Requests already standing at first sight become the baseline, so they do not count as
        // changes and flip no output.
        m.previousWord4 = words[4];
        m_Members[sender] = m;
        m_PendingKillMask |= _KillBits(words[3]);
        return;
    }

    Member& member = found->second;
    const uint32_t oldWord3 = member.words[3];
    member.lastSeenMs = now;
    std::copy(words, words + kWords, member.words);

    const uint32_t newWord3 = words[3];
    // Compares only the kill mode and mask; the flags below bit 14 are left to OnTimer.
    if ((oldWord3 & 0xFFFFC000u) != (newWord3 & 0xFFFFC000u))
    {
        const uint32_t oldMode = (oldWord3 >> 14) & 3, newMode = (newWord3 >> 14) & 3;
        if (oldMode == newMode)
        {
            // Discovery records repeat, so only newly set bits count: in mode 1, an upper half
            // going from 1 to 3 kills partyline 1 only. After a mode change the bits name other
            // partylines, and all of them count.
            const uint32_t fresh = (newWord3 & ~oldWord3) & 0xFFFF0000u;
            if (newMode == 1)
                m_PendingKillMask |= fresh >> 16;
            else if (newMode == 2)
                m_PendingKillMask |= fresh;
        }
        else
        {
            m_PendingKillMask |= _KillBits(newWord3);
        }
    }

    if (m_GpoMaster && member.words[4] != member.previousWord4)
        _MergeGpo();
}

// Bits in m_GpoLevelMask are on while anyone requests them; the others flip whenever a request bit
// changes, in either direction. With mask 1, state 3 and one member going from 0 to 3, bit 0 is
// cleared and set again and bit 1 flips off, giving 1. The caller holds m_Lock.
void RLNExtension::_MergeGpo()
{
    const uint32_t before = m_Own[5];
    uint32_t word5 = m_Own[5] & ~m_GpoLevelMask;

    auto apply = [&](uint32_t requests, uint32_t previous) {
        for (int b = 0; b < 32; ++b)
        {
            const uint32_t bit = 1u << b;
            if ((m_GpoLevelMask & bit) != 0)
            {
                if ((requests & bit) != 0)
                    word5 |= bit;
            }
            else if (((requests ^ previous) & bit) != 0)
            {
                word5 ^= bit;
            }
        }
    };

    apply(m_Own[4], m_PreviousOwnGpoRequests);
    m_PreviousOwnGpoRequests = m_Own[4];
    for (auto& entry : m_Members)
    {
        apply(entry.second.words[4], entry.second.previousWord4);
        // Marks the change as used; otherwise the next merge would flip the same outputs again.
        entry.second.previousWord4 = entry.second.words[4];
    }
    m_Own[5] = word5;

    if (word5 != before)
    {
        m_Descriptor.GetBlock().reset(64);
        for (auto w : m_Own)
            m_Descriptor.AppendU32(w);
        if (m_pEngine != nullptr)
            m_pEngine->SetDiscoveryUpdateFlag();
    }
}

void RLNExtension::OnTimer(uint32_t nowMs)
{
    ScopedLock l(m_Lock);
    // m_Ticked lets the first call through whatever the clock says; later calls run at least 100
    // ms apart.
    if (m_Ticked && nowMs - m_LastTickMs < 100)
        return;
    m_Ticked = true;
    m_LastTickMs = nowMs;

    uint32_t counts[32];
    // Words 7 to 14 pack four 8-bit counts each, lowest byte first: partyline 5 is in bits 8 to 15
    // of word 8.
    for (int k = 0; k < 32; ++k)
        counts[k] = (m_Own[7 + k / 4] >> (8 * (k % 4))) & 0xFF;
    uint32_t call = m_Own[1], alarm = m_Own[2], flags = m_Own[3];

    for (auto& entry : m_Members)
    {
        const uint32_t* w = entry.second.words;
        // Bit 1 of word 6 says that the member sends counts; otherwise each bit set in word 0 adds
        // one user.
        if ((w[6] & 2) != 0)
        {
            for (int k = 0; k < 32; ++k)
                counts[k] += (w[7 + k / 4] >> (8 * (k % 4))) & 0xFF;
        }
        else
        {
            for (int k = 0; k < 32; ++k)
                if ((w[0] >> k) & 1)
                    ++counts[k];
        }
        call |= w[1];
        alarm |= w[2];
        flags |= w[3];
    }

    for (int k = 0; k < 32; ++k)
        if (counts[k] != m_PreviousCounts[k])
        {
            // Remembered even without a listener, so one attached later hears only of later
            // changes.
            m_PreviousCounts[k] = counts[k];
            if (m_pListener != nullptr)
                m_pListener->OnRLNUsedPartylineChange((uint32_t) k, counts[k]);
        }
    if (call != m_PreviousCall)
    {
        m_PreviousCall = call;
        if (m_pListener != nullptr)
            m_pListener->OnRLNCallStatusChange(call);
    }
    if (alarm != m_PreviousAlarm)
    {
        m_PreviousAlarm = alarm;
        if (m_pListener != nullptr)
            m_pListener->OnRLNAlarmStatusChange(alarm);
    }
    // Bits 14 and up carry kill requests, not flags.
    flags &= 0x3FFF;
    if (flags != m_PreviousFlags)
    {
        m_PreviousFlags = flags;
        if (m_pListener != nullptr)
            m_pListener->OnRLNFlagsStatusChange(flags);
    }
    if (m_Own[5] != m_PreviousGpo)
    {
        m_PreviousGpo = m_Own[5];
        if (m_pListener != nullptr)
            m_pListener->OnRLNSystemGPOStatesChange(m_Own[5]);
    }
    if (m_PendingKillMask != 0)
    {
        if (m_pListener != nullptr)
            m_pListener->OnRLNKillPartyline(m_PendingKillMask);
        // A kill is an event, not a state: requests gathered since the last tick go out as one
        // mask, once.
        m_PendingKillMask = 0;
    }
}

// The word index is not checked and must be below kWords. The IDs are copied, so the caller needs
// no lock to use them.
Array<InstanceID> RLNExtension::_GetMembersWithWord(int word)
{
    Array<InstanceID> ids;
    ScopedLock l(m_Lock);
    for (const auto& entry : m_Members)
        if (entry.second.words[word] != 0)
            ids.add(entry.first);
    return ids;
}

Array<InstanceID> RLNExtension::GetMembersInCall()
{
    return _GetMembersWithWord(1);
}

Array<InstanceID> RLNExtension::GetMembersInAlarm()
{
    return _GetMembersWithWord(2);
}

void RLNExtension::OnRemoteAppLost(ReferenceCountedObjectPointer<BaseRemoteApp> app)
{
    if (app == nullptr)
        return;
    ScopedLock l(m_Lock);
    // Members do not time out here, so without this a lost application would stay in the totals.
    m_Members.erase(app->GetInstanceID());
}

} // namespace CNM
