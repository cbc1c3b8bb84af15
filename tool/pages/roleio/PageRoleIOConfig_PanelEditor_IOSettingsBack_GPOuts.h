#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KTickButtonGridCell.h"
#include "widgets/grid/KTitleGridCell.h"
#include "widgets/grid/MultiColumnFlatListGridCell.h"

/** The GP OUTS page of a back I/O setting: per GP output (four rows at most) its title, its function, whether
    the contact closes while active and the partylines, public addresses or talk-to-many groups that drive it.
    The desktop / wall-mount station's single output has no title and reports its left and right channel's
    activity instead of channels. A control output drives at most one output. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts : public PageRoleIOConfig_PanelEditor_IOSettingsBack_Page
{
public:
    static constexpr int RowCount = 4;
    static constexpr int FirstControlOutputId = 10000;

    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts() override;

    void Set(SystemFile* system, KIOSettingsBack::Ptr item) override;
    void OnChange(EditionCallbackSource* source) override;

    /** The function list of a device kind in a system (the setting disables the control outputs in use). */
    static KDropdownListItemCollection::Ptr MakeFunctionList(SystemFile& system, const KIOSettingsBack& setting);

    const KDropdownListItemCollection::Ptr& GetFunctionList() const noexcept { return m_Functions; }
    KTitleGridCell& GetTitle(int row) { return *m_Titles[row]; }
    KDropdownListGridCell& GetFunction(int row) { return *m_FunctionCells[row]; }
    KTickButtonGridCell& GetActiveClosed(int row) { return *m_ActiveClosed[row]; }
    MultiColumnFlatListGridCell& GetChannels(int row) { return *m_ChannelLists[row]; }
    KTickButtonGridCell& GetActivity(int side) { return *m_Activities[side]; }

private:
    void _UpdateGridLayout();

    KDropdownListItemCollection::Ptr m_Functions;
    juce::OwnedArray<KTitleGridCell> m_Titles;
    juce::OwnedArray<KDropdownListGridCell> m_FunctionCells;
    juce::OwnedArray<KTickButtonGridCell> m_ActiveClosed;
    juce::OwnedArray<MultiColumnFlatListGridCell> m_ChannelLists;
    /** What each channel list was handed: its ticks are indexes into it. */
    juce::Array<KDropdownListItemCollection::Ptr> m_ChannelItems;
    juce::OwnedArray<KTickButtonGridCell> m_Activities;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts)
};
