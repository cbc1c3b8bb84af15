/*
 * Offers bulk actions for the ticked devices of one system card, through an ALL button and
 * drop-down lists for functions, roles and I/O settings. The bar keeps no selection of its own: it
 * reads devices, ticks, document and current flag from the card, and OnChange and buttonClicked
 * hand each choice back to the card, which does the work. _UpdateButtons brings the controls in
 * line with that state, so it has to run after a change to it; scenario start and end messages
 * trigger it too.
 */
#include "tool/pages/online/PGO2_System.h"

#include "network/NetworkModelMessageTypes.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/pages/online/PGO2_GeneralPurposeStrings.h"
#include "widgets/look/ColourPalette.h"

namespace
{
struct FunctionText
{
    int id;
    const char* text;
};
// The order here is the order in the list. An entry added here also needs a case in OnChange,
// otherwise choosing it ends in the default branch and does nothing.
const FunctionText kFunctionTexts[] = {
    { PGO2_System::BulkEditBar::F_Remove, "REMOVE" },
    { PGO2_System::BulkEditBar::F_UpdateFirmware, "UPDATE FIRMWARE" },
    { PGO2_System::BulkEditBar::F_Restart, "RESTART" },
    { PGO2_System::BulkEditBar::F_ResetLocalChanges, "RESET LOCAL CHANGES" },
};

// Picked by the parity of the title bar's colour index, so the strip follows the title bar: index
// 2 gives the first colour, index 3 the second.
const int kBarColourIds[] = { CPID_StackableList_TitleBar_Sys_Bkg, CPID_StackableList_TitleBar_Sys_AltBkg };
} // namespace

const char* const PGO2_System::BulkEditBar::AllText = "ALL";
const char* const PGO2_System::BulkEditBar::SelectFunctionText = "Select Function";
const char* const PGO2_System::BulkEditBar::SelectRoleText = "Select Role";
const char* const PGO2_System::BulkEditBar::SelectIOSettingText = "Select I/O Setting";
const char* const PGO2_System::BulkEditBar::ScenarioRunningText =
    "Devices are being updated or restarted: the functions are available again when that has ended.";

// The function items are built once here; the role and I/O setting lists get their entries in
// _UpdateButtons, because these depend on the ticked device type.
PGO2_System::BulkEditBar::BulkEditBar(PGO2_System& card)
    : ShadowedComponent(true, "PGO2_System::BulkEditBar"),
      MessageHandler({ NetworkModelMessageTypes::OnScenarioStart, NetworkModelMessageTypes::OnScenarioEnd }),
      m_AllButton(juce::translate(AllText), CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_DownButtonFg,
                  CPID_Header_DownButtonBkg, AllHelpId, true),
      m_FunctionList(this, nullptr, false, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_RoleList(this, nullptr, false, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_IOSettingList(this, nullptr, false, false, {}, CPID_WidgetOptionContent_Fg, 0),
      m_FunctionItems(new KDropdownListItemCollection()), m_Card(card)
{
    for (const auto& function : kFunctionTexts)
    {
        auto* item = new KDropdownListItem(function.id, nullptr);
        item->displayText = juce::translate(function.text);
        m_FunctionItems->add(item);
    }
    m_AllButton.addListener(this);
    addAndMakeVisible(m_AllButton);
    m_FunctionList.Update(m_FunctionItems);
    m_FunctionList.SetTextWhenNoneSelected(juce::translate(SelectFunctionText));
    m_RoleList.SetTextWhenNoneSelected(juce::translate(SelectRoleText));
    m_IOSettingList.SetTextWhenNoneSelected(juce::translate(SelectIOSettingText));
    for (auto* list : { &m_FunctionList, &m_RoleList, &m_IOSettingList })
        addAndMakeVisible(*list);
    setSize(100, Height);
}

PGO2_System::BulkEditBar::~BulkEditBar()
{
    m_AllButton.removeListener(this);
}

bool PGO2_System::BulkEditBar::IsScenarioRunning()
{
    // Without a runner object there is no scenario to wait for, so null counts as not running.
    auto* runner = NetworkModelDeviceScenarios::m_pInstance;
    return runner != nullptr && runner->IsScenarioRunning();
}

void PGO2_System::BulkEditBar::paint(juce::Graphics& g)
{
    g.fillAll(findColour(kBarColourIds[m_Card.GetList().m_TitleBar.m_BackgroundColourIndex % 2]));
}

void PGO2_System::BulkEditBar::resized()
{
    const int y = (getHeight() - ControlHeight) / 2;
    // The width is fitted first because both the centring in the zone and the place of the
    // function list depend on it.
    m_AllButton.AdjustWidthForHeight(ControlHeight, 0);
    m_AllButton.setTopLeftPosition((AllZoneWidth - m_AllButton.getWidth()) / 2, y);
    m_FunctionList.setBounds(m_AllButton.getRight() + FunctionGap, y, ListWidth, ControlHeight);
    m_RoleList.setBounds(getWidth() / 2, y, ListWidth, ControlHeight);
    m_IOSettingList.setBounds(m_RoleList.getRight() + IOSettingGap, y, ListWidth, ControlHeight);
}

void PGO2_System::BulkEditBar::buttonClicked(KButtonBase* button)
{
    if (button == &m_AllButton)
        m_Card.toggleAllSelection();
}

void PGO2_System::BulkEditBar::OnMessage(MessageBaseClass*)
{
    // The functions wait while a device scenario runs.
    _UpdateButtons();
}

void PGO2_System::BulkEditBar::_UpdateButtons()
{
    const auto& devices = m_Card.GetDevices();
    const auto& selection = m_Card.GetSelection();
    const bool current = m_Card.IsCurrent();
    const bool ticked = ! selection.isEmpty();

    // The functions are hidden, not just greyed out, on a card whose system is not the current
    // one.
    m_FunctionList.setVisible(current);
    m_AllButton.setToggleState(selection.size() == devices.size());
    m_AllButton.repaint();

    // REMOVE and RESTART would do nothing while a scenario runs: the list says so instead of dropping the ticks.
    const bool running = IsScenarioRunning();
    m_FunctionList.Update(m_FunctionItems);
    m_FunctionList.setEnabled(ticked && ! running);
    m_FunctionList.combo.innerComboBox.setTooltip(running ? juce::translate(ScenarioRunningText) : juce::String());

    // Roles and I/O settings depend on the device type, so the lists are filled only when the
    // ticked devices share one non-zero type, the card is current and a document is open. Two
    // devices of type 5 leave one entry here and fill the lists; types 5 and 8 leave two entries
    // and empty them.
    juce::Array<int> types;
    for (auto* device : selection)
        types.addIfNotAlreadyThere(device->m_DeviceType);
    const auto& document = m_Card.GetDocument();
    if (types.size() == 1 && types.getFirst() != 0 && current && document != nullptr)
    {
        m_RoleList.Update(document->GetDLRoles(types.getFirst()));
        m_IOSettingList.Update(document->GetDLIOSettingsFront(types.getFirst()));
        m_RoleList.setEnabled(ticked);
        m_IOSettingList.setEnabled(ticked);
    }
    else
    {
        m_RoleList.Update(nullptr);
        m_IOSettingList.Update(nullptr);
        m_RoleList.setEnabled(false);
        m_IOSettingList.setEnabled(false);
    }
}

void PGO2_System::BulkEditBar::OnChange(EditionCallbackSource* source)
{
    if (source == &m_RoleList || source == &m_IOSettingList)
    {
        // The cast is valid because the source was just compared with these two lists. An empty
        // name sends nothing to the devices.
        const auto name = ChosenInternalName(*static_cast<KDropdownList*>(source));
        if (name.isNotEmpty())
            m_Card.sendToSelection(source == &m_RoleList ? GPSID_RLN_CurrentRole : GPSID_RLN_CurrentIOSetting, name);
        return;
    }
    if (source != &m_FunctionList)
        return;

    const auto& item = m_FunctionList.combo.selectedItem;
    const int id = item != nullptr ? item->id : 0;
    // The firmware update may show boxes: the bar is looked at again only when it still exists.
    const juce::Component::SafePointer<BulkEditBar> self(this);
    switch (id)
    {
        case F_Remove: m_Card.removeSelection(); break;
        case F_UpdateFirmware: m_Card.updateFirmware(nullptr); break;
        case F_Restart: m_Card.restart(nullptr, false); break;
        case F_ResetLocalChanges: m_Card.resetLocalChangesOfSelection(); break;
        default: break;
    }
    // Takes the chosen function off the list again, since it is a command and not a lasting
    // setting.
    if (self != nullptr)
        m_FunctionList.SetID(-1);
}
