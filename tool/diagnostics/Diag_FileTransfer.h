#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "network/NetworkModelFileTransferMonitor.h"
#include "tool/diagnostics/Diag_Base.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/lists/VariableHeightItemListBox.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

/** "File Transfer": one row per file transfer the network model recorded (firmware images and configuration
    files that devices pull chunk by chunk): progress, the pace of the chunk queries with a histogram of their
    delays, irregular steps and repeated queries. Records are kept only while the window monitors. Message
    thread only; the monitor is read through copies. */
class Diag_FileTransfer : public Diag_Base,
                          public juce::Button::Listener,
                          public juce::Timer,
                          public VariableHeightItemListBoxModel
{
public:
    static constexpr int RefreshMs = 500;

    /** One transfer's row. */
    class ItemComponent : public VariableHeightItemBase
    {
    public:
        static constexpr int Height = 75;

        /** Shows a copy of a transfer as row `row` (an empty transfer past the end). */
        void Update(int row, const NetworkModelFileTransferMonitor::Transfer& transfer);

        int GetExpectedHeight(int) override { return Height; }
        void paint(juce::Graphics& g) override;

        /** The derived values, recomputed only when the device, the chunk size or the request count changed. */
        float GetProgress() const noexcept { return m_Progress; }
        int GetAverageDelay() const noexcept { return m_AverageDelay; }
        int GetShortestDelay() const noexcept { return m_ShortestDelay; }
        int GetLongestDelay() const noexcept { return m_LongestDelay; }
        juce::int64 GetBadChunkSizes() const noexcept { return m_BadChunkSizes; }
        juce::int64 GetRetries() const noexcept { return m_Retries; }
        bool HasHistogram() const noexcept { return ! m_Bars.isEmpty(); }
        const NetworkModelFileTransferMonitor::Transfer& GetTransfer() const noexcept { return m_Transfer; }
        /** The texts of the row, in drawing order. */
        juce::StringArray GetTexts() const;
        juce::Colour GetProgressColour() const;

        /** (last offset + chunk size) * 100 / size in 64 bits, at most 100; 0 for an empty file. */
        static float ProgressOf(const NetworkModelFileTransferMonitor::Transfer& transfer);

    private:
        void _Recompute();

        int m_Row = 0;
        NetworkModelFileTransferMonitor::Transfer m_Transfer;
        bool m_HasTransfer = false;
        float m_Progress = 0.0f;
        int m_AverageDelay = 0, m_ShortestDelay = -1, m_LongestDelay = -1;
        juce::int64 m_BadChunkSizes = 0, m_Retries = 0;
        juce::Path m_Bars, m_Labels;
    };

    /** Reads the given monitor (a test's); null: the network model's. */
    explicit Diag_FileTransfer(NetworkModelFileTransferMonitor* monitor = nullptr);
    ~Diag_FileTransfer() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    void resized() override;

    int GetNumRows() override;
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    /** Reloads the records and refreshes every row. */
    void UpdateContent();

    juce::TextButton& GetCleanupButton() noexcept { return m_CleanupButton; }
    VariableHeightItemListBox& GetList() noexcept { return m_List; }

private:
    NetworkModelFileTransferMonitor* _Monitor() const;
    void _Empty(bool enable);
    /** Fills in the names of the devices of unnamed records, in the copies and in the monitor. */
    void _NameDevices();

    NetworkModelFileTransferMonitor* const m_pMonitor;
    juce::TextButton m_CleanupButton;
    VariableHeightItemListBox m_List;
    std::vector<NetworkModelFileTransferMonitor::Transfer> m_Items; // copies taken at the last refresh

    JUCE_DECLARE_NON_COPYABLE(Diag_FileTransfer)
};
