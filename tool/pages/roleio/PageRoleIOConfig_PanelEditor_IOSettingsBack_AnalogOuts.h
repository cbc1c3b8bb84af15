#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KSliderGridCell.h"

/** The ANALOG OUTS page of a back I/O setting: one column per analog output with its routing (external
    speaker, public address or talk-to-many group) and the cells that routing uses. Only one output of a
    setting may be the external speaker. The cells are made anew only when the number of outputs changes.
    Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts : public PageRoleIOConfig_PanelEditor_IOSettingsBack_Page
{
public:
    /** Ids of the routing list. */
    enum RoutingId
    {
        RI_ExtSpeaker = 1,
        RI_PAOut = 4,
        RI_TTMGroup = 5
    };

    PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts() override;

    void Set(SystemFile* system, KIOSettingsBack::Ptr item) override;
    void OnChange(EditionCallbackSource* source) override;

    /** The routing shown for a stored function: hot mic and mic-on-talk are not offered and show none. */
    static int GetShownRouting(int function) noexcept;

    /** A stored level as the slider shows it: clamped into -63 to 0 before it becomes a whole number. */
    static int GetShownLevel(float level) noexcept;

    const juce::OwnedArray<KDropdownListGridCell>& GetRoutings() const noexcept { return m_Routings; }
    const juce::OwnedArray<KDropdownListGridCell>& GetPublicAddresses() const noexcept { return m_PublicAddresses; }
    const juce::OwnedArray<KDropdownListGridCell>& GetTTMGroups() const noexcept { return m_TTMGroups; }
    const juce::OwnedArray<KDropdownListGridCell>& GetPrograms() const noexcept { return m_Programs; }
    const juce::OwnedArray<KSliderGridCell>& GetIFBDims() const noexcept { return m_IFBDims; }
    const juce::OwnedArray<KSliderGridCell>& GetMasters() const noexcept { return m_Masters; }
    const juce::OwnedArray<KSliderGridCell>& GetPAFaders() const noexcept { return m_PAFaders; }
    const juce::OwnedArray<KSliderGridCell>& GetTTMFaders() const noexcept { return m_TTMFaders; }
    const juce::OwnedArray<KSliderGridCell>& GetProgramFaders() const noexcept { return m_ProgramFaders; }
    const juce::Array<KDropdownListItemCollection::Ptr>& GetRoutingLists() const noexcept { return m_RoutingLists; }

private:
    void _UpdateLayout();
    void _RebuildCells(int outputs);
    void _DeleteCells();

    juce::Array<KDropdownListItemCollection::Ptr> m_RoutingLists;
    juce::OwnedArray<KDropdownListGridCell> m_Routings;
    juce::OwnedArray<KDropdownListGridCell> m_PublicAddresses;
    juce::OwnedArray<KDropdownListGridCell> m_TTMGroups;
    juce::OwnedArray<KDropdownListGridCell> m_Programs;
    juce::OwnedArray<KSliderGridCell> m_IFBDims;
    juce::OwnedArray<KSliderGridCell> m_Masters;
    juce::OwnedArray<KSliderGridCell> m_PAFaders;
    juce::OwnedArray<KSliderGridCell> m_TTMFaders;
    juce::OwnedArray<KSliderGridCell> m_ProgramFaders;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_AnalogOuts)
};
