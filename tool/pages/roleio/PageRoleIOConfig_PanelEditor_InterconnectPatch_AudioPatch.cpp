/*
 * Edits the audio lines of an interconnect patch in two lists, one per direction, each with the
 * selected line's details beside it. Set builds the lines and their dropdowns from the patch;
 * clicks select a line, dropdown choices go to _SelectVantorToKChannel or _SelectKToVantorChannel,
 * and detail cells report to OnChange. A partyline joins the two lines of the same number, so
 * choosing or dropping one on either side also rewrites the partner. Both directions share one
 * selected number, which decides the record that a detail edit reaches. After each write the
 * selection is applied again, which reloads the details from the patch.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch.h"

#include "tool/pages/roleio/StoreIfChanged.h"

#include <functional>

namespace
{
// These numbers are what m_ChannelType holds in the patch, for both directions, so changing one
// would change the meaning of patches already filled in. CF_None must stay 0, the value that marks
// a line as empty.
enum ChannelFunction
{
    CF_None = 0,
    CF_Partyline = 1,
    CF_Analog = 2,
    CF_PublicAddress = 3,
    CF_ProgramInput = 4
};

// The level in dB that an inbound line gets when a partyline or a program input is chosen; analog
// choices and outbound lines start at 0.
constexpr int kPartylineVolume = -6;

// A heading carries the id -1 and no configuration item. RefreshEnablement recognises it by its
// children together with the missing item.
KDropdownListItem::Ptr MakeGroup(const juce::String& title)
{
    KDropdownListItem::Ptr group = new KDropdownListItem(-1, nullptr);
    group->displayText = title;
    group->unselectedImageID = 0;
    group->selectedImageID = 0;
    return group;
}

/** A group of the two analog connectors: "Analog Out 1", "Analog Out 2" or the same for the inputs. */
KDropdownListItem::Ptr MakeAnalogGroup(const juce::String& title, const juce::String& itemText)
{
    auto group = MakeGroup(title);
    for (int n = 0; n < 2; ++n)
    {
        // The ids count from 0 and the texts from 1, so analogIdOffset + 1 belongs to the entry
        // ending in 2.
        KDropdownListItem::Ptr item = new KDropdownListItem(KInterconnectPatch::analogIdOffset + n, nullptr);
        item->displayText = itemText + juce::String(n + 1);
        item->unselectedImageID = 0;
        item->selectedImageID = 0;
        group->children.add(item);
    }
    return group;
}

void AddAsGroup(KDropdownListItemCollection& collection, const juce::String& title,
                const KDropdownListItemCollection& items)
{
    // A kind without entries gets no heading, so the dropdown never shows an empty group.
    if (items.isEmpty())
        return;
    auto group = MakeGroup(title);
    // The group refers to the same item objects, so enablement set on the flat list beforehand
    // still holds inside the group.
    for (auto* item : items)
        group->children.add(item);
    collection.add(group);
}

// The end is exclusive: with an end of 19999, the id 19998 is inside and 19999 is not.
bool InRange(int id, int start, int end)
{
    return id >= start && id < end;
}

/** The first item (groups opened) that stands for the configuration item of that kind and name: names are
    unique per kind only. */
KDropdownListItem::Ptr FindOfKind(const KDropdownListItemCollection* items, int dataType, const juce::String& name)
{
    if (items == nullptr || name.isEmpty())
        return nullptr;
    return __FindIdentity(*items, ItemIdentity(dataType, name));
}
} // namespace

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch()
    : m_InboundVolume(this, juce::translate("Volume"), "dB", -24, -6, 12, 0, 5427),
      m_QuietEnvironment(this, juce::translate("Quiet Environment Mode"), 5422),
      m_BandpassFilter(this, juce::translate("Bandpass Filter"), 5423),
      m_VOXThreshold(this, juce::translate("VOX T/Hold"), "dB", -63, 0, -12, -63, 5424),
      m_VOXRelease(this, juce::translate("VOX Release"), "sec", 500, 0, 5000, 500, 5425),
      m_OutboundVolume(this, juce::translate("Volume"), "dB", -24, -6, 12, 0, 5428),
      m_BuzzerFader(this, juce::translate("Buzzer Fader"), "dB", -63, -12, 0, -63, 5426)
{
    // The lowest threshold and the lowest buzzer level switch the function off.
    m_VOXThreshold.slider.valueSlider.valueTexts.set(-63, "OFF");
    m_BuzzerFader.slider.valueSlider.valueTexts.set(-63, "OFF");
    // The value is kept in milliseconds and shown in seconds with one decimal: 1500 appears as
    // 1.5. Steps of 100 match that decimal, so each position has a text of its own.
    m_VOXRelease.slider.valueSlider.scale = 0.001;
    m_VOXRelease.slider.valueSlider.decimals = 1;
    m_VOXRelease.slider.valueSlider.slider.setRange(500.0, 5000.0, 100.0);
    m_QuietEnvironment.GetButton().SetAltOnColours(true);

    for (auto* title : { &m_InboundTitle, &m_OutboundTitle })
        addAndMakeVisible(*title);
    for (auto* grid : { &m_InboundGrid, &m_OutboundGrid })
    {
        // Column 0 holds the lines, column 1 the details of the selected one.
        grid->ClearLayout(2);
        addAndMakeVisible(*grid);
    }
}

PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::~PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch()
{
    // The grids let go of the lines and the detail cells before those are destroyed.
    m_InboundGrid.ClearLayout(1);
    m_OutboundGrid.ClearLayout(1);
}

juce::Array<KGridCell*> PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::GetDetailCells()
{
    return { &m_InboundVolume, &m_QuietEnvironment, &m_BandpassFilter, &m_VOXThreshold,
             &m_VOXRelease,    &m_OutboundVolume,   &m_BuzzerFader };
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_MarkModified()
{
    if (m_pSystemFile != nullptr)
        m_pSystemFile->SetModifiedFlag(true);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);
    if (m_Patch != nullptr)
    {
        // The titles need only the patch; the dropdowns below also need the system file, from
        // which their entries come.
        const bool vantor = m_Patch->m_InterconnectType == KInterconnectPatch::TypeVantor;
        Line::SetListTitle(m_InboundTitle, vantor ? "Vantor to KorVane" : "Oltrix to KorVane");
        Line::SetListTitle(m_OutboundTitle, vantor ? "KorVane to Vantor" : "KorVane to Oltrix");
    }
    if (m_Patch == nullptr || m_pSystemFile == nullptr)
        return;

    // Lines are rebuilt only when their number differs; otherwise the existing ones are reused for
    // the new patch. The grid is emptied before the lines are deleted, because it holds plain
    // pointers to them.
    if (m_InboundLines.size() != m_Patch->m_InChannels.size())
    {
        m_InboundGrid.ClearLayout(2);
        m_InboundLines.clear();
        for (int n = 0; n < m_Patch->m_InChannels.size(); ++n)
            m_InboundGrid.AddCellToColumn(0, m_InboundLines.add(new VantorToKLine(*this, n)), 1);
    }
    if (m_OutboundLines.size() != m_Patch->m_OutChannels.size())
    {
        m_OutboundGrid.ClearLayout(2);
        m_OutboundLines.clear();
        for (int n = 0; n < m_Patch->m_OutChannels.size(); ++n)
            m_OutboundGrid.AddCellToColumn(0, m_OutboundLines.add(new KToVantorLine(*this, n)), 1);
    }

    // The collection has to be in place before the choice is shown, since the choice is looked up
    // among its entries. Each line gets a collection of its own, so that RefreshEnablement can
    // work on one line's entries at a time.
    for (auto* line : m_InboundLines)
    {
        line->SetCollection(_MakeInboundCollection());
        _ShowInboundChoice(*line);
    }
    for (auto* line : m_OutboundLines)
    {
        line->SetCollection(_MakeOutboundCollection());
        _ShowOutboundChoice(*line);
    }

    // The kept number is applied to both directions without following a link. If the new patch has
    // fewer lines, no line matches it and the detail column stays empty.
    _SelectVantorToKLine(m_SelectedLine, false, false);
    _SelectKToVantorLine(m_SelectedLine, false, false);
    resized();
}

KDropdownListItemCollection::Ptr
PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_MakeInboundCollection() const
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    auto partylines = m_pSystemFile->GetDLPartylines(PartylineBase);
    // Enablement is worked out on the flat list, before its items are placed under a heading.
    m_Patch->UpdateItemsEnablementForFunction_VantorToKorvane_Audio(CF_Partyline, partylines.get());
    AddAsGroup(*collection, "Channels", *partylines);
    auto programs = m_pSystemFile->GetDLKorvaneProgramSources(ProgramInputBase);
    m_Patch->UpdateItemsEnablementForFunction_VantorToKorvane_Audio(CF_ProgramInput, programs.get());
    AddAsGroup(*collection, "Program Inputs", *programs);
    collection->add(MakeAnalogGroup(juce::translate("Analog Outs"), "Analog Out "));
    return collection;
}

KDropdownListItemCollection::Ptr
PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_MakeOutboundCollection() const
{
    auto collection =
        m_pSystemFile->GetDLDestinationChannels(m_Patch->m_DeviceType, true, false, true, false, false, false, false);
    collection->add(MakeAnalogGroup(juce::translate("Analog Ins"), "Analog In "));
    return collection;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_ShowInboundChoice(VantorToKLine& line) const
{
    auto& dropdown = line.GetDropdown();
    const auto* channel = m_Patch->m_InChannels.getObjectPointer(line.GetNumber());
    // Cleared first, so an empty line, or a function this list does not offer, does not keep the
    // text of the previous patch.
    dropdown.SetID(-1);
    if (channel == nullptr)
        return;
    switch (channel->m_ChannelType)
    {
        // The id range goes along with the name because a partyline and a program input may share
        // one.
        case CF_Partyline: dropdown.combo.SetInternalName(channel->m_ChannelName, { PartylineBase, 19999 }); break;
        // The reverse of the subtraction made when the entry was chosen: a stored id of 1 selects
        // AnalogBase + 1.
        case CF_Analog: dropdown.SetID(AnalogBase + channel->m_AnalogInputId); break;
        case CF_ProgramInput:
            dropdown.combo.SetInternalName(channel->m_ChannelName, { ProgramInputBase, 29999 });
            break;
        default: break; // a public address (only from a file) has no entry in this list
    }
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_ShowOutboundChoice(KToVantorLine& line) const
{
    auto& dropdown = line.GetDropdown();
    const int n = line.GetNumber();
    const auto* channel = m_Patch->m_OutChannels.getObjectPointer(n);
    dropdown.SetID(-1);
    if (channel == nullptr)
        return;
    KDropdownListItem::Ptr found;
    switch (channel->m_ChannelType)
    {
        case CF_Partyline:
            // A linked pair keeps its partyline name in the inbound record only, so the outbound
            // line reads it from the line of the same number.
            if (const auto* inbound = m_Patch->m_InChannels.getObjectPointer(n))
                found = FindOfKind(line.GetCollection().get(), DT_Channel, inbound->m_ChannelName);
            break;
        case CF_Analog: dropdown.SetID(AnalogBase + channel->m_AnalogInputId); return;
        case CF_PublicAddress:
            found = FindOfKind(line.GetCollection().get(), DT_PublicAddress, channel->m_PublicAddressName);
            break;
        default: break;
    }
    // A name that no longer has an entry leaves the dropdown at -1, with nothing chosen.
    if (found != nullptr)
        dropdown.SetID(found->id);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_ShowInboundDetails(int number)
{
    // The column is emptied before the checks, so an empty line or the number -1 shows no details.
    m_InboundGrid.ClearColumn(1);
    const auto* channel = m_Patch != nullptr ? m_Patch->m_InChannels.getObjectPointer(number) : nullptr;
    if (channel == nullptr)
        return;
    const int function = channel->m_ChannelType;
    if (function != CF_Partyline && function != CF_Analog && function != CF_ProgramInput)
        return;
    m_InboundVolume.slider.valueSlider.SetValue(channel->m_Volume);
    m_InboundGrid.AddCellToColumn(1, &m_InboundVolume, 1);
    // Analog and program inputs have only a volume; the remaining cells apply to partylines.
    if (function != CF_Partyline)
        return;
    m_QuietEnvironment.GetButton().setToggleState(channel->m_QuietMode);
    m_BandpassFilter.GetButton().setToggleState(channel->m_BandpassFilter);
    m_VOXThreshold.slider.valueSlider.SetValue(channel->m_VOXThreshold);
    m_VOXRelease.slider.valueSlider.SetValue(channel->m_VOXReleaseTime);
    for (auto* cell :
         std::initializer_list<KGridCell*> { &m_QuietEnvironment, &m_BandpassFilter, &m_VOXThreshold, &m_VOXRelease })
        m_InboundGrid.AddCellToColumn(1, cell, 1);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_ShowOutboundDetails(int number)
{
    m_OutboundGrid.ClearColumn(1);
    const auto* channel = m_Patch != nullptr ? m_Patch->m_OutChannels.getObjectPointer(number) : nullptr;
    if (channel == nullptr)
        return;
    const int function = channel->m_ChannelType;
    if (function != CF_Partyline && function != CF_Analog && function != CF_PublicAddress)
        return;
    m_OutboundVolume.slider.valueSlider.SetValue(channel->m_Volume);
    m_OutboundGrid.AddCellToColumn(1, &m_OutboundVolume, 1);
    // The buzzer level is offered for partylines only; the other two functions stop at the volume.
    if (function != CF_Partyline)
        return;
    m_BuzzerFader.slider.valueSlider.SetValue(channel->m_BuzzerFader);
    m_OutboundGrid.AddCellToColumn(1, &m_BuzzerFader, 1);
}

namespace
{
// A template because it serves the records of both directions; a missing record counts as not
// linked.
template <class Channel>
bool IsPartyline(const Channel* channel)
{
    return channel != nullptr && channel->m_ChannelType == CF_Partyline;
}
} // namespace

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_SelectVantorToKLine(int number, bool follow,
                                                                                     bool store)
{
    _SelectLine(true, number, follow, store);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_SelectKToVantorLine(int number, bool follow,
                                                                                     bool store)
{
    _SelectLine(false, number, follow, store);
}

// Marks one line and reloads its details. With store the number becomes the one OnChange writes
// to; with follow the other direction is brought into line as well. Reloads pass false for both,
// so they leave the kept number alone.
void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_SelectLine(bool inbound, int number, bool follow,
                                                                            bool store)
{
    if (store)
        m_SelectedLine = number;
    _MarkSelected(inbound, number);

    // A partyline link pairs the line with the same-numbered one of the other direction.
    if (follow)
    {
        bool linked = false;
        if (m_Patch != nullptr)
        {
            if (inbound)
                linked = IsPartyline(m_Patch->m_InChannels.getObjectPointer(number));
            else
                linked = IsPartyline(m_Patch->m_OutChannels.getObjectPointer(number));
        }
        _MarkSelected(! inbound, linked ? number : -1);
    }
    // The details just added or removed can change the height of a grid, so the lists are laid out
    // again.
    resized();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_MarkSelected(bool inbound, int number)
{
    if (inbound)
    {
        for (auto* line : m_InboundLines)
            line->SetSelected(line->GetNumber() == number);
        _ShowInboundDetails(number);
    }
    else
    {
        for (auto* line : m_OutboundLines)
            line->SetSelected(line->GetNumber() == number);
        _ShowOutboundDetails(number);
    }
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_SelectVantorToKChannel(int number,
                                                                                        KDropdownListItem::Ptr item)
{
    // The line whose list changed, as long as both directions have it.
    if (m_Patch == nullptr || number < 0 || number >= m_Patch->m_InChannels.size()
        || number >= m_Patch->m_OutChannels.size())
        return;
    auto* inbound = m_Patch->m_InChannels.getObjectPointer(number);
    auto* outbound = m_Patch->m_OutChannels.getObjectPointer(number);
    // Taken before anything is stored: the old state decides further down whether a partner has to
    // be released. hadLink is read here for the same reason.
    const bool paired = inbound->m_ChannelType == CF_Partyline || outbound->m_ChannelType == CF_Partyline;
    bool changed = false;
    const bool hadLink = m_Patch->HasPartylineLink();

    if (item == nullptr)
        changed |= StoreIfChanged(inbound->m_ChannelType, (int) CF_None);
    else if (InRange(item->id, PartylineBase, 19999) || InRange(item->id, ProgramInputBase, 29999))
    {
        // Relies on the partyline ids lying below ProgramInputBase.
        const bool partyline = item->id < ProgramInputBase;
        changed |= StoreIfChanged(inbound->m_ChannelType, (int) (partyline ? CF_Partyline : CF_ProgramInput));
        if (item->configItem != nullptr)
            changed |= StoreIfChanged(inbound->m_ChannelName, item->configItem->GetInternalName());
        changed |= StoreIfChanged(inbound->m_Volume, kPartylineVolume);
        // A partyline works in both directions, so the outbound partner is switched along with it,
        // whatever it held before.
        if (partyline)
            changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_Partyline);
    }
    else
    {
        // Any id outside the two ranges is taken as an analog connector; AnalogBase + 1 is stored
        // as 1.
        changed |= StoreIfChanged(inbound->m_ChannelType, (int) CF_Analog);
        changed |= StoreIfChanged(inbound->m_AnalogInputId, item->id - AnalogBase);
        changed |= StoreIfChanged(inbound->m_Volume, 0);
    }
    // Releases the partner when the link is given up. On a linked pair, choosing the first analog
    // output stores analog, id 0 and volume 0 inbound and sets the outbound type to 0.
    if (paired && inbound->m_ChannelType != CF_Partyline)
        changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_None);
    // The choice that takes the last partyline link also takes the control lines.
    if (hadLink)
        changed |= m_Patch->ClearControlLinesWithoutLink();
    if (changed)
        _MarkModified();
    // Shows the new details and marks or unmarks the partner, even when nothing was changed.
    _SelectVantorToKLine(number, true, false);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::_SelectKToVantorChannel(int number,
                                                                                        KDropdownListItem::Ptr item)
{
    if (m_Patch == nullptr || number < 0 || number >= m_Patch->m_InChannels.size()
        || number >= m_Patch->m_OutChannels.size())
        return;
    auto* inbound = m_Patch->m_InChannels.getObjectPointer(number);
    auto* outbound = m_Patch->m_OutChannels.getObjectPointer(number);
    // As for the inbound side, the old link state must be read before the first store.
    const bool paired = inbound->m_ChannelType == CF_Partyline || outbound->m_ChannelType == CF_Partyline;
    bool changed = false;
    const bool hadLink = m_Patch->HasPartylineLink();
    const auto* target = item != nullptr ? item->configItem.get() : nullptr;

    if (item == nullptr)
        changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_None);
    else if (item->id >= AnalogBase)
    {
        changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_Analog);
        changed |= StoreIfChanged(outbound->m_AnalogInputId, item->id - AnalogBase);
        changed |= StoreIfChanged(outbound->m_Volume, 0);
    }
    else if (target != nullptr && target->GetItemType() == DT_Channel)
    {
        changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_Partyline);
        // The inbound partner is linked too and receives the partyline's name, since that is where
        // _ShowOutboundChoice reads it. Its volume is left as it was.
        changed |= StoreIfChanged(inbound->m_ChannelType, (int) CF_Partyline);
        changed |= StoreIfChanged(inbound->m_ChannelName, target->GetInternalName());
        changed |= StoreIfChanged(outbound->m_Volume, 0);
    }
    else if (target != nullptr && target->GetItemType() == DT_PublicAddress)
    {
        changed |= StoreIfChanged(outbound->m_ChannelType, (int) CF_PublicAddress);
        outbound->SetPublicAddress(target->GetInternalName()); // marks the document itself
        changed |= StoreIfChanged(outbound->m_Volume, 0);
    }
    // Mirrors the inbound side: a linked pair whose outbound line turns analog, public address or
    // empty also empties the inbound line.
    if (paired && outbound->m_ChannelType != CF_Partyline)
        changed |= StoreIfChanged(inbound->m_ChannelType, (int) CF_None);
    // The choice that takes the last partyline link also takes the control lines.
    if (hadLink)
        changed |= m_Patch->ClearControlLinesWithoutLink();
    if (changed)
        _MarkModified();
    _SelectKToVantorLine(number, true, false);
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::RefreshEnablement(Line& line)
{
    if (m_Patch == nullptr || line.GetCollection() == nullptr)
        return;
    // For inbound lines the patch itself works out which entries are taken; only outbound lines
    // need the walk below.
    if (line.IsIntoSystem())
    {
        m_Patch->DisableUsedDLAudioFromExt(line.GetNumber(), line.GetCollection().get());
        return;
    }
    // Out of the system: an analog input taken by another outbound line, or an item an inbound line uses
    // (the partylines linked on any line pair); public addresses stay free.
    std::function<void(juce::ReferenceCountedArray<KDropdownListItem>&)> walk =
        [this, &walk](juce::ReferenceCountedArray<KDropdownListItem>& items) {
            for (auto* item : items)
            {
                // Headings are opened, not judged: their own enabled state stays as it is, and
                // only the entries beneath them are set.
                if (item->configItem == nullptr && item->children.size() > 0)
                {
                    walk(item->children);
                    continue;
                }
                if (item->configItem == nullptr)
                {
                    bool used = false;
                    for (auto* channel : m_Patch->m_OutChannels)
                        used |=
                            channel->m_ChannelType == CF_Analog && item->id == AnalogBase + channel->m_AnalogInputId;
                    item->enabled = ! used;
                }
                else
                    item->enabled = ! m_Patch->IsUsingDLAudioItem(item, true, false);
            }
        };
    walk(*line.GetCollection());
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::OnLineClicked(Line& line)
{
    if (m_Patch == nullptr)
        return;
    // A click is the one action here that stores the selected number, so from now on detail edits
    // go to this line.
    if (line.IsIntoSystem())
        _SelectVantorToKLine(line.GetNumber(), true, true);
    else
        _SelectKToVantorLine(line.GetNumber(), true, true);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::OnLineChosen(Line& line)
{
    // An empty choice arrives as a null item and clears the line's function.
    if (line.IsIntoSystem())
        _SelectVantorToKChannel(line.GetNumber(), line.GetChosenItem());
    else
        _SelectKToVantorChannel(line.GetNumber(), line.GetChosenItem());
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::OnLineOpening(Line& line)
{
    // Worked out anew at each opening, since choices on other lines may have taken or freed
    // entries since the last one. The dropdown is updated afterwards so that it shows the new
    // state.
    RefreshEnablement(line);
    line.GetDropdown().Update(line.GetCollection());
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::OnChange(EditionCallbackSource* source)
{
    if (m_Patch == nullptr)
        return;
    // A detail cell does not know its line; the kept number picks the record. It gives null when
    // the patch has no such line, and that direction is then skipped.
    auto* inbound = m_Patch->m_InChannels.getObjectPointer(m_SelectedLine);
    auto* outbound = m_Patch->m_OutChannels.getObjectPointer(m_SelectedLine);
    bool changed = false;
    if (inbound != nullptr)
    {
        // The two switches still show the old state when clicked, so its opposite is stored. The
        // release time is rounded to whole steps of 100: 1234 gives 12.34, then 12, and is stored
        // as 1200.
        if (source == &m_InboundVolume)
            changed = StoreIfChanged(inbound->m_Volume, m_InboundVolume.Get());
        else if (source == &m_QuietEnvironment)
            changed = StoreIfChanged(inbound->m_QuietMode, ! m_QuietEnvironment.GetButton().getToggleState());
        else if (source == &m_BandpassFilter)
            changed = StoreIfChanged(inbound->m_BandpassFilter, ! m_BandpassFilter.GetButton().getToggleState());
        else if (source == &m_VOXThreshold)
            changed = StoreIfChanged(inbound->m_VOXThreshold, m_VOXThreshold.Get());
        else if (source == &m_VOXRelease)
            changed = StoreIfChanged(inbound->m_VOXReleaseTime, juce::roundToInt(m_VOXRelease.Get() / 100.0) * 100);
    }
    if (outbound != nullptr)
    {
        if (source == &m_OutboundVolume)
            changed = StoreIfChanged(outbound->m_Volume, m_OutboundVolume.Get());
        else if (source == &m_BuzzerFader)
            changed = StoreIfChanged(outbound->m_BuzzerFader, m_BuzzerFader.Get());
    }
    if (changed)
        _MarkModified();

    // Reloads only the edited direction, so its cells show what was stored, such as a switch's new
    // state or a rounded time. The other list keeps its marks.
    const bool outboundCell = source == &m_OutboundVolume || source == &m_BuzzerFader;
    if (outboundCell)
        _SelectKToVantorLine(m_SelectedLine, false, false);
    else
        _SelectVantorToKLine(m_SelectedLine, false, false);
}

//==============================================================================
int PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::GetExpectedHeight(int width)
{
    // The two extra rows are the title bars above the lists.
    return m_InboundGrid.GetExpectedHeight(width) + m_OutboundGrid.GetExpectedHeight(width) + 2 * Line::RowHeight;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::resized()
{
    Line::LayOutLists(getWidth(), m_InboundTitle, m_InboundGrid, m_OutboundTitle, m_OutboundGrid);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch::paintOverChildren(juce::Graphics& g)
{
    Line::PaintListArrows(g, *this, m_InboundGrid, m_OutboundGrid);
}
