/*
 * Lets the user pick network interfaces, grouped by the physical networks that discovery traffic
 * reveals. Each interface gets a multicast listener whose thread puts records into a shared queue;
 * the page's timer drains it on the message thread, feeds the grouping and rebuilds the tree when
 * the grouping asks for it. Ticks are turned into a list of names that are off, which the popup
 * stores when it closes. Listeners are reference counted and stopped with a bounded wait, and
 * those still running then are handed to a process-wide holder.
 */
#include "tool/settings/PopupSettings_InterfaceSelection.h"

#include "foundation/TarvikSettings.h"
#include "network/CNMWrapper.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMTime.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/settings/PopupSettings.h"
#include "tool/settings/PopupSettingsPages.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace
{
namespace Texts
{
const char* const enableAll = "ENABLE ALL";
const char* const network = "NETWORK ";
const char* const loopback = "127.0.0.1";
} // namespace Texts

constexpr int kInterfaceIndent = 2;
constexpr int kImageNotTicked = 12330;
constexpr int kImageTicked = 12331;

// Interface names in the list and in the discovery records both pass through here, so they can be
// compared as equal strings.
juce::String ToJuce(const CNM::String& text)
{
    return NetworkModelDevice::TextFromDevice(text);
}

// Both image ids start at 0, which the headers keep; BuildEntries sets the tick images on the
// interface entries.
KDropdownListItem::Ptr MakeEntry(int id, const juce::String& text, bool header)
{
    KDropdownListItem::Ptr item = new KDropdownListItem(id, nullptr);
    item->displayText = text;
    item->isHeader = header;
    item->unselectedImageID = 0;
    item->selectedImageID = 0;
    return item;
}

/** Removes every copy of the name; true when there was one. */
bool TakeName(juce::StringArray& names, const juce::String& name)
{
    const int before = names.size();
    names.removeString(name);
    return names.size() != before;
}

} // namespace

//==============================================================================
/** What the listeners heard, shared between them and the page: a listener that outlives the page still has
    somewhere to put its records. */
struct PopupSettings_InterfaceSelection::DiscoveryQueue : CNM::ReferenceCountedObject
{
    // Carries the name rather than a pointer to the interface, so a record stays valid after the
    // listener or the interface list is gone.
    struct Record
    {
        CNM::InstanceID instanceID;
        juce::String interfaceName;
    };

    void Add(Record record)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // After Close a late record is dropped, so a listener that is still ending cannot fill a
        // queue nobody reads.
        if (m_Open)
            m_Records.push_back(std::move(record));
    }

    /** The oldest record, or false when there is none. */
    bool Take(Record& record)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Records.empty())
            return false;
        record = std::move(m_Records.front());
        m_Records.pop_front();
        return true;
    }

    // Unlike Close this leaves the queue open, so the page can go on using it with its next set of
    // listeners.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Records.clear();
    }

    /** No more records are kept. */
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = false;
        m_Records.clear();
    }

private:
    std::mutex m_Lock; // guards m_Records and m_Open
    std::deque<Record> m_Records;
    bool m_Open = true;
};

//==============================================================================
/** Listens for discovery multicast on one interface ("CNM:MCReceiver") and queues what it hears. */
class PopupSettings_InterfaceSelection::NICMulticastReceiver : public CNM::MulticastReceiver,
                                                               public CNM::MulticastReceiver::Listener
{
public:
    // Keeps its own copy of the interface and a counted reference to the queue, so it needs
    // nothing from the page once it is built.
    NICMulticastReceiver(const CNM::NetworkInterface& itf, CNM::ReferenceCountedObjectPointer<DiscoveryQueue> queue)
        : m_Interface(itf), m_InterfaceName(ToJuce(itf.GetAdapterFullName())), m_Queue(std::move(queue))
    {
        SetListener(this);
    }

    ~NICMulticastReceiver() override { SetListener(nullptr); }

    /** One attempt to listen; counts the attempts. */
    bool TryStart()
    {
        // Counted before the outcome is known, so a refused attempt uses up one of StartAttempts
        // as well.
        ++m_Attempts;
        m_Listening = StartListeningMultiCast(&m_Interface, CNM::IPAddress(NetworkModel::DiscoveryGroup),
                                              NetworkModel::DiscoveryPort, CNM::InstanceID());
        return m_Listening;
    }

    bool IsListening() const noexcept { return m_Listening; }
    int GetAttempts() const noexcept { return m_Attempts; }

    // Runs on the receiver's network thread, so it touches only the constant name and the locked
    // queue, and no component. Messages that are not discovery messages, or whose identity is not
    // admitted, are ignored.
    void OnMulticastReceived_NetworkThread(CNM::NetworkInterface*, CNM::BaseMsg* msg, const CNM::IPAddress&,
                                           const CNM::InstanceID&, uint32_t) override
    {
        if (msg == nullptr || msg->GetType() != CNM::MsgType::Discovery)
            return;
        auto* discovery = dynamic_cast<CNM::MsgDiscovery*>(msg);
        if (discovery == nullptr || ! CNMWrapper::IsAdmitted(discovery->m_Identity))
            return;
        m_Queue->Add({ discovery->m_Identity.InstanceID, m_InterfaceName });
    }

private:
    CNM::NetworkInterface m_Interface; // the socket's thread reads it until the listener ends
    const juce::String m_InterfaceName;
    const CNM::ReferenceCountedObjectPointer<DiscoveryQueue> m_Queue;
    int m_Attempts = 0;
    bool m_Listening = false;
};

namespace
{
/** A process-wide home for listeners that did not end within the wait: they end on their own thread and are
    released here once they have, so nothing waits for them on the message thread. */
class StoppingReceivers : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    using Receiver = CNM::ReferenceCountedObjectPointer<PopupSettings_InterfaceSelection::NICMulticastReceiver>;

    static void Adopt(Receiver receiver)
    {
        // Created on first use. Being a DeletedAtShutdown object, it is deleted by JUCE when the
        // application shuts down.
        if (m_pInstance == nullptr)
            m_pInstance = new StoppingReceivers();
        // The time of adoption is kept per receiver, so each one has its own time-out in
        // timerCallback.
        m_pInstance->m_Receivers.push_back({ std::move(receiver), CNM::GetMillisecondCounter() });
        m_pInstance->startTimer(100);
    }

private:
    struct Entry
    {
        Receiver receiver;
        uint32_t adoptedMs;
    };

    StoppingReceivers() = default;

    ~StoppingReceivers() override
    {
        stopTimer();
        // Shutting down: whatever is left gets the engine's own time-out.
        for (auto& entry : m_Receivers)
            while (! entry.receiver->FinishStop())
                CNM::SleepMs(10);
        m_Receivers.clear();
        m_pInstance = nullptr;
    }

    void timerCallback() override;

    static inline StoppingReceivers* m_pInstance = nullptr;
    std::vector<Entry> m_Receivers;
};
} // namespace

void StoppingReceivers::timerCallback()
{
    // The difference to adoptedMs is unsigned, so it survives the counter wrapping: adopted at
    // 4294967280 and checked at 20 gives 36 ms.
    const auto now = CNM::GetMillisecondCounter();
    m_Receivers.erase(std::remove_if(m_Receivers.begin(), m_Receivers.end(),
                                     [now](Entry& entry) {
                                         auto& receiver = *entry.receiver;
                                         if (receiver.isThreadRunning())
                                         {
                                             if (now - entry.adoptedMs < CNM::MulticastReceiver::kStopTimeoutMs)
                                                 return false;
                                             // Stuck past the engine's own time-out: it is cancelled, as the
                                             // engine does, without a wait.
                                             receiver.stopThread(0);
                                         }
                                         // True removes the entry and with it this holder's
                                         // reference; false keeps it for the next tick, 100 ms
                                         // later.
                                         return receiver.FinishStop();
                                     }),
                      m_Receivers.end());
    if (m_Receivers.empty())
        stopTimer();
}

//==============================================================================
PopupSettings_InterfaceSelection::PopupSettings_InterfaceSelection(PopupSettings* popup, InterfaceFinder finder)
    : m_pPopup(popup), m_FindInterfaces(finder ? std::move(finder) : InterfaceFinder(&FindHostInterfaces)),
      m_List(this, nullptr, HelpID), m_HelpHandler(this, HelpID), m_Queue(new DiscoveryQueue())
{
    // The provisional height of 35 below is replaced at once, as UpdateInterfaceList ends up in
    // _UpdateListContent, which sizes the page to its list. The queue must exist by then because
    // the listeners share it.
    addAndMakeVisible(m_List);
    setSize(PopupSettingsPages::PageWidth, 35);
    UpdateInterfaceList();
}

PopupSettings_InterfaceSelection::~PopupSettings_InterfaceSelection()
{
    // The timers stop first so no callback starts or reads listeners during the teardown. The
    // queue is closed before the listeners are stopped, so those that outlive the page drop what
    // they still hear.
    stopTimer();
    m_RetryTimer.stopTimer();
    m_Queue->Close();
    m_PhysicalNetworks.Clear();
    _StopAndClearReceivers();
}

void PopupSettings_InterfaceSelection::FindHostInterfaces(std::vector<CNM::NetworkInterface>& result)
{
    CNM::NetworkInterfaceList list;
    list.Reset(); // the engine's own listing and order
    for (int i = 0; i < list.GetInterfaceCount(); ++i)
        result.push_back(*list.GetInterface(i));
}

// Starts over with the current adapters: timers and grouping are reset, the interfaces are listed,
// sorted and filtered, the old listeners are replaced and the tree is rebuilt. The user's unsaved
// ticks survive, since m_UserChoice is not touched.
void PopupSettings_InterfaceSelection::UpdateInterfaceList()
{
    stopTimer();
    m_RetryTimer.stopTimer();
    m_Queue->Clear();
    m_PhysicalNetworks.Clear();

    std::vector<CNM::NetworkInterface> found;
    m_FindInterfaces(found);
    // The position in this order becomes the entry id (FirstInterfaceID plus index), so
    // m_Interfaces must not be reordered without rebuilding the tree. Natural order puts "Ethernet
    // 2" before "Ethernet 10".
    std::stable_sort(found.begin(), found.end(), [](const CNM::NetworkInterface& a, const CNM::NetworkInterface& b) {
        return a.GetAdapterFullName().compareNatural(b.GetAdapterFullName()) < 0;
    });
    // Loopback interfaces are left out of both the list and the listening.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const CNM::NetworkInterface& itf) {
                                   return ToJuce(itf.m_Address.toString()).startsWith(Texts::loopback);
                               }),
                found.end());
    // The old listeners may still be running at this point; each reads its own copy of its
    // interface, so replacing the vector does not disturb them.
    m_Interfaces = std::move(found);

    _StopAndClearReceivers();

    // One attempt each now; an interface that refuses is retried from a timer, so the window never waits.
    bool anyFailed = false;
    for (const auto& itf : m_Interfaces)
    {
        CNM::ReferenceCountedObjectPointer<NICMulticastReceiver> listener(new NICMulticastReceiver(itf, m_Queue));
        // TryStart stands on the left of the or, so it runs for this interface even when an
        // earlier one has failed.
        anyFailed = ! listener->TryStart() || anyFailed;
        m_Listeners.push_back(std::move(listener));
    }
    if (anyFailed)
        m_RetryTimer.startTimer(StartRetryDelayMs);

    _UpdateListContent();
    // Restarted only now, when the listeners and the tree match the new interfaces.
    startTimer(TimerPeriodMs);
}

void PopupSettings_InterfaceSelection::RetryTimer::timerCallback()
{
    m_Page._RetryReceivers();
}

// Gives the listeners that were refused another attempt. The first was made in
// UpdateInterfaceList, so at most StartAttempts - 1 follow here, and the timer stops once no
// listener is left to retry.
void PopupSettings_InterfaceSelection::_RetryReceivers()
{
    bool waiting = false;
    for (auto& listener : m_Listeners)
    {
        if (listener->IsListening() || listener->GetAttempts() >= StartAttempts)
            continue;
        // The count is read after TryStart has raised it, so a refusal on the last attempt does
        // not keep the timer going.
        waiting = ! listener->TryStart() && listener->GetAttempts() < StartAttempts ? true : waiting;
    }
    if (! waiting)
        m_RetryTimer.stopTimer();
}

int PopupSettings_InterfaceSelection::GetListeningCount() const
{
    int count = 0;
    for (auto& listener : m_Listeners)
        count += listener->IsListening() ? 1 : 0;
    return count;
}

void PopupSettings_InterfaceSelection::_StopAndClearReceivers()
{
    // All are asked before any is waited for, so the threads end side by side and the wait is not
    // added up per interface.
    for (auto& listener : m_Listeners)
        listener->RequestStop();

    // Each thread notices within one socket wait (200 ms); the wait here is bounded all the same.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) StopWaitMs;
    auto anyRunning = [this] {
        return std::any_of(m_Listeners.begin(), m_Listeners.end(),
                           [](auto& listener) { return listener->isThreadRunning(); });
    };
    while (anyRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(10);

    for (auto& listener : m_Listeners)
    {
        // FinishStop is called here only for a thread that has ended. A listener still running, or
        // one whose FinishStop gives false, goes to StoppingReceivers, which then shares
        // ownership.
        if (! listener->isThreadRunning() && listener->FinishStop())
            continue;
        StoppingReceivers::Adopt(listener);
    }
    // Drops the page's references; adopted listeners live on through the holder's.
    m_Listeners.clear();
}

// Name k belongs to m_Interfaces[k]. Duplicates are kept so that the indices, and the ids made
// from them, stay in step.
juce::StringArray PopupSettings_InterfaceSelection::_InterfaceNames() const
{
    juce::StringArray names;
    for (const auto& itf : m_Interfaces)
        names.add(ToJuce(itf.GetAdapterFullName()));
    return names;
}

void PopupSettings_InterfaceSelection::timerCallback()
{
    DiscoveryQueue::Record record;
    // Everything queued since the last tick is passed on before Regroup, so one tick rebuilds the
    // tree at most once.
    while (m_Queue->Take(record))
        m_PhysicalNetworks.OnDiscovery(record.instanceID, record.interfaceName);
    // The grouping's own timer would announce this page's grouping as the model's: it stays off.
    m_PhysicalNetworks.stop();
    if (m_PhysicalNetworks.Regroup())
        _UpdateListContent();
}

// Builds the tree from plain data. With interfaces A, B, C, one network numbered 1 holding B, and
// stored names B and X, the root gets A, C and then "NETWORK 1" with B inside; ticked holds
// FirstInterfaceID + 1 and remaining holds X.
PopupSettings_InterfaceSelection::Entries
PopupSettings_InterfaceSelection::BuildEntries(const juce::StringArray& interfaceNames,
                                               const std::vector<PhysicalNetworks::PhysicalNetworkInfo>& networks,
                                               const juce::StringArray& storedNames)
{
    Entries entries;
    entries.tree = new KDropdownListItemCollection();
    entries.remaining = storedNames;
    std::vector<bool> placed((size_t) interfaceNames.size(), false);

    auto root = MakeEntry(RootID, Texts::enableAll, true);
    entries.tree->add(root);

    for (size_t i = 0; i < networks.size(); ++i)
    {
        // Group ids count down from -1: the first network gets -1, the second -2. The text shows
        // the network's own number, which need not match.
        auto group = MakeEntry(-((int) i + 1), Texts::network + juce::String(networks[i].number), true);
        root->children.add(group);
        for (const auto& name : networks[i].names)
        {
            const int k = interfaceNames.indexOf(name);
            // The grouping may know a name that is not in the current list, for instance from a
            // listener of the previous one; it gets no entry.
            if (k < 0)
                continue;
            placed[(size_t) k] = true;
            // Taking the name out here is what leaves only the names without an entry in
            // remaining.
            if (TakeName(entries.remaining, name))
                entries.ticked.add(FirstInterfaceID + k);
            auto entry = MakeEntry(FirstInterfaceID + k, name, false);
            entry->unselectedImageID = kImageNotTicked;
            entry->selectedImageID = kImageTicked;
            group->children.add(entry);
        }
    }

    // Interfaces that hear nothing come first, at the indent of those inside a group.
    int position = 0;
    for (int k = 0; k < interfaceNames.size(); ++k)
    {
        if (placed[(size_t) k])
            continue;
        auto entry = MakeEntry(FirstInterfaceID + k, interfaceNames[k], false);
        entry->minIndent = kInterfaceIndent;
        if (TakeName(entries.remaining, interfaceNames[k]))
            entries.ticked.add(FirstInterfaceID + k);
        // Inserting at a rising position puts these before the groups already added while keeping
        // their own order: A goes to 0, C to 1, and the group moves to 2.
        root->children.insert(position++, entry);
    }
    return entries;
}

// Returns the remaining names plus those of the unticked interfaces, without doubles. For A, B, C
// with the ids of A and C ticked and X remaining, the result is X, B. Ids of headers in tickedIds
// have no effect, and interfaces beyond LastInterfaceID are not listed as off.
juce::StringArray PopupSettings_InterfaceSelection::CollectOffNames(const juce::Array<int>& tickedIds,
                                                                    const juce::StringArray& interfaceNames,
                                                                    const juce::StringArray& remaining)
{
    juce::StringArray names = remaining;
    for (int k = 0; k < interfaceNames.size() && FirstInterfaceID + k <= LastInterfaceID; ++k)
        if (! tickedIds.contains(FirstInterfaceID + k))
            names.addIfNotAlreadyThere(interfaceNames[k]);
    return names;
}

// The names in m_RemainingStoredNames are added so that an interface that was off and is absent
// now is still off when it returns.
juce::StringArray PopupSettings_InterfaceSelection::GetSelectionToStore()
{
    juce::Array<int> ticked;
    FlatList::_FindSelectedIDs(m_List.GetTree(), ticked);
    return CollectOffNames(ticked, _InterfaceNames(), m_RemainingStoredNames);
}

void PopupSettings_InterfaceSelection::OnChange(EditionCallbackSource*)
{
    // Kept in the page only, for later rebuilds; the popup writes the settings when it closes.
    m_UserChoice = GetSelectionToStore();
    m_UserChanged = true;
}

void PopupSettings_InterfaceSelection::_UpdateListContent()
{
    const auto names = _InterfaceNames();
    juce::Array<int> ticked;
    // Emptied on each rebuild and filled again below, so a name leaves it as soon as its interface
    // is listed.
    m_RemainingStoredNames.clear();
    if (m_UserChanged || TarvikSettings::HasNetworkInterfacesOff())
    {
        // Every interface is on unless turned off, also one that appeared since; a regroup while the user is
        // choosing keeps their ticks, not those stored before.
        const auto off = m_UserChanged ? m_UserChoice : TarvikSettings::GetNetworkInterfacesOff();
        // An off name without an interface cannot be shown, so it is set aside here and
        // GetSelectionToStore puts it back.
        for (const auto& name : off)
            if (! names.contains(name))
                m_RemainingStoredNames.addIfNotAlreadyThere(name);
        for (int k = 0; k < names.size(); ++k)
            if (! off.contains(names[k]))
                ticked.add(FirstInterfaceID + k);
    }
    else
    {
        // The inclusion list of older versions, until the popup closes and stores what is off instead.
        const auto included = TarvikSettings::GetNetworkInterfaces();
        // Here a listed name means on. m_RemainingStoredNames stays empty because it holds names
        // that are off, which this list does not contain.
        for (int k = 0; k < names.size(); ++k)
            if (included.contains(names[k]))
                ticked.add(FirstInterfaceID + k);
    }
    // Nothing ticked is searched as everything (the network model falls back to every interface): shown so.
    const bool everything = ticked.isEmpty() || ticked.size() == names.size();
    // No stored names are passed, so the tree's own ticked and remaining lists stay empty; the
    // ticks worked out above are applied further down.
    auto entries = BuildEntries(names, m_PhysicalNetworks.GetPhysicalNetworks(), {});
    m_Entries = entries.tree;
    m_List.Update(m_Entries);

    if (m_List.getNumRows() > 0)
    {
        // Selection goes from clean entries to the root or the single interfaces, and the group
        // headers come last because their state is derived from the entries below them.
        FlatList::_ClearSelection(m_Entries.get());
        if (everything)
            FlatList::_SelectID(m_Entries.get(), RootID); // the root comes first: everything
        for (int id : ticked)
            FlatList::_SelectID(m_Entries.get(), id);
        FlatList::_UpdateGroupHeaderSelection(m_Entries.get());
        m_List.repaint();
    }

    int height = 0, unused = 0;
    m_List.getIdealSize(height, unused);
    // The height must be set before RefreshList, since the popup's row reads it from the page when
    // it works out its own.
    setSize(PopupSettingsPages::PageWidth, height);
    if (m_pPopup != nullptr)
        m_pPopup->RefreshList();
}

void PopupSettings_InterfaceSelection::resized()
{
    m_List.setBounds(getLocalBounds());
}
