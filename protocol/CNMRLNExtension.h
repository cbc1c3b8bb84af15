#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMArray.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMInstanceID.h"

#include <map>

namespace CNM
{

/** "RLNEXT": merges the intercom-system status that the members of one system publish in
    their discovery records and reports every change to its listener (under its own lock, on
    engine threads, so the listener only records or posts). */
class RLNExtension : public EngineApplicationExtension
{
public:
    static constexpr int kWords = 15;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnRLNUsedPartylineChange(uint32_t partyline, uint32_t memberCount) {}
        virtual void OnRLNCallStatusChange(uint32_t bits) {}
        virtual void OnRLNAlarmStatusChange(uint32_t bits) {}
        virtual void OnRLNFlagsStatusChange(uint32_t bits) {}
        virtual void OnRLNSystemGPOStatesChange(uint32_t states) {}
        virtual void OnRLNKillPartyline(uint32_t partylineMask) {}
    };

    String GetApplicationType() const override { return "RLNEXT"; }
    void OnTimer(uint32_t nowMs) override;
    ApplicationExtension_Descriptor GetDiscoveryDescriptor() override;
    void OnDiscoveryMsg(MsgDiscovery* msg) override;
    void OnRemoteAppLost(ReferenceCountedObjectPointer<BaseRemoteApp> app) override;

    /** The members whose call word (word 1) or alarm word (word 2) is not 0, in table order, read under the
        lock: the devices the call and alarm reports are about. Any thread. */
    Array<InstanceID> GetMembersInCall();
    Array<InstanceID> GetMembersInAlarm();

    /** Reads the 15 status words of a descriptor; missing words read 0. */
    static void ReadWords(const uint8_t* bytes, int32_t length, uint32_t* words);

    /** Also counts the instances that announce this system name or sub-id as members; under the lock, since
        discovery reads them on the engine's threads. Any thread. */
    void SetAcceptedSystem(const String& systemName, uint32_t systemWord);

    Listener* m_pListener = nullptr;
    bool m_GpoMaster = false;
    InstanceID m_GpoSourceInstance;
    uint32_t m_GpoLevelMask = 0;
    uint32_t m_AcceptSystemWord = 0;
    String m_AcceptSystemText;

private:
    struct Member
    {
        uint32_t lastSeenMs = 0;
        uint32_t words[kWords] {};
        uint32_t previousWord4 = 0;
    };

    static uint32_t _KillBits(uint32_t word3);
    Array<InstanceID> _GetMembersWithWord(int word);
    void _MergeGpo();

    CriticalSection m_Lock;
    Serializer m_Descriptor;
    uint32_t m_Own[kWords] {};
    uint32_t m_PreviousOwnGpoRequests = 0;
    uint32_t m_LastTickMs = 0;
    bool m_Ticked = false;
    std::map<InstanceID, Member> m_Members;
    uint32_t m_PreviousCounts[32] {};
    uint32_t m_PreviousCall = 0, m_PreviousAlarm = 0, m_PreviousFlags = 0, m_PreviousGpo = 0;
    uint32_t m_PendingKillMask = 0;
};

} // namespace CNM
