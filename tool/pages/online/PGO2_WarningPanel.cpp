/*
 * Turns differences between the open document and the online devices into message rows. Triggers
 * such as a parameter change, a scenario end or the demonstration switch only restart DelayedTrig;
 * when its time is up it calls _Analyze, which lets the five rule sets collect their findings and
 * then append rows, and the list fetches these through GetNumRows and RefreshComponentForRow.
 * SetSystem has to supply the document first, as an analysis without one leaves the list empty.
 * m_ScenarioRunning, kept by OnMessage, holds the analysis back.
 */
#include "tool/pages/online/PGO2_WarningPanel.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/pages/online/PGO2_Device.h"
#include "widgets/buttons/KBaseButtonWithLabel.h"

const char* const PGO2_WarningPanel::Title = "SYSTEM MESSAGES";
const char* const PGO2_WarningPanel::ListName = "PGO2_WarningPanel";
const char* const PGO2_WarningPanel::FakeLabel = "Fake messages";
const char* const PGO2_WarningPanel::DeveloperInterfaces = "Interfaces used : ";
const char* const PGO2_WarningPanel::DeveloperPartylines = "\nPartylines shared : ";

namespace
{
constexpr int kFakeLabelColour = 91; // CPID_Orange
} // namespace

PGO2_WarningPanel::PGO2_WarningPanel()
    : Widget(juce::translate(Title), HelpId),
      MessageHandler({ NetworkModelMessageTypes::OnDeviceParameterChange, NetworkModelMessageTypes::OnScenarioStart,
                       NetworkModelMessageTypes::OnScenarioEnd, MainMenuMessage_AdvancedModeChanged::TypeId,
                       MainMenuMessage_WorkingModeChanged::TypeId }),
      m_List(ListName)
{
    setName("PGO2_WarningPanel");
    m_List.m_Model = this;
    addAndMakeVisible(m_List);

    auto& bar = GetTitleBar();
    bar.AddOnOffButton(FakeButtonId, juce::translate(FakeLabel), juce::translate("ON"), juce::translate("OFF"), 0);
    // Relies on AddOnOffButton having put its button last, so this must directly follow that call
    // to colour the right caption.
    if (auto* button = dynamic_cast<KBaseButtonWithLabel*>(bar.m_Buttons.getLast()))
        button->GetCaption().colourID = kFakeLabelColour;
    bar.addListener(this);
    _UpdateFakeSwitch();
}

// The timer and the list both point back to this panel, so the timer is stopped and the model
// pointer cleared before the rows go.
PGO2_WarningPanel::~PGO2_WarningPanel()
{
    m_DelayedTrig.stopTimer();
    GetTitleBar().removeListener(this);
    m_List.m_Model = nullptr;
    m_Rows.clear();
}

void PGO2_WarningPanel::OnResized(juce::Rectangle<int> area)
{
    m_List.setBounds(area);
}

// Only stores the values: the rows shown stay those of the last analysis until the next one runs.
void PGO2_WarningPanel::SetSystem(SystemFile::Ptr document, juce::int64 signature)
{
    m_SystemFile = std::move(document);
    m_Signature = signature;
}

bool PGO2_WarningPanel::IsFakeSwitchOffered()
{
    return PGO2_Device::IsAdvancedModeOn();
}

void PGO2_WarningPanel::_UpdateFakeSwitch()
{
    const bool offered = IsFakeSwitchOffered();
    GetTitleBar().SetButtonVisible(FakeButtonId, offered);
    // Demonstration rows must not outlive the switch that removes them.
    if (! offered && m_Fake)
    {
        m_Fake = false;
        GetTitleBar().SetButtonToggleState(FakeButtonId, false);
        m_DelayedTrig.Restart();
    }
    GetTitleBar().resized();
}

void PGO2_WarningPanel::OnMessage(MessageBaseClass* message)
{
    if (message == nullptr)
        return;
    switch (message->GetTypeId())
    {
        // Each change starts the delay afresh, so a burst costs one analysis: changes at 0, 300
        // and 600 ms lead to a run at about 1100 ms.
        case NetworkModelMessageTypes::OnDeviceParameterChange: m_DelayedTrig.Restart(); break;
        case NetworkModelMessageTypes::OnScenarioStart: m_ScenarioRunning = true; break;
        case NetworkModelMessageTypes::OnScenarioEnd:
            m_ScenarioRunning = false;
            m_DelayedTrig.Restart();
            break;
        case MainMenuMessage_AdvancedModeChanged::TypeId:
        case MainMenuMessage_WorkingModeChanged::TypeId: _UpdateFakeSwitch(); break;
        default: break;
    }
}

void PGO2_WarningPanel::OnTitleBar_ButtonClick(int buttonId)
{
    if (buttonId != FakeButtonId)
        return;
    m_Fake = ! GetTitleBar().GetButtonToggleState(FakeButtonId);
    GetTitleBar().SetButtonToggleState(FakeButtonId, m_Fake);
    m_DelayedTrig.Restart();
}

int PGO2_WarningPanel::GetNumRows()
{
    return m_Rows.size();
}

// A tile of the right type is reused; any other is deleted here, so the caller must go on with the
// returned pointer and not with the one it passed in.
VariableHeightItemBase* PGO2_WarningPanel::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    auto* item = dynamic_cast<PGO2_WarningPanelItem*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new PGO2_WarningPanelItem();
    }
    if (const auto* config = m_Rows[row])
        item->Update(*config);
    return item;
}

void PGO2_WarningPanel::AppendRow(PGO2_WPI_Config config)
{
    // Uses the count before the add: the first row gets 47, the second 48, the third 47 again.
    config.m_RowColour = m_Rows.size() % 2 == 0 ? 47 : 48;
    m_Rows.add(new PGO2_WPI_Config(std::move(config)));
}

juce::uint32 PGO2_WarningPanel::_GetMillisecondCounter() const
{
    return juce::Time::getMillisecondCounter();
}

juce::ReferenceCountedArray<NetworkModelDevice> PGO2_WarningPanel::_GetDevices(juce::int64 signature,
                                                                               const juce::String& systemName)
{
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr ? model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(signature, systemName)
                            : juce::ReferenceCountedArray<NetworkModelDevice>();
}

// Returning false leaves the old rows in place and makes the trigger try again; true means done,
// even when there was no document to analyse.
bool PGO2_WarningPanel::_Analyze()
{
    if (m_ScenarioRunning)
        return false;
    ++m_AnalysisCount;
    m_Rows.clear();
    if (m_SystemFile == nullptr)
    {
        m_List.UpdateContent();
        return true;
    }

    const auto devices = _GetDevices(m_Signature, m_SystemFile->m_SystemName);
    // All rule sets collect before a row is appended, because the developer row below comes first
    // in the list and needs the interface uses found by the partyline rules.
    m_NetworkRules.Collect(m_SystemFile, devices, m_Fake);
    m_PartylineRules.Collect(m_SystemFile, devices, m_Fake);
    m_ProgramRules.Collect(m_SystemFile, devices, m_Fake);
    m_InterconnectRules.Collect(m_SystemFile, devices, m_Fake);
    m_DeviceNameRules.Collect(devices, m_Fake);

    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const bool developer = monitor != nullptr && monitor->GetWorkingMode() >= WM_Development;
    if (developer && ! m_PartylineRules.GetInterfaceUses().isEmpty())
        AppendRow(PGO2_WPI_Config::Make(
            PGO2_WPI_Config::Style_Information,
            juce::translate(DeveloperInterfaces) + m_PartylineRules.GetInterfaceUses().joinIntoString(", ")
                + juce::translate(DeveloperPartylines) + m_PartylineRules.GetSharedPartylines().joinIntoString(", "),
            {}));
    // The order of these calls is the order of the rows on screen.
    m_NetworkRules.AppendRows(*this);
    m_PartylineRules.AppendRows(*this);
    m_ProgramRules.AppendRows(*this);
    m_InterconnectRules.AppendRows(*this);
    m_DeviceNameRules.AppendRows(*this);

    m_List.UpdateContent();
    return true;
}

//==============================================================================
void PGO2_WarningPanel::DelayedTrig::Restart()
{
    m_Due = m_Panel._GetMillisecondCounter() + (juce::uint32) DelayMs;
    m_Pending = true;
    startTimer(DelayMs);
}

void PGO2_WarningPanel::DelayedTrig::timerCallback()
{
    stopTimer();
    if (! m_Pending)
        return;
    // The signed difference stays right when the 32-bit counter wraps: with m_Due at 100 and the
    // counter at 4294967196, 200 ms are left. A positive rest means the timer fired early, so it
    // waits for just that rest.
    const auto left = (juce::int32)(m_Due - m_Panel._GetMillisecondCounter());
    if (left > 0)
    {
        startTimer(left);
        return;
    }
    if (m_Panel._Analyze())
    {
        m_Pending = false;
        return;
    }
    // Suppressed while a device scenario runs: look again in 500 ms.
    m_Due = m_Panel._GetMillisecondCounter() + (juce::uint32) DelayMs;
    startTimer(DelayMs);
}
