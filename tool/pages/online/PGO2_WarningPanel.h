#pragma once

#include "document/SystemFile.h"
#include "foundation/MessageHandler.h"
#include "network/NetworkModelDevice.h"
#include "tool/pages/online/PGO2_WarningPanelItem.h"
#include "tool/pages/online/PGO2_WarningRules_DeviceName.h"
#include "tool/pages/online/PGO2_WarningRules_InterconnectStatus.h"
#include "tool/pages/online/PGO2_WarningRules_Network.h"
#include "tool/pages/online/PGO2_WarningRules_PartylineUsage.h"
#include "tool/pages/online/PGO2_WarningRules_ProgramConflict.h"
#include "widgets/lists/VariableHeightItemListBox.h"
#include "widgets/lists/Widget.h"

/** The right column of the online-systems page, "SYSTEM MESSAGES": compares the online devices of the open
    system on the active physical network with the open document by five rule sets and lists one row per
    finding. The analysis runs 500 ms after the last trigger (rebuild, parameter change, scenario end,
    demonstration switch) and waits while a device scenario runs. Message thread only. */
class PGO2_WarningPanel : public Widget,
                          public KTitleBar::Listener,
                          public VariableHeightItemListBoxModel,
                          public MessageHandler
{
public:
    PGO2_WarningPanel();
    ~PGO2_WarningPanel() override;

    void OnResized(juce::Rectangle<int> area) override;
    void OnMessage(MessageBaseClass* message) override;
    void OnTitleBar_ButtonClick(int buttonId) override;
    int GetNumRows() override;
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    /** The document and the active signature (0 without a network model) of the last rebuild. */
    void SetSystem(SystemFile::Ptr document, juce::int64 signature);
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    juce::int64 GetSignature() const noexcept { return m_Signature; }

    /** Appends a row; its background alternates 47, 48 whatever the rule set chose. */
    void AppendRow(PGO2_WPI_Config config);

    /** Runs the analysis; false when a device scenario suppressed it. */
    bool _Analyze();

    /** The restartable 500 ms delay of the analysis; while suppressed it fires every 500 ms. */
    class DelayedTrig : public juce::Timer
    {
    public:
        explicit DelayedTrig(PGO2_WarningPanel& panel) : m_Panel(panel) {}
        /** (Re)starts the count from now. */
        void Restart();
        bool IsPending() const noexcept { return m_Pending; }
        void timerCallback() override;

    private:
        PGO2_WarningPanel& m_Panel;
        juce::uint32 m_Due = 0;
        bool m_Pending = false;
    };

    DelayedTrig& GetDelayedTrig() noexcept { return m_DelayedTrig; }
    const juce::OwnedArray<PGO2_WPI_Config>& GetRows() const noexcept { return m_Rows; }
    VariableHeightItemListBox& GetList() noexcept { return m_List; }
    PGO2_WarningRules_Network& GetNetworkRules() noexcept { return m_NetworkRules; }
    bool IsFake() const noexcept { return m_Fake; }
    bool IsScenarioRunning() const noexcept { return m_ScenarioRunning; }
    /** How many analyses ran (suppressed runs not counted). */
    int GetAnalysisCount() const noexcept { return m_AnalysisCount; }
    /** Working mode 3 or 4 with "advancedmode" on. */
    static bool IsFakeSwitchOffered();

    static const char* const Title;
    static const char* const ListName;
    static const char* const FakeLabel;
    static const char* const DeveloperInterfaces;
    static const char* const DeveloperPartylines;
    static constexpr int HelpId = 7051;
    static constexpr int FakeButtonId = 1;
    static constexpr int DelayMs = 500;

protected:
    /** The clock of the delay. */
    virtual juce::uint32 _GetMillisecondCounter() const;
    /** The online devices of the signature's physical network that announce the system name. */
    virtual juce::ReferenceCountedArray<NetworkModelDevice> _GetDevices(juce::int64 signature,
                                                                        const juce::String& systemName);

private:
    void _UpdateFakeSwitch();

    SystemFile::Ptr m_SystemFile;
    juce::int64 m_Signature = 0;
    VariableHeightItemListBox m_List;
    juce::OwnedArray<PGO2_WPI_Config> m_Rows;
    PGO2_WarningRules_Network m_NetworkRules;
    PGO2_WarningRules_PartylineUsage m_PartylineRules;
    PGO2_WarningRules_ProgramConflict m_ProgramRules;
    PGO2_WarningRules_InterconnectStatus m_InterconnectRules;
    PGO2_WarningRules_DeviceName m_DeviceNameRules;
    bool m_Fake = false;
    bool m_ScenarioRunning = false;
    int m_AnalysisCount = 0;
    DelayedTrig m_DelayedTrig { *this };

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningPanel)
};
