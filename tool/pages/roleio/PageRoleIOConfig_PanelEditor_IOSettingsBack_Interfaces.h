#pragma once

#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"
#include "widgets/grid/FlatListGridCell.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KEmptyGridCell.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/KTickButtonGridCell.h"

/** The INTERFACES page of a speaker station's back I/O setting: one of its two audio interfaces at a time, with
    its input (gain, bandpass, VOX), its levels, program source and partylines, its GP input and output and its
    split mode. Which interface shows belongs to the page and follows the system's interface options.
    Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces : public PageRoleIOConfig_PanelEditor_IOSettingsBack_Page
{
public:
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces() override;

    void Set(SystemFile* system, KIOSettingsBack::Ptr item) override;
    void OnChange(EditionCallbackSource* source) override;

    /** The interface shown, 1 or 2. */
    int GetShownInterface() const noexcept { return m_ShownInterface; }

    KDropdownListGridCell m_Selection;
    KSliderGridCell m_Gain;
    CF_OnOffButtonGridCell m_Bandpass;
    KSliderGridCell m_VOXThreshold;
    KSliderGridCell m_VOXRelease;
    KDropdownListGridCell m_Program;
    KSliderGridCell m_IFBDim;
    KSliderGridCell m_Master;
    KSliderGridCell m_ChannelsFader;
    KSliderGridCell m_ProgramFader;
    KDropdownListGridCell m_GPInput;
    KTickButtonGridCell m_GPInputLevel;
    KDropdownListGridCell m_GPOutput;
    KTickButtonGridCell m_GPOutputLevel;
    CF_OnOffButtonGridCell m_SplitMode;
    FlatListGridCell m_Channels;

private:
    void _Update();

    int m_ShownInterface = 1;
    KDropdownListItemCollection::Ptr m_SelectionList, m_GPInputList, m_GPOutputList;
    KEmptyGridCell m_Spacer1, m_Spacer2;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_Interfaces)
};
