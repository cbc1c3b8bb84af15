/*
 * Shows one physical network as a list of system cards, one row per system name. _RebuildContent
 * gathers the names from the network model and then has the list box refresh its rows, which comes
 * back to this class through GetNumRows and RefreshComponentForRow. Flags set from outside, such
 * as bulk edit, reach the cards at the next refresh. The title bar reports its clicks and mouse
 * moves here, which show, hide and serve the preferences button.
 */
#include "tool/pages/online/PGO2_PhysicalNetwork.h"

#include "foundation/MessageQueue.h"
#include "network/NetworkModel.h"
#include "tool/pages/MainMenuMessage_ShowPreferences.h"
#include "tool/pages/online/PGO2_System.h"
#include "widgets/look/ColourPalette.h"

const char* const PGO2_PhysicalNetwork::PreferencesText = "PREFERENCES";

PGO2_PhysicalNetwork::PGO2_PhysicalNetwork(juce::int64 signature, SystemFile::Ptr document, bool firstSection,
                                           bool bulkEdit, const juce::String& title)
    : StackableList("PGO2_PhysicalNetwork"), m_Signature(signature), m_SystemFile(std::move(document)),
      m_FirstSection(firstSection), m_BulkEdit(bulkEdit)
{
    m_TitleBar.m_PreferredHeight = TitleBarHeight;
    m_TitleBar.m_BackgroundColourIds[0] = CPID_StackableList_TitleBar_NW_Bkg;
    m_TitleBar.m_BackgroundColourIds[1] = CPID_StackableList_TitleBar_NW_AltBkg;
    m_TitleBar.m_BackgroundColourIndex = 0;
    m_TitleBar.m_TextColourIds[0] = CPID_StackableList_TitleBar_Fg;
    m_TitleBar.m_TextColourIds[1] = CPID_StackableList_TitleBar_AltFg;
    m_TitleBar.m_FixedButtonWidth = ButtonWidth;
    m_TitleBar.m_Title = title;
    m_TitleBar.AddTextButton(PreferencesButtonId, juce::translate(PreferencesText), PreferencesHelpId);
    m_TitleBar.SetButtonVisible(PreferencesButtonId, false);
    m_TitleBar.addListener(this);
    m_ListBox.m_RowSpacing = RowMargin;
    m_ListBox.m_Model = this;
}

PGO2_PhysicalNetwork::~PGO2_PhysicalNetwork()
{
    m_TitleBar.removeListener(this);
    // The list box belongs to the base class and outlives this destructor, so it must not keep a
    // pointer to the model part.
    m_ListBox.m_Model = nullptr;
}

int PGO2_PhysicalNetwork::GetNumRows()
{
    return m_SystemNames.size();
}

VariableHeightItemBase* PGO2_PhysicalNetwork::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    auto* card = dynamic_cast<PGO2_System*>(existing);
    if (card == nullptr)
    {
        // A row component of another type cannot be reused and is deleted here; deleting null does
        // nothing.
        delete existing;
        card = new PGO2_System();
    }
    const auto name = juce::isPositiveAndBelow(row, m_SystemNames.size()) ? m_SystemNames[row] : juce::String();
    // A device system can bear the document's name in several networks, but its card counts as
    // current in the first section alone.
    const bool current = m_FirstSection && m_SystemFile != nullptr && name == m_SystemFile->m_SystemName;
    auto* model = NetworkModel::m_pInstance;
    const juce::int64 active = model != nullptr ? model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature() : 0;
    card->Update(m_Signature, name, current, m_FirstSection && m_BulkEdit, m_Signature == active, m_SystemFile,
                 m_TitleBar.m_TextColourIndex, row);
    return card;
}

juce::StringArray PGO2_PhysicalNetwork::MakeSystemNames(juce::int64 signature, bool firstSection,
                                                        const SystemFile* document)
{
    juce::StringArray names;
    if (auto* model = NetworkModel::m_pInstance)
        for (const auto& id : model->GetPhysicalNetworks().GetDeviceInstancesForPhysicalNetworkSignature(signature))
            if (auto device = model->GetDevices().FindDevice(id))
                names.addIfNotAlreadyThere(device->GetSystemName(), false);
    // Natural order compares numbers by value: "Rig 2" comes before "Rig 10". The earlier
    // duplicate test is case-sensitive, so "Hall" and "hall" get a card each.
    names.sortNatural();
    if (firstSection && document != nullptr)
    {
        // Removing and inserting moves the document's name to the top, and gives it a card even
        // when no device announces it.
        names.removeString(document->m_SystemName, false);
        names.insert(0, document->m_SystemName);
    }
    return names;
}

void PGO2_PhysicalNetwork::_RebuildContent()
{
    // The names come first, since GetNumRows reads them during the update.
    m_SystemNames = MakeSystemNames(m_Signature, m_FirstSection, m_SystemFile.get());
    UpdateContent();
}

void PGO2_PhysicalNetwork::OnTitleBar_ButtonClick(int)
{
    MessageQueue::QueueMessage(new MainMenuMessage_ShowPreferences());
}

void PGO2_PhysicalNetwork::OnTitleBar_MouseEnter()
{
    m_TitleBar.SetButtonVisible(PreferencesButtonId, true);
}

void PGO2_PhysicalNetwork::OnTitleBar_MouseExit()
{
    // Leaving the bar hides the button unless the section was told to keep it.
    m_TitleBar.SetButtonVisible(PreferencesButtonId, m_PreferencesAlwaysShown);
}

void PGO2_PhysicalNetwork::SetPreferencesAlwaysShown()
{
    m_PreferencesAlwaysShown = true;
    m_TitleBar.SetButtonVisible(PreferencesButtonId, true);
}
