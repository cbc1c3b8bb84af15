/*
 * Builds a caller-owned native record from the configured wireless client fader levels.
 */
#include "model/config/KWLANDefault.h"

#include "model/native/DM_DeviceDefault.h"

std::unique_ptr<DM_DeviceDefault> KWLANDefault::Create_DM_DeviceDefault() const
{
    auto record = std::make_unique<DM_DeviceDefault_KWLAN>();
    // std::copy checks no bounds, so PartylineFaders may hold at most the record's 32 levels.
    std::copy(m_PartylineFaders.begin(), m_PartylineFaders.end(), record->partylineFaders.begin());
    record->sidetoneFader = m_SidetoneFader;
    record->programFader = m_ProgramFader;
    record->buzzerFader = m_BuzzerFader;
    return record;
}
