#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "foundation/MessageHandler.h"
#include "foundation/SharedTimer.h"
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"

/** The upper panel of "Network": one row per IPv4 interface of the host. Interfaces the engine runs a port on
    come first, in green, with the state of the port's three threads, the messages in and out during the last
    second and a histogram of the arrival times within it; the others follow in indian red, without figures.
    The rows are rebuilt at each start and, while monitoring, when the engine connects or disconnects or the
    host's adapters change. Message thread only; the port's figures are the engine's atomics, read unlocked. */
class Diag_NetworkSpy_InterfaceList : public juce::Component,
                                      public juce::TableListBoxModel,
                                      public SharedTimer,
                                      public MessageHandler
{
public:
    enum ColumnIds
    {
        CID_Name = 1,
        CID_IP,
        CID_PhysNW,
        CID_TCPServer,
        CID_MulticastReceiver,
        CID_UDPReceiver,
        CID_InPerSecond,
        CID_OutPerSecond,
        CID_Histogram
    };

    static constexpr int HistogramSlots = 1000;
    static constexpr int RefreshPeriodMs = 1000;

    /** One row: an engine port (with its figures) or an interface of the host without one. */
    class Stats
    {
    public:
        using Histogram = std::array<juce::uint32, HistogramSlots>;

        /** One statistics tick: figures, thread states and histogram of the port; host-only rows stay as they
            are. `nowMs` is the millisecond counter. */
        void On1sTimer();
        void On1sTimer(juce::uint32 nowMs);

        /** One vertical line per non-zero slot k: from (k, v/2) to (k, v/2 - v). */
        static juce::Path BuildHistogramPath(const Histogram& histogram);

        bool m_IsEnginePort = false;
        juce::String m_Address;
        juce::String m_PhysicalNetwork; // always empty
        juce::String m_FullName;
        CNM::NetworkInterfaceCommunicationPort::Ptr m_pPort;
        juce::uint32 m_LastTickMs = 0; // 0: no tick yet
        juce::int32 m_LastIncoming = 0, m_LastOutgoing = 0;
        juce::int32 m_IncomingPerSecond = 0, m_OutgoingPerSecond = 0;
        bool m_TCPServerRunning = false, m_MulticastReceiverRunning = false, m_UnicastReceiverRunning = false;
        Histogram m_Histogram {};
        juce::Path m_HistogramPath;
    };

    Diag_NetworkSpy_InterfaceList();
    ~Diag_NetworkSpy_InterfaceList() override;

    /** Rebuilds the rows and starts the 1000 ms refresh. */
    void StartMonitoring();
    /** Stops the refresh; the rows stay as they are. */
    void StopMonitoring();
    bool IsMonitoring() const { return IsArmed(); }

    void sharedTimerCallback() override;
    void OnMessage(MessageBaseClass* message) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell(int, int, bool, juce::Component*) override { return nullptr; }
    juce::String getCellTooltip(int rowNumber, int columnId) override;

    void resized() override;

    /** A cell's text; empty for the histogram column and for a row out of range. */
    juce::String GetCellText(int rowNumber, int columnId) const;
    /** The text colour of a cell. */
    juce::Colour GetCellColour(int rowNumber, int columnId) const;

    const juce::OwnedArray<Stats>& GetRows() const noexcept { return m_Rows; }
    juce::TableListBox& GetTable() noexcept { return m_Table; }

    /** Maps a histogram path onto a cell: the slots span the width, the bars stand on the middle line. */
    static juce::AffineTransform GetHistogramTransform(const juce::Path& path, int width, int height);

private:
    void _Rebuild();

    juce::TableListBox m_Table { {}, this };
    juce::OwnedArray<Stats> m_Rows; // display order

    JUCE_DECLARE_NON_COPYABLE(Diag_NetworkSpy_InterfaceList)
};
