#pragma once

#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KSliderGridCell.h"

/** The ANALOG INS page of a back I/O setting: one column per analog input with the program source it feeds,
    its gain, bandpass filter and VOX. A program source feeds at most one input of a setting, and an input's
    audio cells are enabled only while it feeds one (or the system uses the connect patches). The cells are
    made anew only when the number of inputs changes. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns : public PageRoleIOConfig_PanelEditor_IOSettingsBack_Page
{
public:
    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns() override;

    void Set(SystemFile* system, KIOSettingsBack::Ptr item) override;
    void OnChange(EditionCallbackSource* source) override;

    const juce::OwnedArray<KDropdownListGridCell>& GetProgramSources() const noexcept { return m_ProgramSources; }
    const juce::OwnedArray<KSliderGridCell>& GetGains() const noexcept { return m_Gains; }
    const juce::OwnedArray<CF_OnOffButtonGridCell>& GetBandpasses() const noexcept { return m_Bandpasses; }
    const juce::OwnedArray<KSliderGridCell>& GetVOXThresholds() const noexcept { return m_VOXThresholds; }
    const juce::OwnedArray<KSliderGridCell>& GetVOXReleases() const noexcept { return m_VOXReleases; }

private:
    void _RebuildCells(int inputs);
    void _DeleteCells();
    void _Load();

    juce::OwnedArray<KDropdownListGridCell> m_ProgramSources;
    juce::OwnedArray<KSliderGridCell> m_Gains;
    juce::OwnedArray<CF_OnOffButtonGridCell> m_Bandpasses;
    juce::OwnedArray<KSliderGridCell> m_VOXThresholds;
    juce::OwnedArray<KSliderGridCell> m_VOXReleases;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogIns)
};
