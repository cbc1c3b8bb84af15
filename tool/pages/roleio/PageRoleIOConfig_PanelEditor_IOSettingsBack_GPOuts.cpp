/*
 * Fills the grid for the GP outputs of a back I/O setting and writes edits back into the output
 * records. The constructor makes the cells once, Set builds the function list and
 * _UpdateGridLayout loads and places what each output needs: a control output is picked in the
 * function list itself, while other functions may add a channel list or the left and right
 * activity ticks in the second column. _UpdateGridLayout also keeps the channel entries it showed
 * per row, because OnChange gets back mere positions and needs those same entries to turn them
 * into names. OnChange flags the document when a stored value differs.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts.h"

#include "model/config/KGPO.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts()
{
    for (int i = 0; i < RowCount; ++i)
    {
        // Pins count down as the rows go up: the first output is on pins 4 and 9, the second on 3
        // and 8.
        auto* title =
            m_Titles.add(new KTitleGridCell(juce::translate("GP OUT %IDX%").replace("%IDX%", juce::String(i + 1))));
        title->m_TopSeparator = true;
        m_FunctionCells.add(new KDropdownListGridCell(this, true, true,
                                                      juce::translate("Function (Pin %P1%/%P2%)")
                                                          .replace("%P1%", juce::String(4 - i))
                                                          .replace("%P2%", juce::String(9 - i)),
                                                      5183));
        m_ActiveClosed.add(new KTickButtonGridCell(this, juce::translate("Active Closed"), 5182));
        auto* channels = m_ChannelLists.add(new MultiColumnFlatListGridCell(this, 5184));
        channels->m_TopSeparator = true;
        // Holds a place for each row, so that the row number is a valid index here before a
        // channel list has been shown.
        m_ChannelItems.add(nullptr);
    }
    // The page has a single pair of these ticks, not one per row; OnChange writes them to the
    // first output.
    m_Activities.add(new KTickButtonGridCell(this, juce::translate("Channel Left Activity"), 5186));
    m_Activities.add(new KTickButtonGridCell(this, juce::translate("Channel Right Activity"), 5187));
    _UpdateGridLayout();
}

// Takes the cells out of the layout while they still exist; as members of this class they are gone
// before the base class is destroyed.
PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::~PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts()
{
    ClearLayout(1);
}

// The device kind decides the end of the list: a desktop / wall-mount station gets the talk
// function under the label INCOMING TALK and neither PA nor TTM GROUP. The function id behind both
// talk labels is the same, so the stored value does not depend on the label.
KDropdownListItemCollection::Ptr
PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::MakeFunctionList(SystemFile& system, const KIOSettingsBack& setting)
{
    const bool wallmount = setting.GetDeviceType() == DeviceType_Wallmount;
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    list->add(MakeText(KGPO::FunctionMicKill, juce::translate("MIC KILL")));
    list->add(MakeText(KGPO::FunctionSysMute, juce::translate("SYSTEM MUTE")));
    list->add(MakeText(KGPO::FunctionSysSilent, juce::translate("SYSTEM SILENT")));

    auto controls = system.GetDLControlOutputs();
    if (controls != nullptr && controls->size() > 0)
    {
        // Marks the control outputs in use before they are offered; the group takes the same entry
        // objects, so the marks go with them.
        setting.DisableControlsUsedFor_GPO(controls.get());
        auto group = MakeText(-1, juce::translate("Control"));
        for (auto* entry : *controls)
            group->children.add(entry);
        list->add(group);
    }

    list->add(MakeText(KGPO::FunctionCall, juce::translate("CALL")));
    if (wallmount)
        list->add(MakeText(KGPO::FunctionTalk, juce::translate("INCOMING TALK")));
    else
    {
        list->add(MakeText(KGPO::FunctionTalk, juce::translate("TALK")));
        list->add(MakeText(KGPO::FunctionPA, juce::translate("PA")));
        list->add(MakeText(KGPO::FunctionTTM, juce::translate("TTM GROUP")));
    }
    return list;
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(system, std::move(item));
    m_Functions = m_pSystemFile != nullptr && m_Item != nullptr ? MakeFunctionList(*m_pSystemFile, *m_Item)
                                                                : new KDropdownListItemCollection();
    _UpdateGridLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::_UpdateGridLayout()
{
    if (m_Item == nullptr || m_pSystemFile == nullptr)
        ClearLayout(1);
    else
    {
        // Outputs beyond the cells made in the constructor are not shown, and OnChange applies the
        // same limit.
        const int rows = juce::jmin(m_Item->m_GPOs.size(), (int) RowCount);
        for (int i = 0; i < rows; ++i)
        {
            const auto& output = *m_Item->m_GPOs.getUnchecked(i);
            m_FunctionCells[i]->Update(m_Functions);
            // A control output is stored by name, so it is looked up among the ids from
            // FirstControlOutputId to 20000. Other functions are their own id, and a value of 0 or
            // less selects nothing.
            if (output.m_Function == KGPO::FunctionControlOutput)
                m_FunctionCells[i]->dropdownList.combo.SetInternalName(output.m_ControlOutput,
                                                                       { FirstControlOutputId, 20000 });
            else
                m_FunctionCells[i]->dropdownList.SetID(output.m_Function > 0 ? output.m_Function : -1);
        }

        ClearLayout(2);
        for (int i = 0; i < rows; ++i)
        {
            const auto& output = *m_Item->m_GPOs.getUnchecked(i);
            const int function = output.m_Function;
            // A device with a single output needs no numbered title to tell rows apart.
            if (rows != 1)
                AddCellToColumn(0, m_Titles[i], 1);
            AddCellToColumn(0, m_FunctionCells[i], 1);

            // The tick is the inverse of m_ActiveLow and is off and disabled while the output has
            // no function.
            auto& tick = *m_ActiveClosed[i];
            tick.GetButton().setToggleState(function != KGPO::FunctionNone && ! output.m_ActiveLow);
            tick.setEnabled(function != KGPO::FunctionNone);

            const bool callOrTalk = function == KGPO::FunctionCall || function == KGPO::FunctionTalk;
            if (callOrTalk && output.m_TwoFlagMode)
            {
                const auto& flags = output.m_ChannelFlags;
                // The flag array may be shorter than two; a flag that is not there counts as off.
                m_Activities[0]->GetButton().setToggleState(flags.size() > 0 && flags[0]);
                m_Activities[1]->GetButton().setToggleState(flags.size() > 1 && flags[1]);
                AddCellToColumn(1, m_Activities[0], 1);
                AddCellToColumn(1, m_Activities[1], 1);
            }
            else if (KGPO::IsListFunction(function))
            {
                // PA and TTM have lists of their own; the remaining list functions choose among
                // the partylines.
                KDropdownListItemCollection::Ptr items =
                    function == KGPO::FunctionPA    ? m_pSystemFile->GetDLPublicAddresses(1)
                    : function == KGPO::FunctionTTM ? m_pSystemFile->GetDLTTMGroups(1)
                                                    : m_pSystemFile->GetDLPartylines(1);
                // Must be the same collection that the cell shows, since OnChange uses the
                // selected positions as indexes into it.
                m_ChannelItems.set(i, items);
                m_ChannelLists[i]->Update(items);
                m_ChannelLists[i]->SetInternalNames(output.m_Channels);
                AddCellToColumn(1, m_ChannelLists[i], 3);
            }
            AddCellToColumn(0, &tick, 1);
            AlignAllColumns();
        }
    }

    resized();
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

// The activity ticks are checked first because they belong to the page and not to a row. After
// that the first row that owns the source handles it and the search ends.
void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPOuts::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || source == nullptr)
        return;

    // The document of the first output stands for the whole setting here; it is null if there are
    // no outputs, and then nothing is flagged.
    auto* document = m_Item->m_GPOs.isEmpty() ? nullptr : m_Item->m_GPOs.getFirst()->m_pDocument;
    const auto markModified = [document](bool modified) {
        if (modified && document != nullptr)
            document->SetModifiedFlag(true);
    };

    for (int side = 0; side < m_Activities.size(); ++side)
        if (source == m_Activities[side])
        {
            if (m_Item->m_GPOs.isEmpty())
                return;
            auto& flags = m_Item->m_GPOs.getFirst()->m_ChannelFlags;
            // Fills up with off flags to the side that was clicked: with an empty array, the right
            // tick (side 1) adds two flags before one is set.
            while (flags.size() <= side)
                flags.add(false);
            // The button still holds the state from before the click, so the new value is its
            // inverse.
            const bool value = ! m_Activities[side]->GetButton().getToggleState();
            if (flags[side] != value)
            {
                flags.set(side, value);
                markModified(true);
            }
            return;
        }

    const int rows = juce::jmin(m_Item->m_GPOs.size(), (int) RowCount);
    for (int i = 0; i < rows; ++i)
    {
        auto& output = *m_Item->m_GPOs.getUnchecked(i);
        if (source == m_ActiveClosed[i])
            markModified(StoreIfChanged(output.m_ActiveLow, m_ActiveClosed[i]->GetButton().getToggleState()));
        else if (source == m_FunctionCells[i])
        {
            const auto& selected = m_FunctionCells[i]->dropdownList.combo.selectedItem;
            const int chosen = selected != nullptr ? selected->id : 0;
            if (chosen >= FirstControlOutputId)
            {
                bool modified = false;
                if (output.m_Function != KGPO::FunctionControlOutput)
                {
                    output.m_Function = KGPO::FunctionControlOutput;
                    modified = true;
                }
                // An id this high can come just from a real entry, as no selection gives 0, so
                // selected is not null here. An entry without a config item stores an empty name.
                const juce::String name =
                    selected->configItem != nullptr ? selected->configItem->GetInternalName() : juce::String();
                // Storing comes first in the expression, since a true modified on the left would
                // skip it and lose the name.
                markModified(StoreIfChanged(output.m_ControlOutput, name) || modified);
            }
            else if (chosen >= 0)
                output.SetFunction(chosen); // marks the document itself
        }
        else if (source == m_ChannelLists[i])
        {
            const auto& items = m_ChannelItems[i];
            auto indexes = m_ChannelLists[i]->m_List.m_SelectedIndexes;
            // Sorting puts the names in list order whatever order they were clicked in: choosing 3
            // and then 1 stores the names of 1 and 3. The comparison below then sees the same
            // choice as unchanged.
            indexes.sort();
            juce::StringArray names;
            // Positions outside the list and entries without a config item are passed over, so the
            // stored names come from real channels of the shown list.
            for (int index : indexes)
                if (items != nullptr && index >= 0 && index < items->size())
                    if (const auto* item = items->getUnchecked(index)->configItem.get())
                        names.add(item->GetInternalName());
            if (names != output.m_Channels)
            {
                output.m_Channels = names;
                markModified(true);
            }
        }
        else
            continue;
        return;
    }
}
