/*
 * Fills a section selector from a fixed table of entries and decides which of them apply to the
 * current document. The constructor turns each table row into an item with icon and caption, and
 * only the Wireless App item also gets a plus button and a count. When a document change arrives
 * on the bus, OnMessage asks for the visibility again; that decision ends in the static
 * IsEntryShown, which depends only on its arguments.
 */
#include "tool/pages/system/PageSystemConfig_EntrySelector.h"

#include "document/SystemFileMessages.h"
#include "tool/pages/WorkingModeNow.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/pages/system/PageSystemConfig_EntrySelectorItem.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

namespace
{
struct Entry
{
    int entry;
    const char* caption;
    int iconId;
    int helpId;
};

// In the order of the selector.
constexpr Entry kEntries[] = {
    { SCPE_GlobalSettings, "Global Settings", IMG_GlobalSettings, 4005 },
    { SCPE_TalkToMany, "Talk To Many", IMG_TTMGroupOutline, 4000 },
    { SCPE_Control, "Control", IMG_ControlOutputOutline, 4001 },
    { SCPE_ProgramInput, "Program Input", IMG_NetworkInputOutline, 4002 },
    { SCPE_NetworkAudioOutput, "Network Audio Output", IMG_NetworkOutputOutline, 4003 },
    { SCPE_WirelessApp, "Wireless App", IMG_WirelessClientOutline, 4004 },
};
} // namespace

PageSystemConfig_EntrySelector::PageSystemConfig_EntrySelector(SectionSelector::Listener* listener)
    : SectionSelector(listener), MessageHandler({ SystemFileMessage_OnChange::TypeId })
{
    SetTitle(juce::translate("SYSTEM CONFIGURATION"));
    for (const auto& e : kEntries)
    {
        auto* item = new PageSystemConfig_EntrySelectorItem(e.entry, e.helpId);
        // The item is passed as the target of its own plus button, so a click ends in its
        // buttonClicked.
        if (e.entry == SCPE_WirelessApp)
            item->SetupPlusButton(0, item);
        item->SetupSVGIcon(e.iconId);
        item->SetupCaption(juce::translate(e.caption));
        if (e.entry == SCPE_WirelessApp)
            item->SetupCount();
        AddItem(item);
    }
}

PageSystemConfig_EntrySelector::~PageSystemConfig_EntrySelector() = default;

// Searches the items by entry id, not by table position. With the items in table order,
// SCPE_Control gives 2.
int PageSystemConfig_EntrySelector::FindEntryIndex(int entry) const
{
    for (int i = 0; i < GetItems().size(); ++i)
        if (GetItems()[i]->GetEntryID() == entry)
            return i;
    return -1;
}

bool PageSystemConfig_EntrySelector::IsEntryShown(const SystemFile& system, int entry, int workingMode)
{
    // Both WM_Development and WM_AppCoding count as development here; in other modes Program Input
    // and Network Audio Output stay hidden even when the document has data for them.
    const bool development = workingMode == WM_Development || workingMode == WM_AppCoding;
    switch (entry)
    {
        case SCPE_GlobalSettings: return true;
        case SCPE_TalkToMany: return system.m_TTMGroups.GetCount() > 0;
        case SCPE_Control:
            // Needs the option and at least one output: with UseGPOutputs on and no outputs the
            // entry is hidden.
            return system.GetSpeakerStationOption(SystemFile::UseGPOutputs) && system.m_ControlOutputs.GetCount() > 0;
        case SCPE_ProgramInput:
            return development && system.GetSpeakerStationOption(SystemFile::UseAnalogInputs)
                   && system.m_ProgramSources.GetCount() > 0;
        case SCPE_NetworkAudioOutput: return development && system.m_PublicAddresses.GetCount() > 0;
        case SCPE_WirelessApp: return system.GetSpeakerStationOption(SystemFile::UseWirelessApp);
        default: return false;
    }
}

bool PageSystemConfig_EntrySelector::_DetermineItemVisibility(SectionSelector_Item* item)
{
    // Without a document everything is shown; the null test must come first because the right side
    // dereferences the document.
    return GetSystemFile() == nullptr || IsEntryShown(*GetSystemFile(), item->GetEntryID(), WorkingModeNow());
}

void PageSystemConfig_EntrySelector::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == SystemFileMessage_OnChange::TypeId)
        UpdateVisibility();
}
