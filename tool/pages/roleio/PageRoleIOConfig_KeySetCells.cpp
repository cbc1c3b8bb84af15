/*
 * Presents one key of a key set as a group of cells and turns cell edits back into key values. To
 * display a key, ShowKey fills the cells and sets their visibility, and PlaceCells must come after
 * it because it lays out by the type and visibility that ShowKey left behind. ApplyEdit works the
 * other way: it writes to the key and its document and leaves the cells alone, so the stored
 * result appears with the next ShowKey.
 */
#include "tool/pages/roleio/PageRoleIOConfig_KeySetCells.h"

#include "tool/pages/roleio/RoleLockModes.h"
#include "tool/pages/roleio/StoreIfChanged.h"
namespace
{
bool IsGroupOrAddress(int type) noexcept
{
    return type == DT_TTMGroup || type == DT_PublicAddress;
}

} // namespace

PageRoleIOConfig_KeySetCells::PageRoleIOConfig_KeySetCells(EditionCallback* callback, bool wireless)
    : destination(callback, true, true, juce::translate("Button"), 5051),
      operationMode(callback, juce::translate(wireless ? "Operation Mode" : "Button Operation Mode"), 5054),
      quiet(callback, juce::translate("Quiet Environment Mode"), 5056),
      isolate(callback, juce::translate("Audio Mode Isolate"), 5052),
      ifb(callback, juce::translate("Audio Mode IFB"), 5053), call(callback, juce::translate("Call Button"), 5055),
      altText(callback, juce::translate("Alternative Text"), DT_OneLine), m_Wireless(wireless)
{
    quiet.GetButton().SetAltOnColours(true);
    grid.ClearLayout(2);
}

// The grid is declared before the cells and so destroyed after them; it has to let go of them
// here, while they still exist.
PageRoleIOConfig_KeySetCells::~PageRoleIOConfig_KeySetCells()
{
    // The grid only detaches the cells; they go with the members.
    grid.ClearLayout(2);
}

PageRoleIOConfig_KeySetCells::Restrictions
PageRoleIOConfig_KeySetCells::GetRestrictions(int lockMode, int key, bool alternateView, bool handsfreeAnyMainKey)
{
    Restrictions restrictions;
    // The lock does not reach the alternate view. In the main view key 0 under LM_TalkThrough
    // gives talkThrough and key 1 gives nothing, while key 1 under LM_HandsfreeTalk gives
    // handsfree if handsfreeAnyMainKey is set.
    if (alternateView)
        return restrictions;
    restrictions.talkThrough = lockMode == LM_TalkThrough && key == 0;
    restrictions.handsfree = lockMode == LM_HandsfreeTalk && (key == 0 || handsfreeAnyMainKey);
    return restrictions;
}

KChannelConfig::Ptr PageRoleIOConfig_KeySetCells::GetKey(const KKeySet* keySet, int index)
{
    if (keySet == nullptr || index < 0 || index >= keySet->GetCount())
        return nullptr;
    return keySet->GetKey(index);
}

void PageRoleIOConfig_KeySetCells::UpdateDestinations(SystemFile& system, const KRole& role, bool channels,
                                                      bool groupsAndOutputs, bool specials, bool withoutMicKill,
                                                      bool roles)
{
    // groupsAndOutputs feeds three parameters in a row, so those destinations are offered or left
    // out together.
    auto items = system.GetDLDestinationChannels(role.GetDeviceType(), channels, groupsAndOutputs, groupsAndOutputs,
                                                 groupsAndOutputs, specials, withoutMicKill, roles);
    // Used destinations are disabled before the list goes to the cell; a null list skips this step
    // but still reaches Update.
    if (items != nullptr)
        role.DisableUsedDLDestinationChannels<KDropdownListItem>(items.get());
    destination.Update(items);
}

void PageRoleIOConfig_KeySetCells::SetDestinationCaption(bool talkButton)
{
    auto& caption = destination.dropdownList.captionLabel;
    const juce::String text = talkButton ? "Talk Button" : "Button";
    if (caption.text != text)
    {
        caption.text = text;
        caption._SetArrangement(caption.getWidth());
        caption.repaint();
    }
}

juce::Array<int> PageRoleIOConfig_KeySetCells::GetOperationOptions(int type, bool quietMode, Restrictions restrictions,
                                                                   bool wireless)
{
    // The checks run from the tightest hold to the loosest: handsfree leaves one choice,
    // talk-through comes next, and quiet mode counts when neither applies. A partyline key with
    // both talk-through and quiet mode thus gets PUSH and OFF, not AUTO and LATCH. The wireless
    // variant skips all three checks and gets the full set.
    if (type == DT_Channel)
    {
        if (! wireless && restrictions.handsfree)
            return { OV_Handsfree };
        if (! wireless && restrictions.talkThrough)
            return { KChannelConfig::TalkPush, OV_Off };
        if (! wireless && quietMode)
            return { KChannelConfig::TalkAuto, KChannelConfig::TalkLatch };
        return { KChannelConfig::TalkAuto, KChannelConfig::TalkLatch, KChannelConfig::TalkPush, OV_Off };
    }
    // These types have no OFF choice, and quiet mode does not narrow their options.
    if (IsGroupOrAddress(type))
    {
        if (! wireless && restrictions.handsfree)
            return { OV_Handsfree };
        if (! wireless && restrictions.talkThrough)
            return { KChannelConfig::TalkPush };
        return { KChannelConfig::TalkAuto, KChannelConfig::TalkLatch, KChannelConfig::TalkPush };
    }
    return {};
}

juce::String PageRoleIOConfig_KeySetCells::GetOptionText(int value)
{
    switch (value)
    {
        case OV_Handsfree: return "HANDSFREE";
        case KChannelConfig::TalkPush: return "PUSH";
        case KChannelConfig::TalkLatch: return "LATCH";
        case KChannelConfig::TalkAuto: return "AUTO";
        case OV_Off: return "OFF";
        default: return {};
    }
}

void PageRoleIOConfig_KeySetCells::ShowKey(const KChannelConfig& key, Restrictions restrictions)
{
    const int type = key.m_DestinationType;
    m_DestinationType = type;
    destination.SetIdentity(ItemIdentity(type, key.m_DestinationName));

    const bool partyline = type == DT_Channel;
    const bool groupOrAddress = IsGroupOrAddress(type);
    if (partyline || groupOrAddress)
    {
        auto& options = operationMode.GetRadioButtons();
        // The options depend on type, quiet mode and restrictions, so they are rebuilt each time,
        // and before SetSelectedOption below, which needs the new set.
        options.ClearOptions();
        for (const int value : GetOperationOptions(type, key.m_QuietMode, restrictions, m_Wireless))
            options.AddOption(value, juce::translate(GetOptionText(value)));
    }

    operationMode.setVisible(partyline || groupOrAddress);
    isolate.setVisible(partyline || groupOrAddress);
    quiet.setVisible(partyline && ! m_Wireless);
    ifb.setVisible(partyline);
    call.setVisible(partyline);
    altText.setVisible(type == DT_FastRoleSwitch && ! m_Wireless);

    const bool talk = key.m_TalkEnabled;
    // A key with talk disabled selects OFF whatever mode it stores: m_TalkMode at TalkLatch with
    // m_TalkEnabled false selects 5, not LATCH.
    operationMode.GetRadioButtons().SetSelectedOption(talk ? key.m_TalkMode : (int) OV_Off);
    // Isolate reads as off and is locked while talk is disabled, but the stored m_Isolate is
    // untouched and shows again once talk is enabled.
    isolate.GetButton().setToggleState(talk && key.m_Isolate);
    isolate.setEnabled(talk);
    quiet.GetButton().setToggleState(key.m_QuietMode);
    ifb.GetButton().setToggleState(key.m_IFB);
    call.GetButton().setToggleState(key.m_CallButton);
    if (! m_Wireless)
    {
        quiet.setEnabled(! restrictions.talkThrough);
        call.setEnabled(! restrictions.Any());
        // The editor is reset just when the stored text differs, so a refresh with the same text
        // does not disturb it. The visibility set above must already be current here.
        if (altText.isVisible() && altText.textEditor.value != key.m_AltText)
        {
            altText.textEditor.value = key.m_AltText;
            altText.textEditor.Reset();
        }
    }
    else
    {
        call.setEnabled(true);
    }
}

void PageRoleIOConfig_KeySetCells::PlaceCells()
{
    grid.ClearLayout(2);
    if (m_Wireless)
    {
        grid.AddCellToColumn(1, &destination, 1);
        const std::initializer_list<KGridCell*> partyline { &isolate, &ifb, &operationMode, &call };
        const std::initializer_list<KGridCell*> groupOrAddress { &isolate, &operationMode };
        if (m_DestinationType == DT_Channel)
            for (auto* cell : partyline)
                grid.AddCellToColumn(1, cell, 1);
        else if (IsGroupOrAddress(m_DestinationType))
            for (auto* cell : groupOrAddress)
                grid.AddCellToColumn(1, cell, 1);
        return;
    }
    grid.AddCellToColumn(0, &destination, 1);
    // Visibility decides the layout: a partyline key gets operation mode and quiet under the
    // destination and isolate, IFB and call at the right, while a DT_FastRoleSwitch key has the
    // destination left and the alternative text right.
    for (auto* cell : std::initializer_list<KGridCell*> { &operationMode, &quiet })
        if (cell->isVisible())
            grid.AddCellToColumn(0, cell, 1);
    for (auto* cell : std::initializer_list<KGridCell*> { &isolate, &ifb, &call, &altText })
        if (cell->isVisible())
            grid.AddCellToColumn(1, cell, 1);
}

bool PageRoleIOConfig_KeySetCells::ApplyEdit(EditionCallbackSource* source, KChannelConfig& key)
{
    bool changed = false;
    if (source == &destination)
    {
        // The key marks the document itself when its destination really changes.
        const auto& chosen = destination.dropdownList.combo.selectedItem;
        // An empty choice, or one without a config item, clears the destination: type -1 has no
        // operation options, so ShowKey then hides the other cells.
        if (chosen != nullptr && chosen->configItem != nullptr)
            key.SetChannelIdentity(chosen->configItem->GetItemType(), chosen->configItem->GetInternalName());
        else
            key.SetChannelIdentity(-1, {});
        return true;
    }
    if (source == &operationMode || source == &operationMode.GetRadioButtons())
    {
        const int value = operationMode.GetRadioButtons().GetSelectedOption();
        // OFF clears the enabled flag and leaves m_TalkMode as it was.
        if (value == OV_Off)
            changed = StoreIfChanged(key.m_TalkEnabled, false);
        else
        {
            changed = StoreIfChanged(key.m_TalkEnabled, true);
            if (key.m_TalkMode != value)
            {
                const int before = key.m_TalkMode;
                key.m_TalkMode = value;
                key._CheckTalkModeValue();
                // Compared after _CheckTalkModeValue, so a mode that the check puts back to the
                // old value does not count as a change.
                changed = key.m_TalkMode != before || changed;
            }
        }
    }
    else if (source == &quiet)
    {
        // The new value is the opposite of what the button shows now, because the button still
        // displays the stored state. The isolate, IFB and call branches below work the same way.
        const bool quietMode = ! quiet.GetButton().getToggleState();
        changed = StoreIfChanged(key.m_QuietMode, quietMode);
        if (quietMode)
        {
            // Turning quiet mode on also forces an enabled AUTO: a key that was off with LATCH
            // stored ends up on with AUTO. StoreIfChanged stands left of the || so that it runs
            // even when changed is already true.
            changed = StoreIfChanged(key.m_TalkMode, (int) KChannelConfig::TalkAuto) || changed;
            changed = StoreIfChanged(key.m_TalkEnabled, true) || changed;
        }
    }
    else if (source == &isolate)
        changed = StoreIfChanged(key.m_Isolate, ! isolate.GetButton().getToggleState());
    else if (source == &ifb)
        changed = StoreIfChanged(key.m_IFB, ! ifb.GetButton().getToggleState());
    else if (source == &call)
        changed = StoreIfChanged(key.m_CallButton, ! call.GetButton().getToggleState());
    else if (source == &altText || source == &altText.textEditor)
    {
        key.SetAltText(altText.Get());
        return true;
    }
    else
        return false;

    // A key without a document is still edited, but there is nothing to mark.
    if (changed && key.m_pDocument != nullptr)
        key.m_pDocument->SetModifiedFlag(true);
    return true;
}
