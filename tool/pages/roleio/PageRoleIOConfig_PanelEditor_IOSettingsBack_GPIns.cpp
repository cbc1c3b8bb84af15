/*
 * Fills the grid for the GP inputs of a back I/O setting and writes the user's choices back into
 * the input records. The constructor makes the cells of four rows once; Set builds one function
 * list for the rows and calls _UpdateGridLayout, which loads the cells from the records and places
 * those that apply. Edits run the other way: OnChange finds the row by comparing the source with
 * its cells, changes that record in place and flags its document if a value really changed. The
 * two directions meet in the list ids: their range tells a plain function from a control output or
 * a partyline, and a key's id is its stored index plus 1.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns.h"

#include "model/config/KGPI.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

#include <set>

namespace
{
// The talk-and-listen picture of the microphone toggle.
constexpr int kToggleMicImage = 12325;
// Front panels with one key lit: speaker station round keys, small keys, small keys with the page key;
// desktop / wall-mount large keys, small keys.
constexpr int kSpeakerStationRoundKey1 = 12313;
// MakeButtonList adds the key index to these first ids, so the pictures of one panel must have
// consecutive ids: small key 3 of a speaker station is 12317 + 2 = 12319.
constexpr int kSpeakerStationSmallKey1 = 12317;
constexpr int kSpeakerStationSmallKeyWithPage1 = 12321;
// The two large-key pictures must be followed directly by the two small-key ones, because the A-D
// list of this device runs through 12326 to 12329 in one go.
constexpr int kWallmountLargeKey1 = 12326;
constexpr int kWallmountSmallKey1 = 12328;

// Makes an entry that shows a picture in place of text. Both image ids are set alike so that the
// entry looks the same whether it is selected or not.
KDropdownListItem::Ptr MakePicture(int id, int imageId)
{
    KDropdownListItem::Ptr entry = new KDropdownListItem(id, nullptr);
    entry->unselectedImageID = imageId;
    entry->selectedImageID = imageId;
    return entry;
}

// Hands on the entry objects themselves, so marks set on the collection beforehand, such as
// disabled targets, show up in the group as well.
void AddChildren(KDropdownListItem& group, const KDropdownListItemCollection& entries)
{
    for (auto* entry : entries)
        group.children.add(entry);
}
} // namespace

PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::RightSelector::RightSelector(EditionCallback* callback,
                                                                                const juce::String& caption, int helpId)
    : KDropdownListGridCell(callback, false, false, caption, helpId)
{
}

// Makes the cells for four rows whatever the setting will hold; _UpdateGridLayout later places
// just the ones in use. The pin pair is counted up from the row: row 0 is pins 1 and 6, row 3 is
// pins 4 and 9.
PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns()
{
    for (int i = 0; i < RowCount; ++i)
    {
        auto* title =
            m_Titles.add(new KTitleGridCell(juce::translate("GP IN %IDX%").replace("%IDX%", juce::String(i + 1))));
        title->m_TopSeparator = true;
        auto* function = m_FunctionCells.add(new KDropdownListGridCell(this, true, true,
                                                                       juce::translate("Function (Pin %P1%/%P2%)")
                                                                           .replace("%P1%", juce::String(i + 1))
                                                                           .replace("%P2%", juce::String(i + 6)),
                                                                       5172));
        // Control outputs start at 10000 and so lie outside this id range; they are shown without
        // the CALL prefix.
        function->dropdownList.SetPrefixForIDRange({ FirstPartylineId, EndPartylineIds }, juce::translate("CALL to "));
        m_ActiveLevels.add(new KTickButtonGridCell(this, juce::translate("Active Level High"), 5171));
        m_ButtonSelectors.add(new RightSelector(this, juce::translate("Button"), 5173));
    }
    _UpdateGridLayout();
}

// The cells are members of this class and are destroyed before the base class is, so they must
// leave the layout first or it would still refer to deleted cells.
PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::~PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns()
{
    ClearLayout(1);
}

// Builds a tree whose headings have the id -1, which OnChange ignores. The other entries carry
// either a KGPI function as id or, for control outputs and partylines, an id from the ranges of
// the header. Targets in use are disabled here, so the marks reflect the setting at the time of
// the call.
KDropdownListItemCollection::Ptr
PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::MakeFunctionList(SystemFile& system, const KIOSettingsBack& setting)
{
    const bool wallmount = setting.GetDeviceType() == DeviceType_Wallmount;
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();

    auto systemGroup = MakeText(-1, juce::translate("System"));
    systemGroup->children.add(MakeText(KGPI::FunctionSysMicKill, juce::translate("MIC KILL")));
    systemGroup->children.add(MakeText(KGPI::FunctionSysMute, juce::translate("SYSTEM MUTE")));
    systemGroup->children.add(MakeText(KGPI::FunctionSysSilent, juce::translate("SYSTEM SILENT")));

    // The desktop / wall-mount station is offered control outputs in any case, the other devices
    // just when the system lets GP outputs be used.
    if (wallmount || system.GetSpeakerStationOption(SystemFile::UseGPOutputs))
    {
        auto controls = system.GetDLControlOutputs();
        // A missing or empty list adds no group, so the user does not meet a heading with nothing
        // below it.
        if (controls != nullptr && controls->size() > 0)
        {
            setting.DisableItemsUsedForFunction_GPI(KGPI::FunctionControlOutput, controls.get());
            auto group = MakeText(-1, juce::translate("Control"));
            AddChildren(*group, *controls);
            systemGroup->children.add(group);
        }
    }
    if (! wallmount)
    {
        // The start id passed here puts partylines at 20000 and above, which is how OnChange tells
        // a CALL target from a control output.
        auto partylines = system.GetDLPartylines(FirstPartylineId);
        if (partylines != nullptr && partylines->size() > 0)
        {
            setting.DisableItemsUsedForFunction_GPI(KGPI::FunctionCallPartyline, partylines.get());
            auto group = MakeText(-1, juce::translate("CALL to single Channel"));
            AddChildren(*group, *partylines);
            systemGroup->children.add(group);
        }
    }
    list->add(systemGroup);

    if (wallmount)
    {
        auto buttons = MakeText(-1, juce::translate("Desktop / Wallmount Button"));
        buttons->children.add(MakeText(KGPI::FunctionTalk, juce::translate("TALK")));
        buttons->children.add(MakeText(KGPI::FunctionCall, juce::translate("CALL")));
        buttons->children.add(MakeText(KGPI::FunctionAD, juce::translate("Alternate Page")));
        buttons->children.add(MakePicture(KGPI::FunctionToggleMic, kToggleMicImage));
        list->add(buttons);
    }
    else
    {
        auto buttons = MakeText(-1, juce::translate("Speaker Station Button"));
        buttons->children.add(MakeText(KGPI::FunctionSpstMicMute, juce::translate("MIC MUTE")));
        buttons->children.add(MakeText(KGPI::FunctionTalk, juce::translate("TALK")));
        buttons->children.add(MakeText(KGPI::FunctionCall, juce::translate("CALL")));
        buttons->children.add(MakeText(KGPI::FunctionAD, juce::translate("A-D")));
        buttons->children.add(MakeText(KGPI::FunctionSpstAltAD, juce::translate("Alt. A-D")));
        buttons->children.add(MakePicture(KGPI::FunctionToggleMic, kToggleMicImage));
        list->add(buttons);
    }
    return list;
}

// Looks up the first picture and the number of keys for the function, then counts up from there.
// CALL on a desktop / wall-mount station gives two entries: id 1 with picture 12328 and id 2 with
// 12329. A function without keys gives an empty list, not null.
KDropdownListItemCollection::Ptr PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::MakeButtonList(int function,
                                                                                                   int deviceKind)
{
    const bool wallmount = deviceKind == DeviceType_Wallmount;
    int first = 0, count = 4;
    switch (function)
    {
        case KGPI::FunctionTalk:
            first = wallmount ? kWallmountLargeKey1 : kSpeakerStationRoundKey1;
            count = wallmount ? 2 : 4;
            break;
        case KGPI::FunctionCall:
            first = wallmount ? kWallmountSmallKey1 : kSpeakerStationRoundKey1;
            count = wallmount ? 2 : 4;
            break;
        // The desktop / wall-mount station's A-D keys are its four keys: the large ones, then the small ones.
        case KGPI::FunctionAD: first = wallmount ? kWallmountLargeKey1 : kSpeakerStationSmallKey1; break;
        case KGPI::FunctionSpstAltAD: first = kSpeakerStationSmallKeyWithPage1; break;
        default: count = 0; break;
    }

    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    for (int i = 0; i < count; ++i)
        list->add(MakePicture(i + 1, first + i));
    return list;
}

// Collects the indexes held by other inputs of the same function and counts up from 0 to the first
// gap: with 0, 1 and 3 taken the result is 2. The input itself is left out, so the key it holds
// now counts as free. Inputs with a different function do not matter, since keys are shared out
// per function.
int PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::FirstFreeButton(const KIOSettingsBack& setting,
                                                                       const KGPI& input)
{
    // Negative and repeated indexes of other inputs take no key from the count.
    std::set<int> taken;
    for (const auto* other : setting.m_GPIs)
        if (other != &input && other->m_Function == input.m_Function)
            taken.insert(other->m_ButtonIndex);
    int index = 0;
    while (taken.count(index) > 0)
        ++index;
    return index;
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::Set(SystemFile* system, KIOSettingsBack::Ptr item)
{
    PageRoleIOConfig_PanelEditor_IOSettingsBack_Page::Set(system, std::move(item));
    // Without a system or a setting the list is empty rather than null, so the cells and
    // GetFunctionList still have a collection to work with.
    m_Functions = m_pSystemFile != nullptr && m_Item != nullptr ? MakeFunctionList(*m_pSystemFile, *m_Item)
                                                                : new KDropdownListItemCollection();
    _UpdateGridLayout();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::_UpdateGridLayout()
{
    if (m_Item == nullptr)
        ClearLayout(1);
    else
    {
        // Limits the rows to the cells that exist: a setting with six inputs shows the first four,
        // and one with two inputs leaves the other cells out of the grid.
        const int rows = juce::jmin(m_Item->m_GPIs.size(), (int) RowCount);
        for (int i = 0; i < rows; ++i)
        {
            const auto& input = *m_Item->m_GPIs.getUnchecked(i);
            auto& combo = m_FunctionCells[i]->dropdownList;
            m_FunctionCells[i]->Update(m_Functions);
            // Targets are stored by name and not by list id, so the entry is looked up by
            // m_Channel, within the id range of its kind. That keeps a control output and a
            // partyline of the same name apart.
            if (input.m_Function == KGPI::FunctionControlOutput)
                combo.combo.SetInternalName(input.m_Channel, { FirstControlOutputId, FirstPartylineId });
            else if (input.m_Function == KGPI::FunctionCallPartyline)
                combo.combo.SetInternalName(input.m_Channel, { FirstPartylineId, EndPartylineIds });
            else
                combo.SetID(input.m_Function > 0 ? input.m_Function : -1);
        }

        // Clears the placement but not the cells, which the arrays own. The grid is then filled
        // again from the top, because the key selector comes and goes with the function.
        ClearLayout(2);
        for (int i = 0; i < rows; ++i)
        {
            const auto& input = *m_Item->m_GPIs.getUnchecked(i);
            const int function = input.m_Function;
            AddCellToColumn(0, m_Titles[i], 1);
            AlignAllColumns();
            AddCellToColumn(0, m_FunctionCells[i], 1);

            // The tick means active high, the inverse of the stored m_ActiveLow. An input without
            // a function shows it off and disabled.
            auto& tick = *m_ActiveLevels[i];
            tick.GetButton().setToggleState(function != KGPI::FunctionNone && ! input.m_ActiveLow);
            tick.setEnabled(function != KGPI::FunctionNone);

            if (KGPI::UsesButtonIndex(function))
            {
                auto& selector = *m_ButtonSelectors[i];
                selector.dropdownList.captionLabel.text = juce::translate("Button");
                // OnChange ignores the selector until this is set.
                selector.m_ButtonMode = true;
                // The list is made anew on each layout, so it fits the current function and device
                // and the disabled marks start from a clean list.
                selector.m_Options = MakeButtonList(function, m_Item->GetDeviceType());
                m_Item->DisableItemsUsedForFunction_GPI(function, selector.m_Options.get());
                selector.Update(selector.m_Options);
                // Stored index 0 is entry 1, index 3 is entry 4; a negative index selects nothing.
                selector.dropdownList.SetID(input.m_ButtonIndex >= 0 ? input.m_ButtonIndex + 1 : -1);
                AddCellToColumn(1, &selector, 1);
            }
            AddCellToColumn(0, &tick, 1);
            AlignAllColumns();
        }
    }

    resized();
    // The number of cells may have changed the height of the page, so the surrounding list has to
    // lay itself out again. There is no such parent while the page is still being constructed.
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

// Handles one source per call: the first row that owns the source stores the change and returns.
// Rows beyond the four cells are not looked at, and a null source or a page without a setting does
// nothing.
void PageRoleIOConfig_PanelEditor_IOSettingsBack_GPIns::OnChange(EditionCallbackSource* source)
{
    if (m_Item == nullptr || source == nullptr)
        return;

    const int rows = juce::jmin(m_Item->m_GPIs.size(), (int) RowCount);
    for (int i = 0; i < rows; ++i)
    {
        auto& input = *m_Item->m_GPIs.getUnchecked(i);
        bool modified = false;
        // The tick shows the inverse of m_ActiveLow, so storing the state it was drawn with flips
        // the flag: an active-high input shows it on, and true goes into m_ActiveLow. This relies
        // on the button not having changed its own state before the callback.
        if (source == m_ActiveLevels[i])
            modified = StoreIfChanged(input.m_ActiveLow, m_ActiveLevels[i]->GetButton().getToggleState());
        else if (source == m_FunctionCells[i])
        {
            const auto& selected = m_FunctionCells[i]->dropdownList.combo.selectedItem;
            const int chosen = selected != nullptr ? selected->id : 0;
            // A new function starts with no target and active high. The key index is kept for key
            // functions because the first free key is worked out further down.
            const auto reset = [&input](int function) {
                input.m_Function = function;
                if (! KGPI::UsesButtonIndex(function))
                    input.m_ButtonIndex = 0;
                input.m_Channel.clear();
                input.m_ActiveLow = false;
            };
            if (chosen >= FirstControlOutputId)
            {
                // Ids decide the kind of target: 10002 is a control output, 20002 a call to a
                // partyline.
                const int function =
                    chosen >= FirstPartylineId ? KGPI::FunctionCallPartyline : KGPI::FunctionControlOutput;
                // Moving to another target of the same kind skips the reset and so keeps the
                // active level.
                if (input.m_Function != function)
                {
                    reset(function);
                    input.m_ButtonIndex = 0;
                    modified = true;
                }
                const juce::String name = selected != nullptr && selected->configItem != nullptr
                                              ? selected->configItem->GetInternalName()
                                              : juce::String();
                // The store has to stand before the ||: with modified first, a true value would
                // end the expression early and the new name would not be written.
                modified = StoreIfChanged(input.m_Channel, name) || modified;
            }
            else if (chosen != input.m_Function && chosen >= 0)
            {
                reset(chosen);
                modified = true;
            }
            // Every choice of a key function, the same one again too, moves the input to the first free key.
            if (KGPI::UsesButtonIndex(input.m_Function))
                modified = StoreIfChanged(input.m_ButtonIndex, FirstFreeButton(*m_Item, input)) || modified;
        }
        else if (source == m_ButtonSelectors[i])
        {
            if (! m_ButtonSelectors[i]->m_ButtonMode)
                return;
            // Nothing chosen keeps the key: no device has a key below 0.
            const auto& selected = m_ButtonSelectors[i]->dropdownList.combo.selectedItem;
            if (selected != nullptr && selected->id >= 1)
                modified = StoreIfChanged(input.m_ButtonIndex, selected->id - 1);
        }
        else
            continue;

        if (modified && input.m_pDocument != nullptr)
            input.m_pDocument->SetModifiedFlag(true);
        return;
    }
}
