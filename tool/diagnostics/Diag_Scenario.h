#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/MessageHandler.h"
#include "tool/diagnostics/Diag_Base.h"

/** "Scenario": a running log of the device scenarios, one row at each start, task run and end, kept while the
    tab monitors. Follows the newest row unless an older one is selected. Message thread only. */
class Diag_Scenario : public Diag_Base, public juce::TableListBoxModel, public MessageHandler
{
public:
    /** The log keeps this many newest rows. */
    static constexpr int MaxRows = 1000;
    static const char* const StartText;
    static const char* const EndText;
    static const char* const InProgressText;

    enum ColumnIds
    {
        CID_Time = 1,
        CID_Name,
        CID_Status
    };

    struct Item
    {
        juce::String name;
        juce::String text;
        int type = 0;         // the bus id of the message that made the row
        juce::int64 time = 0; // ms since 1970
    };

    Diag_Scenario();
    ~Diag_Scenario() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void OnMessage(MessageBaseClass* message) override;

    int getNumRows() override { return m_Rows.size(); }
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    void resized() override;

    /** Local time as "%H:%M:%S:" and the milliseconds without leading zeros ("12:03:04:7"). */
    static juce::String FormatTime(juce::int64 time);
    juce::String GetCellText(int rowNumber, int columnId) const;

    const juce::Array<Item>& GetRows() const noexcept { return m_Rows; }
    juce::TableListBox& GetTable() noexcept { return m_Table; }

private:
    void _Append(const juce::String& name, const juce::String& text, int type);
    juce::Colour _RowBackground(int rowNumber, bool rowIsSelected) const;

    juce::TableListBox m_Table { {}, this };
    bool m_Monitoring = false;
    juce::Array<Item> m_Rows; // oldest first

    JUCE_DECLARE_NON_COPYABLE(Diag_Scenario)
};
