#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsFront_Page.h"

/** The AUDIO page of a speaker station's or desktop/wallmount station's front I/O setting: the headset
    microphone in the left column, the gooseneck microphone (and the speaker's output limiter) in the right.
    Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics : public PageRoleIOConfig_PanelEditor_IOSettingsFront_Page
{
public:
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics();
    ~PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics() override;

    void OnChange(EditionCallbackSource* source) override;

    MicCells& GetHeadset() noexcept { return m_Headset; }
    MicCells& GetGooseneck() noexcept { return m_Gooseneck; }

protected:
    void _Load() override;

private:
    MicCells m_Headset;
    MicCells m_Gooseneck;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettings_Audio_2Mics)
};
