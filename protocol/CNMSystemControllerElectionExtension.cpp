/*
 * Publishes which system this instance controls and reacts to others that name the same one.
 * SetControl stores the fields, but the published bytes change only with _RebuildDescriptor. An
 * active peer seen in discovery starts a hold-off that OnTimer counts down, while a take-control
 * message goes straight to the listener. m_Lock guards the fields shared by these paths.
 */
#include "protocol/CNMSystemControllerElectionExtension.h"

#include "protocol/CNMEngine.h"
#include "protocol/CNMMsgDiscovery.h"

namespace CNM
{

ApplicationExtension_Descriptor SystemControllerElectionExtension::GetDiscoveryDescriptor()
{
    ScopedLock l(m_Lock);
    ApplicationExtension_Descriptor d;
    d.name = GetApplicationType();
    d.data.AppendRaw(m_Descriptor.GetBlock().getData(), m_Descriptor.GetBlock().getSize());
    return d;
}

void SystemControllerElectionExtension::SetControl(const String& controlName, const String& computerName,
                                                   const String& userName, bool active)
{
    ScopedLock l(m_Lock);
    m_ControlName = controlName;
    m_ComputerName = computerName;
    m_UserName = userName;
    m_Active = active ? 1 : 0;
}

int32_t SystemControllerElectionExtension::GetHoldOff() const
{
    ScopedLock l(m_Lock);
    return m_HoldOff;
}

// Writes the name, then the active byte, the order in which OnDiscoveryMsg reads them. The engine
// is called after m_Lock is released.
void SystemControllerElectionExtension::_RebuildDescriptor()
{
    {
        ScopedLock l(m_Lock);
        m_Descriptor.GetBlock().reset(64);
        m_Descriptor.AppendString(m_ControlName);
        m_Descriptor.AppendU8(m_Active);
    }
    if (m_pEngine != nullptr)
        m_pEngine->SetDiscoveryUpdateFlag();
}

void SystemControllerElectionExtension::OnTimer(uint32_t nowMs)
{
    ScopedLock l(m_Lock);
    // Lets the hold-off fall by at most one a second, however often the timer calls. The unsigned
    // difference survives a wrap of the counter; m_Ticked lets the first call through.
    if (m_Ticked && nowMs - m_LastTickMs < 1000)
        return;
    if (m_HoldOff > 0)
        --m_HoldOff;
    m_Ticked = true;
    m_LastTickMs = nowMs;
}

void SystemControllerElectionExtension::OnDiscoveryMsg(MsgDiscovery* msg)
{
    const Identity own = m_pEngine != nullptr ? m_pEngine->GetIdentity() : Identity();
    if (msg->m_Identity.SystemID != own.SystemID || msg->m_Identity.SystemSubID != own.SystemSubID)
        return;

    ScopedLock l(m_Lock);
    const auto* d = msg->GetApplicationExtensionDescriptorForReceiving(GetApplicationType());
    if (d == nullptr)
        return;
    Deserializer reader(d->GetBytes(), d->GetLength());
    String name;
    if (! reader.PopString(name))
        return;
    // The length is tested before PopU8, so a descriptor without the active byte is ignored. Each
    // matching message from an active peer sets 2 again; once they stop, two ticks bring it to 0.
    // An inactive peer does not clear it.
    if (name.compareIgnoreCase(m_ControlName) == 0 && reader.GetRemaining() >= 1 && reader.PopU8() != 0)
        m_HoldOff = 2;
}

// False means a null message or another extension's tag. A claim that is malformed or refused
// still gives true, as the tag was ours.
bool SystemControllerElectionExtension::OnApplicationExtensionMsg(BaseSession* session,
                                                                  BaseApplicationExtensionMsg* msg)
{
    if (msg == nullptr || msg->m_Tag != GetApplicationType())
        return false;
    if (msg->m_Kind != SCEE_MsgTakeControl::kKind)
        return true;

    // A claim is taken seriously only when it is well formed, names a system and comes from
    // an instance this engine discovered that is of our own kind (a tool, not a device).
    auto& reader = msg->GetPayloadReader();
    String controlName, computerName, userName;
    if (! reader.PopString(controlName) || ! reader.PopString(computerName) || ! reader.PopString(userName))
        return true;
    Identity sender;
    if (controlName.isEmpty() || m_pEngine == nullptr || ! m_pEngine->FindSessionIdentity(session, sender)
        || sender.ModelCode != m_pEngine->GetIdentity().ModelCode)
        return true;

    ScopedLock l(m_Lock);
    // The listener runs with m_Lock held, so the control name cannot change during the call.
    if (m_ControlName.compareIgnoreCase(controlName) == 0 && m_pListener != nullptr)
        m_pListener->SystemControllerElectionExtension_OnTakeControl(computerName, userName);
    return true;
}

} // namespace CNM
