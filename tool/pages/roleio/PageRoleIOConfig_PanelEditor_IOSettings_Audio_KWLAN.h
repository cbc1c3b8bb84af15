#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsFront_Page.h"
#include "widgets/grid/FlatListGridCell.h"

/** The AUDIO page of a wireless app's front I/O setting: the microphone's bandpass filter and, while the
    system manages wireless users, the users allowed to use the setting. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN : public PageRoleIOConfig_PanelEditor_IOSettingsFront_Page
{
public:
    PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN();
    ~PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN() override;

    void OnChange(EditionCallbackSource* source) override;
    int GetExpectedHeight(int width) override;

    CF_OnOffButtonGridCell& GetBandpass() noexcept { return m_Bandpass; }
    FlatListGridCell& GetAllowedUsers() noexcept { return m_AllowedUsers; }

protected:
    void _Load() override;

private:
    CF_OnOffButtonGridCell m_Bandpass;
    FlatListGridCell m_AllowedUsers;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettings_Audio_KWLAN)
};
