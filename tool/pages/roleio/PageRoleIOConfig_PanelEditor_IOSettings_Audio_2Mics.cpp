/*
 * Shows the headset and the gooseneck microphone side by side, one group of cells per grid column,
 * over the records of a single item. _Load fills each group from the record of its kind, and
 * OnChange finds the group that owns the changed cell and writes to the matching record.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics.h"

PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics::PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics()
    : m_Headset(this,
                { "Headset Mic Type", "Headset Bandpass Filter", "Headset Mic Gain", "Headset Mic Limiter",
                  "Headset VOX T/Hold", "Headset VOX Release", "Headset Output Limiter" },
                { 5120, 5121, 5122, 5131, 5123, 5124, 5133 }),
      m_Gooseneck(this,
                  { "Gooseneck Mic Type", "Gooseneck Bandpass Filter", "Gooseneck Mic Gain", "Gooseneck Mic Limiter",
                    "Gooseneck VOX T/Hold", "Gooseneck VOX Release", "Speaker Output Limiter" },
                  { 5125, 5126, 5127, 5132, 5128, 5129, 5134 })
{
    ClearLayout(2);
    m_Headset.AddTo(*this, 0);
    m_Gooseneck.AddTo(*this, 1);
}

PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics::~PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics()
{
    // The grid only detaches the cells; they go with the members.
    ClearLayout(1);
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics::_Load()
{
    m_Headset.Load(_FindMic(DT_HeadsetMic));
    m_Gooseneck.Load(_FindMic(DT_GooseneckMic));
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics::OnChange(EditionCallbackSource* source)
{
    // Owns is asked before GetMic, so a change in one column never touches the other microphone's
    // record. The int casts give both pairs one type, which the braced list needs.
    if (m_Item == nullptr)
        return;
    // The speaker's output limiter is kept in the gooseneck's record.
    for (auto [cells, kind] :
         { std::pair { &m_Headset, (int) DT_HeadsetMic }, std::pair { &m_Gooseneck, (int) DT_GooseneckMic } })
        if (cells->Owns(source))
            if (auto* mic = m_Item->GetMic(kind); mic != nullptr && cells->Write(source, *mic))
                _MarkModified(*mic);
}
