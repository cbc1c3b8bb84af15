/*
 * Copies the speaker-station defaults, namely the master volumes and the faders, unchanged into a
 * newly made native record that the caller owns.
 */
#include "model/config/KSpeakerStationDefault.h"

#include "model/native/DM_DeviceDefault.h"

std::unique_ptr<DM_DeviceDefault> KSpeakerStationDefault::Create_DM_DeviceDefault() const
{
    auto record = std::make_unique<DM_DeviceDefault_SPST>();
    record->masterOutputSpeaker = m_SpeakerMasterVolume;
    record->masterOutputHeadset = m_HeadsetMasterVolume;
    record->masterOutputExtSpeaker1 = m_ExtSpeaker1MasterVolume;
    record->masterOutputExtSpeaker2 = m_ExtSpeaker2MasterVolume;
    // std::copy does not check the target's size, so the native array must hold at least as many
    // faders as m_PartylineFaders.
    std::copy(m_PartylineFaders.begin(), m_PartylineFaders.end(), record->partylineFaders.begin());
    record->sidetoneFader = m_SidetoneFader;
    record->programFader = m_ProgramFader;
    record->buzzerFader = m_BuzzerFader;
    return record;
}
