/*
 * Lists the engine's network ports, followed by the host interfaces that no port was matched to.
 * StartMonitoring builds the rows and then starts the timer; each tick lets every row sample its
 * port's counters, thread states and histogram, and repaints the table. Connects, disconnects and
 * adapter changes rebuild the rows while the timer is armed. Painting uses only the values stored
 * in the rows, so what it shows is as old as the last tick.
 */
#include "tool/diagnostics/Diag_NetworkSpy_InterfaceList.h"

#include "foundation/MessageBaseClass.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMWorkingThreadManager.h"
#include "tool/diagnostics/Diag_TableColumn.h"

namespace
{
struct InterfaceColumn
{
    int id;
    const char* header;
    int width;
    const char* tooltip;
};
const InterfaceColumn kInterfaceColumns[] = {
    { Diag_NetworkSpy_InterfaceList::CID_Name, "Name", 200, "Network interface's name" },
    { Diag_NetworkSpy_InterfaceList::CID_IP, "IP", 100, "Network interface's IP address" },
    { Diag_NetworkSpy_InterfaceList::CID_PhysNW, "PhysNW", 100, "Physical Network" },
    { Diag_NetworkSpy_InterfaceList::CID_TCPServer, "TCP Srv", 50, "TCP Server running" },
    { Diag_NetworkSpy_InterfaceList::CID_MulticastReceiver, "MC Recv", 50, "Multicast Receiver running" },
    { Diag_NetworkSpy_InterfaceList::CID_UDPReceiver, "UDP Recv", 50, "UDP Receiver running" },
    { Diag_NetworkSpy_InterfaceList::CID_InPerSecond, "In/sec", 100, "Incoming messages per second" },
    { Diag_NetworkSpy_InterfaceList::CID_OutPerSecond, "Out/sec", 100, "Outgoing messages per second" },
    { Diag_NetworkSpy_InterfaceList::CID_Histogram, "In on 1 sec", 300,
      "The histogram represent the incoming message frequency all along 1 second" },
};
constexpr int kInterfaceHeaderHeight = 20;

const char* YesNo(bool flag)
{
    return flag ? "Y" : "N";
}

/** Whether an engine thread runs; the thread registry's lock makes the reading safe from this thread. */
bool IsRunning(const CNM::WorkingThread* thread)
{
    // A port without this thread counts as not running.
    if (thread == nullptr)
        return false;
    CNM::ScopedLock l(CNM::WorkingThreadManager::getInstance()->GetLock());
    return thread->isThreadRunning() && thread->hasThreadHandle();
}
} // namespace

//==============================================================================
void Diag_NetworkSpy_InterfaceList::Stats::On1sTimer()
{
    On1sTimer(juce::Time::getMillisecondCounter());
}

void Diag_NetworkSpy_InterfaceList::Stats::On1sTimer(juce::uint32 nowMs)
{
    // Rows for host interfaces have no port and keep the values they were created with.
    if (m_pPort == nullptr)
        return;
    auto& port = *m_pPort;
    // Only the low 32 bits of the counters are kept; the differences below are taken modulo 2^32.
    const auto incoming = (juce::int32)(juce::uint32) port.m_ReceivedCount.load();
    const auto outgoing = (juce::int32)(juce::uint32) port.m_SentCount.load();
    m_TCPServerRunning = IsRunning(port.m_pServer.get());
    m_MulticastReceiverRunning = IsRunning(port.m_pMulticastReceiver.get());
    m_UnicastReceiverRunning = IsRunning(port.m_pUnicastReceiver.get());

    // A last tick of 0 means there is no earlier reading. Without this check the first tick would
    // show the port's whole count so far as one second's traffic.
    if (m_LastTickMs != 0 && m_LastTickMs != nowMs)
    {
        // Wrap-around differences of the low 32 bits, not scaled by the time that really passed.
        m_IncomingPerSecond = (juce::int32)((juce::uint32) incoming - (juce::uint32) m_LastIncoming);
        m_OutgoingPerSecond = (juce::int32)((juce::uint32) outgoing - (juce::uint32) m_LastOutgoing);
    }
    // Stored on the first tick too, since the next one needs a reading to subtract from.
    m_LastTickMs = nowMs;
    m_LastIncoming = incoming;
    m_LastOutgoing = outgoing;

    // The half not being filled is the last completed second.
    const int completed = port.m_CurrentBank.load() ? 0 : HistogramSlots;
    for (int k = 0; k < HistogramSlots; ++k)
        m_Histogram[(size_t) k] = port.m_Histogram[completed + k].load(std::memory_order_relaxed);
    // Built once per tick, so repaints in between reuse the path.
    m_HistogramPath = BuildHistogramPath(m_Histogram);
}

// Turns each non-empty slot into a vertical line at x = slot, centred on y = 0 and as long as its
// count. A count of 5 runs from 2 to -3, a count of 1 from 0 to -1. Empty slots add nothing, so a
// second without traffic gives an empty path.
juce::Path Diag_NetworkSpy_InterfaceList::Stats::BuildHistogramPath(const Histogram& histogram)
{
    juce::Path path;
    for (int k = 0; k < HistogramSlots; ++k)
    {
        const auto v = (juce::int64) histogram[(size_t) k];
        if (v == 0)
            continue;
        const auto top = (float) (v / 2);
        path.addLineSegment({ (float) k, top, (float) k, (float) (v / 2 - v) }, 1.0f);
    }
    return path;
}

//==============================================================================
Diag_NetworkSpy_InterfaceList::Diag_NetworkSpy_InterfaceList()
    : SharedTimer("Diag_NetworkSpy_InterfaceList"),
      MessageHandler({ NetworkModelMessageTypes::OnConnect, NetworkModelMessageTypes::OnDisconnect,
                       NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange })
{
    auto& header = m_Table.getHeader();
    // A maximum width of -1 means no upper limit.
    for (const auto& c : kInterfaceColumns)
        header.addColumn(c.header, c.id, c.width, Diag_TableColumn::MinimumWidth, -1);
    header.setStretchToFitActive(true);
    m_Table.setHeaderHeight(kInterfaceHeaderHeight);
    addAndMakeVisible(m_Table);
    setSize(800, 400);
}

Diag_NetworkSpy_InterfaceList::~Diag_NetworkSpy_InterfaceList()
{
    // The timer callback walks the rows, so it is stopped before they are deleted.
    stop();
    m_Rows.clear();
}

void Diag_NetworkSpy_InterfaceList::StartMonitoring()
{
    _Rebuild();
    startTimeLoop(RefreshPeriodMs);
}

void Diag_NetworkSpy_InterfaceList::StopMonitoring()
{
    stop();
}

// Replaces all rows, so every rate starts again without an earlier reading. With host adapters A,
// B and C and one port on B, the result is B as an engine row, then A and C as host rows.
void Diag_NetworkSpy_InterfaceList::_Rebuild()
{
    m_Rows.clear();

    std::vector<CNM::NetworkInterface> found;
    CNM::Native_Network_FindAllInterfaces(found, true);
    CNM::NetworkInterfaceList hosts;
    for (const auto& itf : found)
        hosts.Add(itf);
    hosts.Sort();
    // Host interfaces not yet matched to a port. The pointers refer to entries of the local list,
    // so they are collected after the sort and not kept beyond this method.
    juce::Array<CNM::NetworkInterface*> left;
    for (int i = 0; i < hosts.GetInterfaceCount(); ++i)
        left.add(hosts.GetInterface(i));

    // Without a network model every host interface ends up in the second group.
    if (auto* model = NetworkModel::m_pInstance)
    {
        auto& ports = model->GetEngine().GetPorts();
        // One counted reference at a time, each taken under the port list's lock.
        for (int i = 0; i < ports.GetPortCount(); ++i)
        {
            auto port = ports.GetPort(i);
            // The port list may have shrunk since its count was read.
            if (port == nullptr)
                continue;
            auto* row = m_Rows.add(new Stats());
            row->m_IsEnginePort = true;
            // A stopped port, or one without a sender, is shown with a default address.
            const bool hasSender = port->m_pSender != nullptr && ! port->IsStopped();
            row->m_Address = NetworkModelDevice::TextFromDevice(
                (hasSender ? port->m_pSender->GetLocalAddress() : CNM::IPAddress()).toString());
            if (auto* itf = port->GetInterface())
            {
                const auto fullName = itf->GetAdapterFullName();
                row->m_FullName = NetworkModelDevice::TextFromDevice(fullName);
                for (int h = 0; h < left.size(); ++h)
                    if (left[h]->GetAdapterFullName() == fullName)
                    {
                        // A matched adapter must not appear again among the host rows. The loop
                        // ends here because removal shifts the later entries, so one port takes
                        // out at most one interface.
                        left.remove(h);
                        break;
                    }
            }
            // The row keeps its reference, so the port's counters and threads can still be read
            // until the row is deleted.
            row->m_pPort = port;
        }
    }

    for (auto* itf : left)
    {
        auto* row = m_Rows.add(new Stats());
        row->m_Address = NetworkModelDevice::TextFromDevice(itf->m_Address.toString());
        row->m_FullName = NetworkModelDevice::TextFromDevice(itf->GetAdapterFullName());
    }

    m_Table.updateContent();
    m_Table.repaint();
}

void Diag_NetworkSpy_InterfaceList::sharedTimerCallback()
{
    for (auto* row : m_Rows)
        row->On1sTimer();
    m_Table.updateContent();
    m_Table.repaint();
}

void Diag_NetworkSpy_InterfaceList::OnMessage(MessageBaseClass* message)
{
    switch (message->GetTypeId())
    {
        case NetworkModelMessageTypes::OnConnect:
        case NetworkModelMessageTypes::OnDisconnect:
        case NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange:
            // Only a running panel is restarted; a message arriving while it is stopped must not
            // start the timer. Stopping first keeps ticks away from the rows while they are
            // replaced.
            if (IsArmed())
            {
                stop();
                StartMonitoring();
            }
            break;
        default: break;
    }
}

int Diag_NetworkSpy_InterfaceList::getNumRows()
{
    return m_Rows.size();
}

juce::String Diag_NetworkSpy_InterfaceList::GetCellText(int rowNumber, int columnId) const
{
    const auto* row = m_Rows[rowNumber];
    if (row == nullptr)
        return {};
    switch (columnId)
    {
        case CID_Name: return row->m_FullName;
        case CID_IP: return row->m_Address;
        case CID_PhysNW: return row->m_PhysicalNetwork;
        case CID_TCPServer: return YesNo(row->m_TCPServerRunning);
        case CID_MulticastReceiver: return YesNo(row->m_MulticastReceiverRunning);
        case CID_UDPReceiver: return YesNo(row->m_UnicastReceiverRunning);
        case CID_InPerSecond: return juce::String(row->m_IncomingPerSecond);
        case CID_OutPerSecond: return juce::String(row->m_OutgoingPerSecond);
        // The histogram column ends here with an empty text; paintCell draws its path instead.
        default: return {};
    }
}

juce::Colour Diag_NetworkSpy_InterfaceList::GetCellColour(int rowNumber, int columnId) const
{
    const auto* row = m_Rows[rowNumber];
    if (columnId != CID_Name || row == nullptr)
        return juce::Colours::white;
    // Green marks an engine port and red a host interface without one; only the name column is
    // coloured this way.
    return row->m_IsEnginePort ? juce::Colours::green : juce::Colours::indianred;
}

juce::AffineTransform Diag_NetworkSpy_InterfaceList::GetHistogramTransform(const juce::Path& path, int width,
                                                                           int height)
{
    const float h = path.getBounds().getHeight();
    // Three point pairs define the mapping: x from 0 to HistogramSlots covers the cell's width,
    // and y from -(h + 2) to h + 2 covers its height, which puts y = 0 in the middle. With h = 10,
    // 24 units fill the cell, so a bar of 10 takes 10/24 of it. The scale follows each row's own
    // h, so bar heights compare within a row, not between rows.
    return juce::AffineTransform::fromTargetPoints(0.0f, -(h + 2.0f), 0.0f, 0.0f,        //
                                                   0.0f, h + 2.0f, 0.0f, (float) height, //
                                                   (float) HistogramSlots, h + 2.0f, (float) width, (float) height);
}

void Diag_NetworkSpy_InterfaceList::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                                              bool)
{
    const auto* row = m_Rows[rowNumber];
    if (row == nullptr)
        return;
    if (columnId == CID_Histogram && ! row->m_HistogramPath.isEmpty())
    {
        g.setColour(juce::Colours::white);
        g.strokePath(row->m_HistogramPath, juce::PathStrokeType(1.0f),
                     GetHistogramTransform(row->m_HistogramPath, width, height));
    }
    g.setColour(GetCellColour(rowNumber, columnId));
    g.drawText(GetCellText(rowNumber, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::String Diag_NetworkSpy_InterfaceList::getCellTooltip(int, int columnId)
{
    // The tooltip depends on the column alone; an unknown column id gives an empty one.
    for (const auto& c : kInterfaceColumns)
        if (c.id == columnId)
            return c.tooltip;
    return {};
}

void Diag_NetworkSpy_InterfaceList::resized()
{
    m_Table.setBounds(getLocalBounds());
}
