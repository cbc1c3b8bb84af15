#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsFront_Page.h"

/** The AUDIO page of a beltpack's front I/O setting: the headset microphone in one column. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic : public PageRoleIOConfig_PanelEditor_IOSettingsFront_Page
{
public:
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic();
    ~PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic() override;

    void OnChange(EditionCallbackSource* source) override;

    MicCells& GetHeadset() noexcept { return m_Headset; }

protected:
    void _Load() override;

private:
    MicCells m_Headset;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettings_Audio_1Mic)
};
