#pragma once

// The intercom status a device publishes in its discovery records ("RLNEXT": 15 32-bit words). A simulated
// device sets only word 1, its call, and word 2, its alarm; the tool merges the words of the members of its
// system and flags the devices that call or raise an alarm.

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMCriticalSection.h"

#include <cstdint>

namespace devsim
{
class CallAlarm : public CNM::EngineApplicationExtension
{
public:
    static constexpr int kWords = 15, kCallWord = 1, kAlarmWord = 2;

    CNM::String GetApplicationType() const override { return "RLNEXT"; }
    CNM::ApplicationExtension_Descriptor GetDiscoveryDescriptor() override;
    void OnDiscoveryMsg(CNM::MsgDiscovery*) override {} // a device does not merge for the tool

    /** Sets a word and has the engine announce it with its next discovery record. */
    void SetWord(int word, uint32_t value);
    uint32_t GetWord(int word);

private:
    CNM::CriticalSection m_Lock; // guards m_Words: commands write, the engine's timer reads
    uint32_t m_Words[kWords] {};
};
} // namespace devsim
