/*
 * Shows the control lines of a connect patch as two lists of drop-downs and writes what the user
 * picks back into the patch. Set takes the document and patch, decides whether the part is usable
 * and has the lists rebuilt; the rebuild turns a stored function and target name into a drop-down
 * item id. A choice travels the other way, from item id to function and target, and marks the
 * document modified when something differs. Both directions rely on the id ranges of ItemIds, so a
 * new range or function must be added in the rebuild and in the matching Choose method together.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch.h"

#include "tool/pages/roleio/StoreIfChanged.h"
#include "widgets/look/ColourPalette.h"

namespace
{
KDropdownListItem::Ptr MakeItem(int id, const juce::String& text)
{
    KDropdownListItem::Ptr item = new KDropdownListItem(id, nullptr);
    item->displayText = text;
    item->unselectedImageID = 0;
    item->selectedImageID = 0;
    return item;
}

/** A fixed function, enabled only while no line of its direction holds it (the line's own counts too). */
template <class Entries>
KDropdownListItem::Ptr MakeFunction(int function, const char* text, const Entries& entries)
{
    auto item = MakeItem(function, text);
    for (auto* entry : entries)
        if (entry->m_Function == function)
            item->enabled = false;
    return item;
}

/** A group holding the list's items under the base given (added even when empty). */
KDropdownListItem::Ptr MakeGroup(const char* title, const KDropdownListItemCollection& items)
{
    // The heading's id of -1 lies below the ranges FindTarget is called with, so a heading is
    // never taken for a target.
    auto group = MakeItem(-1, title);
    for (auto* item : items)
        group->children.add(item);
    return group;
}

/** The id the item has within [start, end) for a target name, or -1. */
int FindTarget(const KDropdownListItemCollection* items, const juce::String& name, int start, int end)
{
    // The range matters because one name can occur more than once: a partyline is listed under
    // both CALL and TALK, and only the id range tells which of the two is meant.
    if (items == nullptr || name.isEmpty())
        return -1;
    auto found = KDropdownListItemCollection::_FindInternalName(*items, name, { start, end });
    return found != nullptr ? found->id : -1;
}

/** Stores function and target of a control line; true when something changed. */
template <class Entry>
bool StoreFunction(Entry& entry, int function, const juce::String& target)
{
    bool changed = StoreIfChanged(entry.m_Function, function);
    // The |= makes both stores run. A short-circuiting || would skip the target whenever the
    // function had already changed, leaving the old name beside the new function.
    changed |= StoreIfChanged(entry.m_Target, target);
    return changed;
}
} // namespace

const char* const PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::InfoText =
    "Control Patch is available only if one or more channel assignments are configured in the Audio Patch";

PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::ExtToKLine::ExtToKLine(Owner& owner, int number)
    : Line(owner, number, true, 5430, true)
{
    GetDropdown().SetPrefixForIDRange({ CallBase, 29999 }, "CALL to ");
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::KToExtLine::KToExtLine(Owner& owner, int number)
    : Line(owner, number, false, 5431, true)
{
    // The CALL and TALK groups hold the same partylines, so the prefix is what tells a chosen CALL
    // item from a TALK item.
    GetDropdown().SetPrefixForIDRange({ CallBase, 29999 }, "CALL on ");
    GetDropdown().SetPrefixForIDRange({ TalkBase, 39999 }, "TALK on ");
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::Info::paint(juce::Graphics& g)
{
    // The fill is about 80% opaque (alpha 0xCC), so the disabled lists stay faintly visible behind
    // the text.
    g.fillAll(juce::Colour(0xCC17191A));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(16.0f));
    // A sixth of the width is kept free on both sides: at 600 pixels the margin is 100 and the
    // text gets 400.
    const int margin = getWidth() / 6;
    g.drawFittedText(juce::translate(InfoText), getLocalBounds().reduced(margin, 0), juce::Justification(36), 4);
}

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::
    PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch()
{
    for (auto* title : { &m_ExtToKTitle, &m_KToExtTitle })
        addAndMakeVisible(*title);
    for (auto* grid : { &m_ExtToKGrid, &m_KToExtGrid })
    {
        grid->ClearLayout(2);
        addAndMakeVisible(*grid);
    }
    // Added without being shown; Set decides whether it becomes visible.
    addChildComponent(m_Info);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch()
{
    // The line arrays are declared after the grids and so are destroyed before them. Emptying the
    // grids here keeps them from still referring to deleted lines.
    m_ExtToKGrid.ClearLayout(1);
    m_KToExtGrid.ClearLayout(1);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::_MarkModified()
{
    // The Choose methods check only for a patch, so the document can still be null when this is
    // reached.
    if (m_pSystemFile != nullptr)
        m_pSystemFile->SetModifiedFlag(true);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);
    if (m_Patch != nullptr)
    {
        // Any type other than TypeVantor gets the second pair of titles; without a patch the
        // previous titles stay.
        const bool vantor = m_Patch->m_InterconnectType == KInterconnectPatch::TypeVantor;
        Line::SetListTitle(m_ExtToKTitle, vantor ? "Vantor to KorVane" : "Oltrix to KorVane");
        Line::SetListTitle(m_KToExtTitle, vantor ? "KorVane to Vantor" : "KorVane to Oltrix");
    }
    // Loading shows what is stored: a patch without a partyline link keeps its lines, disabled.
    const bool available = m_Patch != nullptr && m_Patch->HasPartylineLink();
    setEnabled(available);
    m_Info.setVisible(! available);
    m_Info.toFront(false);
    // With a null patch this returns at once, so lines built for an earlier patch stay in place,
    // disabled and covered by m_Info.
    _UpdateEditorContent();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::_UpdateEditorContent()
{
    if (m_Patch == nullptr || m_pSystemFile == nullptr)
        return;

    // Line components are recreated only when their count differs from the patch: 4 lines for 4
    // entries are reused, 4 lines for 8 entries are replaced. The grid is emptied before the lines
    // are deleted because it refers to them. A line's number is its index in the patch's array.
    if (m_KToExtLines.size() != m_Patch->m_GPIns.size())
    {
        m_KToExtGrid.ClearLayout(2);
        m_KToExtLines.clear();
        for (int n = 0; n < m_Patch->m_GPIns.size(); ++n)
            m_KToExtLines.add(new KToExtLine(*this, n));
    }
    if (m_ExtToKLines.size() != m_Patch->m_GPOuts.size())
    {
        m_ExtToKGrid.ClearLayout(2);
        m_ExtToKLines.clear();
        for (int n = 0; n < m_Patch->m_GPOuts.size(); ++n)
            m_ExtToKLines.add(new ExtToKLine(*this, n));
    }
    // Needed even when the lines were kept, because the loops below add every line to its grid
    // again.
    m_ExtToKGrid.ClearLayout(2);
    m_KToExtGrid.ClearLayout(2);

    for (auto* line : m_ExtToKLines)
    {
        // The lists are built anew for each line on every reload, so the enabled flags follow what
        // the patch holds at that moment.
        KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
        collection->add(MakeFunction(2, "MIC KILL", m_Patch->m_GPOuts));
        collection->add(MakeFunction(4, "SYSTEM MUTE", m_Patch->m_GPOuts));
        collection->add(MakeFunction(3, "SYSTEM SILENT", m_Patch->m_GPOuts));
        auto controls = m_pSystemFile->GetDLControlOutputs();
        m_Patch->UpdateItemsEnablementForFunction_ExtToK_GPO(1, controls.get());
        collection->add(MakeGroup("Control", *controls));
        auto partylines = m_pSystemFile->GetDLPartylines(CallBase);
        m_Patch->UpdateItemsEnablementForFunction_ExtToK_GPO(5, partylines.get());
        collection->add(MakeGroup("CALL to single Channel", *partylines));
        line->SetCollection(collection);

        const auto* entry = m_Patch->m_GPOuts.getObjectPointer(line->GetNumber());
        // Turns the stored entry into an item id: function 2 selects id 2 directly, while function
        // 5 looks its target name up among the CALL items. Function 0, or a name no longer found,
        // leaves -1, and the patch itself is not altered.
        int id = -1;
        if (entry != nullptr && entry->m_Function == 1)
            id = FindTarget(collection.get(), entry->m_Target, ControlBase, 19999);
        else if (entry != nullptr && entry->m_Function == 5)
            id = FindTarget(collection.get(), entry->m_Target, CallBase, 29999);
        else if (entry != nullptr && entry->m_Function > 0)
            id = entry->m_Function;
        line->GetDropdown().SetID(id);
        m_ExtToKGrid.AddCellToColumn(0, line, 1);
    }

    for (auto* line : m_KToExtLines)
    {
        KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
        auto controls = m_pSystemFile->GetDLControlOutputs();
        m_Patch->UpdateItemsEnablementForFunction_KToExt_GPI(1, controls.get());
        collection->add(MakeGroup("Control", *controls));
        // Function numbers belong to one direction only: 3 is SYSTEM MUTE here but SYSTEM SILENT
        // in the other list, where SYSTEM MUTE is 4.
        collection->add(MakeFunction(3, "SYSTEM MUTE", m_Patch->m_GPIns));
        collection->add(MakeFunction(2, "SYSTEM SILENT", m_Patch->m_GPIns));
        const struct
        {
            const char* title;
            int base;
            int function;
        } groups[] = { { "CALL", CallBase, 4 },
                       { "TALK", TalkBase, 5 },
                       { "Public Addresses", PublicAddressBase, 6 },
                       { "Talk To Many Groups", TTMGroupBase, 7 } };
        for (const auto& group : groups)
        {
            // CALL and TALK both fetch the partylines, but with different bases, which gives one
            // partyline two distinct ids and lets it be disabled for one function and not the
            // other.
            auto items = group.base == PublicAddressBase ? m_pSystemFile->GetDLPublicAddresses(group.base)
                         : group.base == TTMGroupBase    ? m_pSystemFile->GetDLTTMGroups(group.base)
                                                         : m_pSystemFile->GetDLPartylines(group.base);
            m_Patch->UpdateItemsEnablementForFunction_KToExt_GPI(group.function, items.get());
            collection->add(MakeGroup(group.title, *items));
        }
        line->SetCollection(collection);

        const auto* entry = m_Patch->m_GPIns.getObjectPointer(line->GetNumber());
        int id = -1;
        if (entry != nullptr)
        {
            // The inverse of the mapping in ChooseKToExt. A function outside 1 to 7 leaves the id
            // at -1.
            switch (entry->m_Function)
            {
                case 1: id = FindTarget(collection.get(), entry->m_Target, ControlBase, 19999); break;
                case 2:
                case 3: id = entry->m_Function; break;
                case 4: id = FindTarget(collection.get(), entry->m_Target, CallBase, 29999); break;
                case 5: id = FindTarget(collection.get(), entry->m_Target, TalkBase, 39999); break;
                case 6: id = FindTarget(collection.get(), entry->m_Target, PublicAddressBase, 49999); break;
                case 7: id = FindTarget(collection.get(), entry->m_Target, TTMGroupBase, 59999); break;
                default: break;
            }
        }
        line->GetDropdown().SetID(id);
        m_KToExtGrid.AddCellToColumn(0, line, 1);
    }

    // The selected numbers are kept outside the lines, so the marking survives when lines are
    // recreated. With -1, or a number beyond the last line, nothing is marked.
    for (auto* line : m_ExtToKLines)
        line->SetSelected(line->GetNumber() == m_SelectedExtToKLine);
    for (auto* line : m_KToExtLines)
        line->SetSelected(line->GetNumber() == m_SelectedKToExtLine);
    // Called directly because the number of rows may have changed while the size of this component
    // has not, in which case JUCE would not call it.
    resized();
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::ChooseExtToK(int number, KDropdownListItem::Ptr item)
{
    auto* entry = m_Patch != nullptr ? m_Patch->m_GPOuts.getObjectPointer(number) : nullptr;
    if (entry == nullptr)
        return;
    const int id = item != nullptr ? item->id : 0;
    const juce::String target =
        item != nullptr && item->configItem != nullptr ? item->configItem->GetInternalName() : juce::String();
    // The tests run from the lowest range up: id 2 is stored as function 2, 10003 becomes 1
    // (control) and 20003 becomes 5 (CALL). A null item gives 0, which clears the line.
    const int function = item == nullptr ? 0 : id < ControlBase ? id : id < CallBase ? 1 : 5;
    // Fixed functions are stored with an empty target so that no name from an earlier choice
    // lingers. Picking the same item again changes nothing and leaves the document unmarked.
    if (StoreFunction(*entry, function, function == 1 || function == 5 ? target : juce::String()))
        _MarkModified();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::ChooseKToExt(int number, KDropdownListItem::Ptr item)
{
    auto* entry = m_Patch != nullptr ? m_Patch->m_GPIns.getObjectPointer(number) : nullptr;
    if (entry == nullptr)
        return;
    const int id = item != nullptr ? item->id : 0;
    const juce::String target =
        item != nullptr && item->configItem != nullptr ? item->configItem->GetInternalName() : juce::String();
    int function = 0;
    if (item != nullptr)
        function = id < ControlBase         ? id
                   : id < CallBase          ? 1
                   : id < TalkBase          ? 4
                   : id < PublicAddressBase ? 5
                   : id < TTMGroupBase      ? 6
                                            : 7;
    if (StoreFunction(*entry, function, function == 2 || function == 3 || function == 0 ? juce::String() : target))
        _MarkModified();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::OnLineClicked(Line& line)
{
    if (m_Patch == nullptr || m_pSystemFile == nullptr)
        return;
    // The reference picks the selection of the clicked list, so each direction keeps its own
    // selected line and a click in one leaves the other alone. Nothing is written to the patch.
    int& selected = line.IsIntoSystem() ? m_SelectedExtToKLine : m_SelectedKToExtLine;
    selected = line.GetNumber();
    if (line.IsIntoSystem())
        for (auto* other : m_ExtToKLines)
            other->SetSelected(other->GetNumber() == selected);
    else
        for (auto* other : m_KToExtLines)
            other->SetSelected(other->GetNumber() == selected);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::OnLineChosen(Line& line)
{
    // Line numbers start at 0 in both lists, so the direction must decide which of the patch's
    // arrays the number indexes.
    if (line.IsIntoSystem())
        ChooseExtToK(line.GetNumber(), line.GetChosenItem());
    else
        ChooseKToExt(line.GetNumber(), line.GetChosenItem());
}

//==============================================================================
int PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::GetExpectedHeight(int width)
{
    // The two extra rows are for the title bars above the grids.
    return m_ExtToKGrid.GetExpectedHeight(width) + m_KToExtGrid.GetExpectedHeight(width) + 2 * Line::RowHeight;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::resized()
{
    Line::LayOutLists(getWidth(), m_ExtToKTitle, m_ExtToKGrid, m_KToExtTitle, m_KToExtGrid);
    // Covers the titles as well as the grids, and is raised again so that it stays above them
    // after a rebuild.
    m_Info.setBounds(getLocalBounds());
    m_Info.toFront(false);
}

// Runs after the children have painted, m_Info included, so without the check the arrows would
// appear on top of the explanation.
void PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch::paintOverChildren(juce::Graphics& g)
{
    // No arrows while the part or anything around it is disabled.
    if (isEnabled())
        Line::PaintListArrows(g, *this, m_ExtToKGrid, m_KToExtGrid);
}
