#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

#include "protocol/CNMInstanceID.h"

/** The transfers to devices, for the diagnostics window: each transfer started (firmware image or
    configuration file) and every chunk a device asked for. Records only while enabled (the window is open) and
    keeps the newest MaxItems transfers. Written on the message thread (transfers) and on the engine's receive
    threads (chunk requests); read by the diagnostics window every 500 ms. A member of the engine bridge. Each
    transfer keeps running figures of its requests, not the requests: a copy stays small. */
class NetworkModelFileTransferMonitor
{
public:
    /** A transfer's chunk requests as running figures, what the diagnostics row shows of them: the memory they
        take stays bounded however many requests a device sends. */
    struct ChunkFigures
    {
        /** Delays (ms) counted apart for the histogram; a new one past them counts with the nearest kept one. */
        static constexpr int MaxDelayValues = 1024;

        juce::int64 count = 0; // requests
        juce::uint32 firstOffset = 0, lastOffset = 0;
        juce::int64 lastTime = 0; // ms since 1970, of the last request
        juce::int64 delaySum = 0; // of the delays between consecutive requests
        int shortestDelay = -1, longestDelay = -1;
        juce::int64 badSteps = 0;                             // steps that differ from the chunk size
        juce::int64 retries = 0;                              // requests at or before the previous offset
        std::vector<std::pair<int, juce::int64>> delayCounts; // by delay, ascending; at most MaxDelayValues

        /** Adds a request at time (ms since 1970); chunkSize as the transfer knows it by then. */
        void Add(juce::uint32 offset, juce::int64 time, int chunkSize);

    private:
        void _CountDelay(int delay);
    };

    /** One recorded transfer. */
    struct Transfer
    {
        CNM::InstanceID device;
        bool firmware = false;
        int fileId = 0;
        juce::uint32 size = 0;
        int chunkStep = 0; // offset of the second request minus the first, 0 until then
        juce::String deviceName;
        int state = 0; // State_…
        juce::int64 started = 0;
        ChunkFigures chunks;
    };

    class Item : public juce::ReferenceCountedObject, public Transfer
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Item>;
    };

    enum State
    {
        State_Started = 0,
        State_InProgress = 1,
        State_LastChunkRequested = 2
    };

    /** The oldest transfer is forgotten past this many. */
    static constexpr int MaxItems = 100;

    NetworkModelFileTransferMonitor() = default;
    ~NetworkModelFileTransferMonitor();

    void InitiateFileTransfer(const CNM::InstanceID& device, bool firmware, int fileId, juce::uint32 size);
    /** A device asked for a chunk of the file with this id (any file, ours or not), now or at timeMs. */
    void OnChunkRequest(const CNM::InstanceID& device, juce::uint32 fileId, juce::uint32 offset);
    void OnChunkRequest(const CNM::InstanceID& device, juce::uint32 fileId, juce::uint32 offset, juce::int64 timeMs);

    /** Forgets every recorded transfer and keeps the flag: nothing is recorded while it is off. */
    void Enable(bool enable);
    bool IsEnabled() const;

    /** Reads and clears the changed flag. */
    bool TakeChanged();
    /** Copies of the recorded transfers, in order of initiation. */
    std::vector<Transfer> GetItems() const;
    /** Names the device in its recorded transfers that have no name yet (the readers only hold copies). */
    void SetDeviceName(const CNM::InstanceID& device, const juce::String& name);

    /** The instance id's 32-bit hash: the first byte, then h * 127 + b for each following byte. */
    static juce::uint32 HashOf(const CNM::InstanceID& id) noexcept;
    static juce::uint64 MakeKey(juce::uint32 fileId, const CNM::InstanceID& device) noexcept;

private:
    mutable juce::CriticalSection m_Lock; // guards m_Items, the flags and every item's fields
    juce::ReferenceCountedArray<Item> m_Items;
    bool m_Enabled = false;
    bool m_Changed = false;
    juce::CriticalSection m_KeyLock;      // guards m_Keys; taken only inside m_Lock
    std::map<juce::uint64, Item*> m_Keys; // not owning: m_Items owns the items

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFileTransferMonitor)
};
