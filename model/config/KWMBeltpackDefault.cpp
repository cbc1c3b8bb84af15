/*
 * Builds a caller-owned native record for the desktop or wall-mount station, replacing each level
 * and the screen flag that a new record starts with.
 */
#include "model/config/KWMBeltpackDefault.h"

#include "model/native/DM_DeviceDefault.h"

std::unique_ptr<DM_DeviceDefault> KWMBeltpackDefault::Create_DM_DeviceDefault() const
{
    auto record = std::make_unique<DM_DeviceDefault_WMBP>();
    record->masterOutputSpeaker = m_SpeakerMasterVolume;
    record->masterOutputHeadset = m_HeadsetMasterVolume;
    std::copy(m_PartylineFaders.begin(), m_PartylineFaders.end(), record->partylineFaders.begin());
    record->sidetoneFader = m_SidetoneFader;
    record->programFader = m_ProgramFader;
    record->buzzerFader = m_BuzzerFader;
    record->screenFlipped = m_ScreenFlipped;
    return record;
}
