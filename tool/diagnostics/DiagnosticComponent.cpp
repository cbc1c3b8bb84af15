/*
 * Builds the tabs of the diagnostics window and passes monitoring, device selection and saved
 * layout on to their panels. A panel's place in m_Panels is also its tab index and the place of
 * its token in the settings text, so all three rest on one order. Three of the tabs are put
 * together here from smaller views in stretchable rows and columns. A device picked in the first
 * tab's list goes up to the window, which offers it to each panel, that first tab included.
 */
#include "tool/diagnostics/DiagnosticComponent.h"

#include "tool/diagnostics/Diag_DeviceAction.h"
#include "tool/diagnostics/Diag_DeviceList.h"
#include "tool/diagnostics/Diag_DeviceShell.h"
#include "tool/diagnostics/Diag_EventLog.h"
#include "tool/diagnostics/Diag_FileTransfer.h"
#include "tool/diagnostics/Diag_Inspector.h"
#include "tool/diagnostics/Diag_Inspector_Graphs.h"
#include "tool/diagnostics/Diag_MonitoringLog.h"
#include "tool/diagnostics/Diag_MsgQueue.h"
#include "tool/diagnostics/Diag_NetworkSpy_InterfaceList.h"
#include "tool/diagnostics/Diag_NetworkSpy_MsgLog.h"
#include "tool/diagnostics/Diag_RLN.h"
#include "tool/diagnostics/Diag_RemoteDeviceMsgQueue.h"
#include "tool/diagnostics/Diag_Scenario.h"
#include "tool/diagnostics/Diag_SharedTimer.h"
#include "tool/diagnostics/Diag_Threads.h"

const char* const DiagnosticComponent::TabNames[NumTabs] = {
    "Devices",  "Network",  "Netw Events",    "Dev diags",      "Shared Timer", "RLN",          "Threads",
    "Scenario", "MsgQueue", "RemDevMsgQueue", "Device Actions", "Device Shell", "File Transfer"
};

namespace
{
// Numbered in the order of TabNames, which the constructor indexes with the same values. Saved
// settings are matched by position too, so moving or inserting a tab shifts them to other panels.
enum TabIndex
{
    TI_Devices = 0,
    TI_Network,
    TI_NetworkEvents,
    TI_DeviceDiagnostics,
    TI_SharedTimer,
    TI_RLN,
    TI_Threads,
    TI_Scenario,
    TI_MsgQueue,
    TI_RemoteDeviceMsgQueue,
    TI_DeviceActions,
    TI_DeviceShell,
    TI_FileTransfer
};
} // namespace

DiagnosticComponent::DiagnosticComponent(const PanelFactory& factory)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
{
    for (int i = 0; i < NumTabs; ++i)
    {
        auto panel = factory ? factory(i) : nullptr;
        if (panel == nullptr)
            panel = _MakePanel(i);
        // Into the owned array first, so that the panel index is the tab index.
        auto* added = m_Panels.add(panel.release());
        // The last argument keeps the tabbed component from deleting the panel, which m_Panels
        // owns; with true it would be deleted twice.
        addTab(TabNames[i], juce::Colours::black, added, false);
    }
}

DiagnosticComponent::~DiagnosticComponent()
{
    // The panels are stopped while all of them still exist, then taken out of the tabs, which hold
    // them without owning them, and only then deleted.
    StopMonitoring();
    clearTabs();
    for (int i = m_Panels.size(); --i >= 0;)
        m_Panels.remove(i);
}

// The default case yields a panel for any other index, so m_Panels gets no null and the loops over
// it need no check.
std::unique_ptr<Diag_Base> DiagnosticComponent::_MakePanel(int tabIndex)
{
    switch (tabIndex)
    {
        case TI_Devices: return std::make_unique<Tab1>();
        case TI_Network: return std::make_unique<Tab2>();
        case TI_NetworkEvents: return std::make_unique<Tab3>();
        case TI_DeviceDiagnostics: return std::make_unique<Diag_MonitoringLog>();
        case TI_SharedTimer: return std::make_unique<Diag_SharedTimer>();
        case TI_RLN: return std::make_unique<Diag_RLN>();
        case TI_Threads: return std::make_unique<Diag_Threads>();
        case TI_Scenario: return std::make_unique<Diag_Scenario>();
        case TI_MsgQueue: return std::make_unique<Diag_MsgQueue>();
        case TI_RemoteDeviceMsgQueue: return std::make_unique<Diag_RemoteDeviceMsgQueue>();
        case TI_DeviceActions: return std::make_unique<Diag_DeviceAction>();
        case TI_DeviceShell: return std::make_unique<Diag_DeviceShell>();
        case TI_FileTransfer: return std::make_unique<Diag_FileTransfer>();
        default: return std::make_unique<Diag_EmptyPanel>();
    }
}

// Runs over m_Panels rather than the tab on show, so hidden panels are started too.
void DiagnosticComponent::StartMonitoring()
{
    for (auto* panel : m_Panels)
        panel->StartMonitoring();
}

void DiagnosticComponent::StopMonitoring()
{
    for (auto* panel : m_Panels)
        panel->StopMonitoring();
}

void DiagnosticComponent::OnDeviceSelected(NetworkModelDevice::Ptr device)
{
    for (auto* panel : m_Panels)
        panel->OnDeviceSelected(device);
}

// A panel without settings adds an empty token to hold its place: if only the first of the
// thirteen has some, the text is its XML followed by twelve bars.
juce::String DiagnosticComponent::GetGridSettingsText()
{
    juce::StringArray tokens;
    for (auto* panel : m_Panels)
    {
        const auto settings = panel->GetGridSettings();
        tokens.add(settings != nullptr ? settings->toString() : juce::String());
    }
    return tokens.joinIntoString("|");
}

void DiagnosticComponent::RestoreGridSettingsText(const juce::String& text)
{
    if (text.isEmpty())
        return;
    // Empty tokens are kept, so that a token's index stays its panel's index.
    const auto tokens = juce::StringArray::fromTokens(text, "|", "");
    // Stops at the shorter of the two lists, so panels past the last token keep their layout. With
    // "<A/>||<B/>" panels 0 and 2 are restored and 1 is left alone. The parsed element lives only
    // for the call, so a panel must copy what it wants to keep.
    for (int i = 0; i < tokens.size() && i < m_Panels.size(); ++i)
        if (tokens[i].isNotEmpty())
            if (const auto element = juce::parseXML(tokens[i]))
                m_Panels.getUnchecked(i)->RestoreGridSettings(element.get());
}

//==============================================================================
DiagnosticComponent::Tab1::Tab1()
    : m_pInspector(std::make_unique<Diag_Inspector>()), m_pGraphs(std::make_unique<Diag_Inspector_Graphs>()),
      m_pDeviceList(std::make_unique<Diag_DeviceList>([this](NetworkModelDevice::Ptr d) { _BroadcastSelection(d); }))
{
    // Sizes as the layout manager takes them (pixels, or proportions when negative); a row's maximum is fixed.
    m_Column.AddComponent(m_pInspector.get(), 100, -0.9, -0.4);
    m_Column.AddComponent(m_pGraphs.get(), 100, -0.9, -0.4);
    m_Row.AddComponent(m_pDeviceList.get(), 500, 700, -0.9);
    // The column is itself an item of the row. Both layouts are given plain pointers; being
    // declared after the views, they are destroyed before them.
    m_Row.AddComponent(&m_Column, 100, -0.8, -0.9);
    addAndMakeVisible(m_Row);
}

DiagnosticComponent::Tab1::~Tab1()
{
    StopMonitoring();
    // The graphs' device must not stay monitored once nobody shows it.
    m_pGraphs->SetDevice(nullptr);
}

// The inspector has nothing to start: this tab feeds it only when a device is selected.
void DiagnosticComponent::Tab1::StartMonitoring()
{
    m_pDeviceList->SetMonitoring(true);
    m_pDeviceList->_RebuildLayout();
    m_pGraphs->StartMonitoring();
}

void DiagnosticComponent::Tab1::StopMonitoring()
{
    m_pDeviceList->SetMonitoring(false);
    m_pGraphs->StopMonitoring();
}

void DiagnosticComponent::Tab1::OnDeviceSelected(NetworkModelDevice::Ptr device)
{
    m_pInspector->Update(device);
    m_pGraphs->SetDevice(device);
}

// The window's round over its panels comes back to this tab's OnDeviceSelected(), so the inspector
// and the graphs are updated once on either path.
void DiagnosticComponent::Tab1::_BroadcastSelection(NetworkModelDevice::Ptr device)
{
    if (auto* window = findParentComponentOfClass<DiagnosticComponent>())
        window->OnDeviceSelected(device);
    else
        OnDeviceSelected(device);
}

std::unique_ptr<juce::XmlElement> DiagnosticComponent::Tab1::GetGridSettings()
{
    return m_Row.GetGridSettings();
}

void DiagnosticComponent::Tab1::RestoreGridSettings(const juce::XmlElement* settings)
{
    m_Row.RestoreGridSettings(settings);
}

void DiagnosticComponent::Tab1::resized()
{
    m_Row.setBounds(getLocalBounds());
}

//==============================================================================
DiagnosticComponent::Tab2::Tab2()
    : m_pInterfaceList(std::make_unique<Diag_NetworkSpy_InterfaceList>()),
      m_pMessageLog(std::make_unique<Diag_NetworkSpy_MsgLog>())
{
    m_Column.AddComponent(m_pInterfaceList.get(), 50, -0.9, 100);
    m_Column.AddComponent(m_pMessageLog.get(), 50, -0.9, 100);
    addAndMakeVisible(m_Column);
}

DiagnosticComponent::Tab2::~Tab2()
{
    // The window's destructor has already stopped its panels by now, so stopping must bear a
    // second call. Both views still exist here, as members are destroyed after this body.
    StopMonitoring();
}

void DiagnosticComponent::Tab2::StartMonitoring()
{
    m_pInterfaceList->StartMonitoring();
    m_pMessageLog->StartMonitoring();
}

void DiagnosticComponent::Tab2::StopMonitoring()
{
    m_pInterfaceList->StopMonitoring();
    m_pMessageLog->StopMonitoring();
}

std::unique_ptr<juce::XmlElement> DiagnosticComponent::Tab2::GetGridSettings()
{
    return m_Column.GetGridSettings();
}

void DiagnosticComponent::Tab2::RestoreGridSettings(const juce::XmlElement* settings)
{
    m_Column.RestoreGridSettings(settings);
}

void DiagnosticComponent::Tab2::resized()
{
    m_Column.setBounds(getLocalBounds());
}

//==============================================================================
DiagnosticComponent::Tab3::Tab3() : m_pEventLog(std::make_unique<Diag_EventLog>())
{
    // Though there is only one view, it sits in a column, so the tab's settings are saved and
    // restored the same way as those of Tab2.
    m_Column.AddComponent(m_pEventLog.get(), 50, 1.0, 1.0);
    addAndMakeVisible(m_Column);
}

DiagnosticComponent::Tab3::~Tab3()
{
    StopMonitoring();
}

void DiagnosticComponent::Tab3::StartMonitoring()
{
    m_pEventLog->StartMonitoring();
}

void DiagnosticComponent::Tab3::StopMonitoring()
{
    m_pEventLog->StopMonitoring();
}

std::unique_ptr<juce::XmlElement> DiagnosticComponent::Tab3::GetGridSettings()
{
    return m_Column.GetGridSettings();
}

void DiagnosticComponent::Tab3::RestoreGridSettings(const juce::XmlElement* settings)
{
    m_Column.RestoreGridSettings(settings);
}

void DiagnosticComponent::Tab3::resized()
{
    // Only the column is given bounds here; placing the event table inside them is left to it.
    m_Column.setBounds(getLocalBounds());
}
