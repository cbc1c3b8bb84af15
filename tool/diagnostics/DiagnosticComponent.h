#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "tool/diagnostics/Diag_Base.h"
#include "widgets/look/StretchableColumn.h"
#include "widgets/look/StretchableRow.h"

class Diag_DeviceList;
class Diag_EventLog;
class Diag_Inspector;
class Diag_Inspector_Graphs;
class Diag_NetworkSpy_InterfaceList;
class Diag_NetworkSpy_MsgLog;

/** The diagnostics window's content: thirteen tabs, one Diag_Base panel each, in a fixed order. The tabbed
    component only shows the panels; this component owns them and deletes them itself, last first, after
    stopping them. Message thread only. */
class DiagnosticComponent : public juce::TabbedComponent
{
public:
    static constexpr int NumTabs = 13;
    /** The tab names, in tab order. */
    static const char* const TabNames[NumTabs];

    /** Makes the panel of a tab; a test hands one in to stand for the real panels (null: the real one). */
    using PanelFactory = std::function<std::unique_ptr<Diag_Base>(int tabIndex)>;

    explicit DiagnosticComponent(const PanelFactory& factory = {});
    ~DiagnosticComponent() override;

    int GetNumPanels() const noexcept { return m_Panels.size(); }
    Diag_Base* GetPanel(int index) const noexcept { return m_Panels[index]; }

    /** Starts or stops every panel, in tab order. */
    void StartMonitoring();
    void StopMonitoring();

    /** Offers a device chosen in the device list to every panel, in tab order. */
    void OnDeviceSelected(NetworkModelDevice::Ptr device);

    /** One token per panel, joined with "|": its grid settings as XML text, or empty. */
    juce::String GetGridSettingsText();
    /** Gives each panel its token of such a text; extra tokens, empty tokens and tokens that are not XML are
        passed over. */
    void RestoreGridSettingsText(const juce::String& text);

    class Tab1;
    class Tab2;
    class Tab3;

private:
    static std::unique_ptr<Diag_Base> _MakePanel(int tabIndex);

    juce::OwnedArray<Diag_Base> m_Panels; // panel index equals tab index

    JUCE_DECLARE_NON_COPYABLE(DiagnosticComponent)
};

/** "Devices": the device list on the left, the inspector tree above the inspector graphs on the right. */
class DiagnosticComponent::Tab1 : public Diag_Base
{
public:
    Tab1();
    ~Tab1() override;

    void StartMonitoring() override;
    void StopMonitoring() override;
    std::unique_ptr<juce::XmlElement> GetGridSettings() override;
    void RestoreGridSettings(const juce::XmlElement* settings) override;
    void OnDeviceSelected(NetworkModelDevice::Ptr device) override;
    void resized() override;

    StretchableRow& GetRow() noexcept { return m_Row; }
    Diag_DeviceList& GetDeviceList() noexcept { return *m_pDeviceList; }
    Diag_Inspector& GetInspector() noexcept { return *m_pInspector; }
    Diag_Inspector_Graphs& GetGraphs() noexcept { return *m_pGraphs; }

private:
    /** Offers a device chosen in the list to every panel of the window (only to this tab outside a window). */
    void _BroadcastSelection(NetworkModelDevice::Ptr device);

    std::unique_ptr<Diag_Inspector> m_pInspector;
    std::unique_ptr<Diag_Inspector_Graphs> m_pGraphs;
    std::unique_ptr<Diag_DeviceList> m_pDeviceList;
    StretchableColumn m_Column;
    StretchableRow m_Row;
};

/** "Network": the interface list above the protocol message log. */
class DiagnosticComponent::Tab2 : public Diag_Base
{
public:
    Tab2();
    ~Tab2() override;

    void StartMonitoring() override;
    void StopMonitoring() override;
    std::unique_ptr<juce::XmlElement> GetGridSettings() override;
    void RestoreGridSettings(const juce::XmlElement* settings) override;
    void resized() override;

    StretchableColumn& GetColumn() noexcept { return m_Column; }
    Diag_NetworkSpy_InterfaceList& GetInterfaceList() noexcept { return *m_pInterfaceList; }
    Diag_NetworkSpy_MsgLog& GetMessageLog() noexcept { return *m_pMessageLog; }

private:
    std::unique_ptr<Diag_NetworkSpy_InterfaceList> m_pInterfaceList;
    std::unique_ptr<Diag_NetworkSpy_MsgLog> m_pMessageLog;
    StretchableColumn m_Column;
};

/** "Netw Events": the network events table, the only item of its column. */
class DiagnosticComponent::Tab3 : public Diag_Base
{
public:
    Tab3();
    ~Tab3() override;

    void StartMonitoring() override;
    void StopMonitoring() override;
    std::unique_ptr<juce::XmlElement> GetGridSettings() override;
    void RestoreGridSettings(const juce::XmlElement* settings) override;
    void resized() override;

    StretchableColumn& GetColumn() noexcept { return m_Column; }
    Diag_EventLog& GetEventLog() noexcept { return *m_pEventLog; }

private:
    std::unique_ptr<Diag_EventLog> m_pEventLog;
    StretchableColumn m_Column;
};
