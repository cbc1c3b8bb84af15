#pragma once

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_Page.h"
#include "widgets/grid/KDropdownListGridCell.h"
#include "widgets/grid/KTickButtonGridCell.h"
#include "widgets/grid/KTitleGridCell.h"

/** The GP INS page of a back I/O setting: per GP input (four rows at most) its title, its function (a system
    function, a control output, a call to one partyline or one of the device's keys), its active level and, for
    the key functions, the key it presses, chosen by a picture of the front panel. Targets and keys already
    taken by another input of the same function are offered disabled. Message thread. */
class PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns : public PageRoleIOConfig_PanelEditor_IOSettingsBack_Page
{
public:
    /** The rows the page has, whatever number of inputs a setting holds. */
    static constexpr int RowCount = 4;

    /** Ids of the function list beside the record's functions: control outputs and partylines. */
    static constexpr int FirstControlOutputId = 10000;
    static constexpr int FirstPartylineId = 20000;
    static constexpr int EndPartylineIds = 30000;

    /** The key selector beside a key function: its own list of key pictures. */
    class RightSelector : public KDropdownListGridCell
    {
    public:
        RightSelector(EditionCallback* callback, const juce::String& caption, int helpId);

        KDropdownListItemCollection::Ptr m_Options;
        bool m_ButtonMode = false;
    };

    PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns();
    ~PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns() override;

    void Set(SystemFile* system, KIOSettingsBack::Ptr item) override;
    void OnChange(EditionCallbackSource* source) override;

    /** The function list of a device kind in a system (the setting disables the targets its inputs use). */
    static KDropdownListItemCollection::Ptr MakeFunctionList(SystemFile& system, const KIOSettingsBack& setting);

    /** The key pictures for a key function (6 to 9) of a device kind; entry id = button index + 1. */
    static KDropdownListItemCollection::Ptr MakeButtonList(int function, int deviceKind);

    /** The lowest key index, from 0, that no other input with the function holds. */
    static int FirstFreeButton(const KIOSettingsBack& setting, const KGPI& input);

    const KDropdownListItemCollection::Ptr& GetFunctionList() const noexcept { return m_Functions; }
    KTitleGridCell& GetTitle(int row) { return *m_Titles[row]; }
    KDropdownListGridCell& GetFunction(int row) { return *m_FunctionCells[row]; }
    KTickButtonGridCell& GetActiveLevel(int row) { return *m_ActiveLevels[row]; }
    RightSelector& GetButtonSelector(int row) { return *m_ButtonSelectors[row]; }

private:
    void _UpdateGridLayout();

    KDropdownListItemCollection::Ptr m_Functions;
    juce::OwnedArray<KTitleGridCell> m_Titles;
    juce::OwnedArray<KDropdownListGridCell> m_FunctionCells;
    juce::OwnedArray<KTickButtonGridCell> m_ActiveLevels;
    juce::OwnedArray<RightSelector> m_ButtonSelectors;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns)
};
