/*
 * Keeps a history of the protocol engine's threads and shows it as a table. The thread registry
 * calls the ThreadMonitor on the thread that reports an event, and the monitor compares its
 * records with the registry's present list under m_Lock. If something changed while the panel
 * monitors, it posts an async update, and the message thread redraws the table from copies of the
 * records. A thread that leaves the registry keeps its record, marked as destroyed, until too many
 * of those pile up.
 */
#include "tool/diagnostics/Diag_Threads.h"

#include "protocol/CNMWorkingThread.h"
#include "widgets/look/ColourPalette.h"

#include <algorithm>

// Also the marker that IsDestroyed() compares the status with. No live status can equal it, since
// StatusText() begins each with "0x".
const char* const Diag_Threads::DestroyedText = "Destroyed";

namespace
{
struct Column
{
    int id;
    const char* header;
    int width;
    juce::Justification justification;
};
const Column kColumns[] = {
    { Diag_Threads::CID_Name, "Name", 120, juce::Justification::centredLeft },
    { Diag_Threads::CID_Address, "Address", 120, juce::Justification::centredLeft },
    { Diag_Threads::CID_ID, "ID", 120, juce::Justification::centredLeft },
    { Diag_Threads::CID_Running, "Running", 60, juce::Justification::centred },
    { Diag_Threads::CID_ShouldExit, "Should Exit", 60, juce::Justification::centred },
    { Diag_Threads::CID_Killed, "Killed", 60, juce::Justification::centred },
    { Diag_Threads::CID_Status, "Status", 60, juce::Justification::centredLeft },
};
constexpr int kMinimumWidth = 30;
constexpr int kHeaderHeight = 20;

// The step through uint32 keeps a negative code at eight digits: -1 becomes 0xffffffff, where
// widening it directly to int64 would extend the sign and give sixteen.
juce::String StatusText(const CNM::WorkingThread& thread)
{
    return "0x" + juce::String::toHexString((juce::int64)(juce::uint32) thread.getStateCode());
}

bool IsRunning(const CNM::WorkingThread& thread)
{
    return thread.isThreadRunning() && thread.hasThreadHandle();
}
} // namespace

//==============================================================================
Diag_Threads::ThreadMonitor::ThreadMonitor(Diag_Threads& panel) : m_Panel(panel) {}

Diag_Threads::ThreadMonitor::~ThreadMonitor()
{
    // Taken under the registry's lock, which every listener call holds: none runs on after this.
    CNM::WorkingThreadManager::getInstance()->SetListener(nullptr);
}

// Needs m_Lock held as well. The reference points into m_Items and holds only until a record is
// added or erased. A new record is read from the thread, which must still exist.
Diag_Threads::ThreadMonitor::Item& Diag_Threads::ThreadMonitor::_FindOrCreate(const CNM::WorkingThread* thread)
{
    // A record whose thread has gone is history: a new thread at the same address gets a record of its own.
    for (auto& item : m_Items)
        if (item.thread == thread && ! item.IsDestroyed())
            return item;

    Item item;
    item.thread = thread;
    item.name = juce::String::fromUTF8(thread->getThreadName().c_str());
    item.id = thread->getThreadId();
    item.running = IsRunning(*thread);
    item.stopRequested = thread->threadShouldExit();
    item.status = StatusText(*thread);
    m_Items.push_back(item);
    return m_Items.back();
}

// Compares the whole registry with the records, whichever thread the event was about. With records
// A and B and a registry of B and C, B is refreshed, C is appended at index 2, and A, which was
// not seen, is marked as destroyed.
void Diag_Threads::ThreadMonitor::_Update()
{
    auto* registry = CNM::WorkingThreadManager::getInstance();
    bool changed = false;
    {
        CNM::ScopedLock l(m_Lock);
        std::vector<bool> seen(m_Items.size(), false);
        for (auto* thread : registry->GetThreadsLocked())
        {
            auto& item = _FindOrCreate(thread);
            const auto index = (size_t) (&item - m_Items.data());
            // A new record already holds the thread's present state, so the comparison below may
            // find no difference; the index past the end of seen is what reveals it.
            if (index >= seen.size())
            {
                seen.resize(index + 1, false);
                changed = true; // a new record
            }
            seen[index] = true;

            const bool running = IsRunning(*thread);
            const bool stopRequested = thread->threadShouldExit();
            const auto status = StatusText(*thread);
            // The id is set when the thread enters its loop, after the record may have been made.
            const auto id = thread->getThreadId();
            if (running != item.running || stopRequested != item.stopRequested || status != item.status
                || id != item.id)
            {
                item.running = running;
                item.stopRequested = stopRequested;
                item.status = status;
                item.id = id;
                changed = true;
            }
        }

        for (size_t i = 0; i < m_Items.size(); ++i)
            if (! seen[i] && ! m_Items[i].IsDestroyed())
            {
                m_Items[i].status = DestroyedText;
                changed = true;
            }
        // Comes last because erasing shifts the records away from their places in seen.
        _DropOldDestroyed();
    }

    // Posted after m_Lock is released. While the panel isn't monitoring, the records still change
    // and StartMonitoring() brings the table up to date.
    if (changed && m_Panel.IsMonitoring())
        m_Panel.triggerAsyncUpdate();
}

void Diag_Threads::ThreadMonitor::_DropOldDestroyed()
{
    auto destroyed = std::count_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return i.IsDestroyed(); });
    if (destroyed <= MaxDestroyedItems)
        return;
    // Works from the front, so the records first seen go first: of 1002 destroyed ones, two go and
    // 1000 stay. The counter is captured by reference because the algorithm may copy the
    // predicate.
    m_Items.erase(std::remove_if(m_Items.begin(), m_Items.end(),
                                 [&destroyed](const Item& i) {
                                     if (destroyed <= MaxDestroyedItems || ! i.IsDestroyed())
                                         return false;
                                     --destroyed;
                                     return true;
                                 }),
                  m_Items.end());
}

void Diag_Threads::ThreadMonitor::WTM_OnThreadKilled(CNM::WorkingThread* thread)
{
    if (thread == nullptr)
        return;
    {
        CNM::ScopedLock l(m_Lock);
        // _Update() never clears this flag, so it stays with the record after the thread is gone.
        _FindOrCreate(thread).killed = true;
    }
    if (m_Panel.IsMonitoring())
        m_Panel.triggerAsyncUpdate();
}

int Diag_Threads::ThreadMonitor::GetNumItems() const
{
    CNM::ScopedLock l(m_Lock);
    return (int) m_Items.size();
}

Diag_Threads::ThreadMonitor::Item Diag_Threads::ThreadMonitor::GetItem(int index) const
{
    CNM::ScopedLock l(m_Lock);
    // Records can be dropped between the table's row count and its painting, so a stale row gets
    // an empty item. A copy stays valid when an engine thread changes m_Items after the lock is
    // released.
    return index >= 0 && (size_t) index < m_Items.size() ? m_Items[(size_t) index] : Item();
}

//==============================================================================
Diag_Threads::Diag_Threads() : m_pMonitor(std::make_unique<ThreadMonitor>(*this))
{
    auto& header = m_Table.getHeader();
    for (const auto& c : kColumns)
        header.addColumn(c.header, c.id, c.width, kMinimumWidth);
    m_Table.setHeaderHeight(kHeaderHeight);
    addAndMakeVisible(m_Table);
    setOpaque(true);

    auto* registry = CNM::WorkingThreadManager::getInstance();
    // Attached before the first pass so that the pass reaches the monitor. Null will do as the
    // thread below, since the loop-entry handler ignores its argument.
    registry->SetListener(m_pMonitor.get());
    // A first pass over the threads that exist already.
    registry->NotifyThreadLoopEntry(nullptr);
}

Diag_Threads::~Diag_Threads()
{
    // The order matters: once the monitor is gone it can post no more updates, so the cancel
    // leaves none behind. Cancelling first would let a late event post another.
    StopMonitoring();
    m_pMonitor.reset();
    cancelPendingUpdate();
}

void Diag_Threads::StartMonitoring()
{
    // Set before the refresh, so that a change arriving in between posts its own update instead of
    // going unshown.
    m_Monitoring = true;
    m_Table.updateContent();
    m_Table.repaint();
}

void Diag_Threads::StopMonitoring()
{
    m_Monitoring = false;
}

void Diag_Threads::handleAsyncUpdate()
{
    m_Table.updateContent();
    m_Table.repaint();
}

int Diag_Threads::getNumRows()
{
    return m_pMonitor->GetNumItems();
}

void Diag_Threads::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    g.fillAll(findColour(rowIsSelected        ? CPID_SelectedWidgetOptionContent_Bkg
                         : rowNumber % 2 != 0 ? CPID_WidgetOptionContent_Bkg1
                                              : CPID_WidgetOptionContent_Bkg0));
}

juce::String Diag_Threads::GetCellText(const ThreadMonitor::Item& item, int columnId)
{
    const auto mark = [](bool set) { return set ? juce::String("*") : juce::String(); };
    switch (columnId)
    {
        case CID_Name: return item.name;
        case CID_Address: return "0x" + juce::String::toHexString((juce::pointer_sized_int) item.thread);
        case CID_ID: return "0x" + juce::String::toHexString((juce::int64) item.id);
        case CID_Running: return mark(item.running);
        case CID_ShouldExit: return mark(item.stopRequested);
        case CID_Killed: return mark(item.killed);
        case CID_Status: return item.status;
        default: return {};
    }
}

void Diag_Threads::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    const auto item = m_pMonitor->GetItem(rowNumber);
    auto justification = juce::Justification(juce::Justification::centredLeft);
    for (const auto& c : kColumns)
        if (c.id == columnId)
            justification = c.justification;
    g.setColour(findColour(rowIsSelected ? CPID_SelectedWidgetOptionContent_Fg : CPID_WidgetOptionContent_Fg));
    // Leaves 2 pixels free on each side: a 60 pixel column has 56 for its text.
    g.drawText(GetCellText(item, columnId), 2, 0, width - 4, height, justification, true);
}

void Diag_Threads::resized()
{
    m_Table.setBounds(getLocalBounds());
}
