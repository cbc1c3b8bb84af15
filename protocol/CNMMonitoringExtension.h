#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMCriticalSection.h"

namespace CNM
{

/** "MONEXT": publishes a small record of measurement values in the discovery record. A
    group marked changed is published for two ticks, then withdrawn unless marked again. */
class MonitoringExtension : public EngineApplicationExtension
{
public:
    static constexpr uint8_t kVersion = 1;
    static constexpr uint8_t kStatusTag = 0x01;
    static constexpr uint8_t kGroupTag = 0x11;
    static constexpr uint32_t kNoStatus = 0xFFFFFFFF;

    /** What a reader finds in a descriptor. */
    struct Values
    {
        bool hasStatus = false;
        uint32_t status = 0;
        int groupCount = 0;
        uint32_t groups[3][6] {};
        /** A byte that is no record tag, or a fourth group's tag, was skipped: the record is not sound. */
        bool skippedBytes = false;
    };

    String GetApplicationType() const override { return "MONEXT"; }
    void OnTimer(uint32_t nowMs) override;
    ApplicationExtension_Descriptor GetDiscoveryDescriptor() override;
    void OnDiscoveryMsg(MsgDiscovery*) override {}

    /** Sets a group's six values and marks it for the next rebuild. */
    void SetGroup(int group, const uint32_t* values);
    void SetStatus(uint32_t status);

    /** Reads a descriptor as the receiving side does; false when it is to be ignored. */
    static bool ParseDescriptor(const String& name, const uint8_t* bytes, int32_t length, Values& values);

private:
    CriticalSection m_Lock;
    uint32_t m_Groups[3][6] {};
    bool m_Changed[3] {};
    uint32_t m_Status = kNoStatus;
    Serializer m_Descriptor;
    uint32_t m_LastTickMs = 0;
    bool m_Ticked = false;
    int32_t m_Countdown = 0;
};

} // namespace CNM
