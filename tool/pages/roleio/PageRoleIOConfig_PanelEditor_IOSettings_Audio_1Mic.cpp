/*
 * Shows the headset microphone's settings in the left grid column and writes edits back to the
 * loaded item. _Load and OnChange each look the microphone record up by its kind, so this page
 * keeps no pointer to it.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic.h"

PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic::PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic()
    : m_Headset(this,
                { "Headset Mic Type", "Headset Bandpass Filter", "Headset Mic Gain", "Headset Mic Limiter",
                  "VOX T/Hold", "VOX Release", "Headset Output Limiter" },
                { 5110, 5111, 5112, 5116, 5113, 5114, 5117 })
{
    ClearLayout(2);
    m_Headset.AddTo(*this, 0);
}

PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic::~PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic()
{
    // The grid only detaches the cells; they go with the members.
    ClearLayout(1);
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic::_Load()
{
    m_Headset.Load(_FindMic(DT_HeadsetMic));
}

void PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || ! m_Headset.Owns(source))
        return;
    // An item without a headset record drops the edit, and the record is marked only when Write
    // returns true.
    if (auto* mic = m_Item->GetMic(DT_HeadsetMic); mic != nullptr && m_Headset.Write(source, *mic))
        _MarkModified(*mic);
}
