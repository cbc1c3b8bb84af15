#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMCriticalSection.h"

namespace CNM
{

/** The take-control claim of the "SCEEXT" extension, multicast by the claiming instance. */
class SCEE_MsgTakeControl : public BaseApplicationExtensionMsg
{
public:
    static constexpr uint32_t kKind = 1;

    SCEE_MsgTakeControl() : BaseApplicationExtensionMsg("SCEEXT", kKind) {}

    String m_ControlName, m_ComputerName, m_UserName;

protected:
    bool SerializePayload(Serializer& writer) override
    {
        return writer.AppendString(m_ControlName) && writer.AppendString(m_ComputerName)
               && writer.AppendString(m_UserName);
    }
};

/** "SCEEXT": several tool instances agree which one controls a system. Each publishes the
    name of the system it controls and whether it is active; a claimant multicasts a
    take-control message, and an instance controlling the same name is told by its listener. */
class SystemControllerElectionExtension : public EngineApplicationExtension
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void SystemControllerElectionExtension_OnTakeControl(const String& computerName,
                                                                     const String& userName) = 0;
    };

    String GetApplicationType() const override { return "SCEEXT"; }
    void OnTimer(uint32_t nowMs) override;
    ApplicationExtension_Descriptor GetDiscoveryDescriptor() override;
    void OnDiscoveryMsg(MsgDiscovery* msg) override;
    bool OnApplicationExtensionMsg(BaseSession* session, BaseApplicationExtensionMsg* msg) override;

    /** Rebuilds the descriptor from controlName and active (call with the fields set). */
    void _RebuildDescriptor();

    /** Sets the claim fields under the lock. */
    void SetControl(const String& controlName, const String& computerName, const String& userName, bool active);
    int32_t GetHoldOff() const;

    Listener* m_pListener = nullptr;
    mutable CriticalSection m_Lock;
    String m_ControlName, m_ComputerName, m_UserName; // guarded by m_Lock
    uint8_t m_Active = 0;
    int32_t m_HoldOff = 0;

private:
    Serializer m_Descriptor;
    uint32_t m_LastTickMs = 0;
    bool m_Ticked = false;
};

} // namespace CNM
