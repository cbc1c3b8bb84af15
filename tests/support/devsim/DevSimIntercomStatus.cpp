/*
 * Keeps the status words under a lock and copies them in index order into each discovery
 * descriptor. Writers change the words in an inner scope and call _Announce after it, so the
 * engine is called without the lock and finds the new values in place.
 */
#include "tests/support/devsim/DevSimIntercomStatus.h"

#include "protocol/CNMEngine.h"

namespace devsim
{
CNM::ApplicationExtension_Descriptor IntercomStatus::GetDiscoveryDescriptor()
{
    CNM::ScopedLock l(m_Lock);
    CNM::ApplicationExtension_Descriptor d;
    d.name = GetApplicationType();
    for (auto word : m_Words)
        d.data.AppendU32(word);
    return d;
}

void IntercomStatus::SetWord(int word, uint32_t value)
{
    if (word < 0 || word >= kWords)
        return;
    {
        CNM::ScopedLock l(m_Lock);
        m_Words[word] = value;
    }
    _Announce();
}

uint32_t IntercomStatus::GetWord(int word)
{
    CNM::ScopedLock l(m_Lock);
    return word >= 0 && word < kWords ? m_Words[word] : 0;
}

bool IntercomStatus::SetPartylineUsers(int partyline, uint32_t users)
{
    if (partyline < 0 || partyline >= kPartylines || users > kMaxUsers)
        return false;
    {
        CNM::ScopedLock l(m_Lock);
        // Partyline 13 with 5 users: shift 8, word 7 + 3 = 10, so 0x0500 is put into that word and
        // bit 13 is set in word 0.
        const int shift = 8 * (partyline % 4);
        uint32_t& counts = m_Words[kFirstCountWord + partyline / 4];
        counts = (counts & ~(0xFFu << shift)) | (users << shift);
        m_Words[kCountsFlagWord] |= kCountsFlag;
        // A partyline is in use while anyone is on it.
        if (users > 0)
            m_Words[kUsedWord] |= 1u << partyline;
        else
            m_Words[kUsedWord] &= ~(1u << partyline);
    }
    _Announce();
    return true;
}

void IntercomStatus::_Announce()
{
    if (m_pEngine != nullptr)
        m_pEngine->SetDiscoveryUpdateFlag();
}
} // namespace devsim
