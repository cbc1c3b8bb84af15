/*
 * Keeps the status words that commands set and copies them into the descriptor the engine asks
 * for, both under one lock.
 */
#include "tests/support/devsim/DevSimCallAlarm.h"

#include "protocol/CNMEngine.h"

namespace devsim
{
CNM::ApplicationExtension_Descriptor CallAlarm::GetDiscoveryDescriptor()
{
    CNM::ScopedLock l(m_Lock);
    CNM::ApplicationExtension_Descriptor d;
    d.name = GetApplicationType();
    for (auto word : m_Words)
        d.data.AppendU32(word);
    return d;
}

void CallAlarm::SetWord(int word, uint32_t value)
{
    if (word < 0 || word >= kWords)
        return;
    {
        CNM::ScopedLock l(m_Lock);
        m_Words[word] = value;
    }
    // Done after the lock is released; without an engine the word simply waits for a later
    // descriptor.
    if (m_pEngine != nullptr)
        m_pEngine->SetDiscoveryUpdateFlag();
}

uint32_t CallAlarm::GetWord(int word)
{
    CNM::ScopedLock l(m_Lock);
    return word >= 0 && word < kWords ? m_Words[word] : 0;
}
} // namespace devsim
