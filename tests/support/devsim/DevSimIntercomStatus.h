#pragma once

// The intercom status a device publishes in its discovery records ("RLNEXT": 15 32-bit words). A simulated
// device sets word 1, its call bits, word 2, its alarm bits, and the users of each partyline: counts of 8 bits
// in words 7 to 14 (partyline k in byte k mod 4 of word 7 + k div 4), announced as counts by bit 1 of word 6,
// with word 0 marking the partylines in use. The tool merges the words of the members of its system and flags
// the devices that call or raise an alarm. Commands write the words, the engine's threads read them.

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMCriticalSection.h"

#include <cstdint>

namespace devsim
{
class IntercomStatus : public CNM::EngineApplicationExtension
{
public:
    static constexpr int kWords = 15, kUsedWord = 0, kCallWord = 1, kAlarmWord = 2, kCountsFlagWord = 6,
                         kFirstCountWord = 7, kPartylines = 32;
    static constexpr uint32_t kCountsFlag = 0x2, kMaxUsers = 255;

    CNM::String GetApplicationType() const override { return "RLNEXT"; }
    CNM::ApplicationExtension_Descriptor GetDiscoveryDescriptor() override;
    void OnDiscoveryMsg(CNM::MsgDiscovery*) override {} // a device does not merge for the tool

    /** Sets a word and has the engine announce it with its next discovery record. */
    void SetWord(int word, uint32_t value);
    uint32_t GetWord(int word);

    /** The number of users on a partyline (0 to 31), at most 255; false, changing nothing, when out of range. */
    bool SetPartylineUsers(int partyline, uint32_t users);

private:
    void _Announce();

    CNM::CriticalSection m_Lock; // guards m_Words: commands write, the engine's threads read
    uint32_t m_Words[kWords] {};
};
} // namespace devsim
