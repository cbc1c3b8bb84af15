#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/MessageHandler.h"
#include "tool/diagnostics/Diag_Base.h"

/** "RLN": the partyline state the devices share, one row per partyline: its user count and its call, alarm,
    flag, system GPO and kill bits, as the engine bridge's bus messages report them. The values are kept while
    the window is hidden; the table shows only once the engine has been connected for more than 2000 ms.
    Message thread only. */
class Diag_RLN : public Diag_Base, public MessageHandler, public juce::TableListBoxModel
{
public:
    static constexpr int NumPartylines = 32;
    /** The engine counts as up and running this long after it connected. */
    static constexpr juce::int64 ConnectedDelayMs = 2000;
    static const char* const NotConnectedText;

    enum ColumnIds
    {
        CID_Partyline = 1,
        CID_Users,
        CID_Call,
        CID_Alarm,
        CID_Flag,
        CID_GPO,
        CID_Kill
    };

    Diag_RLN();
    ~Diag_RLN() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void OnMessage(MessageBaseClass* message) override;

    int getNumRows() override { return NumPartylines; }
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The text of a cell; empty outside the table. */
    juce::String GetCellText(int rowNumber, int columnId) const;

    juce::TableListBox& GetTable() noexcept { return m_Table; }

protected:
    /** The engine's connect time (ms since 1970; 0: not connected) and the wall clock; tests set their own. */
    virtual juce::int64 _GetConnectTime() const;
    virtual juce::int64 _GetNow() const { return juce::Time::currentTimeMillis(); }

private:
    void _UpdateVisibility();

    juce::TableListBox m_Table { {}, this };
    bool m_Monitoring = false;
    juce::int32 m_UsedPartylines[NumPartylines] {};
    juce::uint32 m_CallMask = 0, m_AlarmMask = 0, m_FlagMask = 0, m_GPOMask = 0, m_KillMask = 0;

    JUCE_DECLARE_NON_COPYABLE(Diag_RLN)
};
