#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMWorkingThreadManager.h"
#include "tool/diagnostics/Diag_Base.h"

namespace CNM
{
class WorkingThread;
}

/** "Threads": every protocol engine thread with its running, stop-request and killed flags and its state
    code. Its ThreadMonitor is the engine thread registry's listener for the panel's whole life, also while
    the window is hidden; the table refreshes on the message thread. */
class Diag_Threads : public Diag_Base, public juce::AsyncUpdater, public juce::TableListBoxModel
{
public:
    static const char* const DestroyedText;

    enum ColumnIds
    {
        CID_Name = 1,
        CID_Address,
        CID_ID,
        CID_Running,
        CID_ShouldExit,
        CID_Killed,
        CID_Status
    };

    /** Records the registry's threads: called on the thread that reports an event, with the registry's lock
        held; takes its own lock after it (registry, then monitor). */
    class ThreadMonitor : public CNM::WorkingThreadManager::Listener
    {
    public:
        /** One thread as last seen; the address only identifies it and is never followed. */
        struct Item
        {
            const CNM::WorkingThread* thread = nullptr;
            juce::String name;
            juce::uint32 id = 0;
            bool running = false;
            bool stopRequested = false;
            bool killed = false;
            juce::String status;

            bool IsDestroyed() const { return status == DestroyedText; }
        };

        /** The records of threads that have left the registry beyond this many go, oldest first. */
        static constexpr int MaxDestroyedItems = 1000;

        explicit ThreadMonitor(Diag_Threads& panel);
        /** Detaches from the registry: no call reaches the monitor once it returns. */
        ~ThreadMonitor() override;

        void WTM_OnThreadRegister(CNM::WorkingThread*) override { _Update(); }
        void WTM_OnThreadUnregister(CNM::WorkingThread*) override { _Update(); }
        void WTM_OnThreadLoopEntry(CNM::WorkingThread*) override { _Update(); }
        void WTM_OnThreadLoopExit(CNM::WorkingThread*) override { _Update(); }
        void WTM_OnThreadKilled(CNM::WorkingThread* thread) override;
        void WTM_OnThreadStopped(CNM::WorkingThread*) override { _Update(); }

        int GetNumItems() const;
        /** A copy of a record; an empty one outside the list. */
        Item GetItem(int index) const;

    private:
        /** The live record of a thread, made when there is none; the registry's lock is held. */
        Item& _FindOrCreate(const CNM::WorkingThread* thread);
        void _Update();
        void _DropOldDestroyed();

        Diag_Threads& m_Panel;
        CNM::CriticalSection m_Lock; // guards m_Items
        std::vector<Item> m_Items;   // in order of first sight
    };

    Diag_Threads();
    ~Diag_Threads() override;

    void StartMonitoring() override;
    void StopMonitoring() override;

    void handleAsyncUpdate() override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged(int) override {}

    void resized() override;

    static juce::String GetCellText(const ThreadMonitor::Item& item, int columnId);

    ThreadMonitor& GetMonitor() noexcept { return *m_pMonitor; }
    juce::TableListBox& GetTable() noexcept { return m_Table; }
    bool IsMonitoring() const noexcept { return m_Monitoring.load(); }

private:
    juce::TableListBox m_Table { {}, this };
    std::atomic<bool> m_Monitoring { false }; // read by the engine's threads
    std::unique_ptr<ThreadMonitor> m_pMonitor;

    JUCE_DECLARE_NON_COPYABLE(Diag_Threads)
};
