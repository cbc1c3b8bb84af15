#pragma once

#include "foundation/KDropdownListItem.h"
#include "network/PhysicalNetworks.h"
#include "protocol/CNMMulticastReceiver.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/lists/FlatList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class PopupSettings;

/** The "Network Interface Selection" section of the preferences: the host's interfaces as a check list, the
    ones that hear the same devices grouped into physical networks. While the popup is open (and the network
    model disconnected) it listens itself for the devices' discovery multicast, one listener thread per
    interface; the listeners only queue what they hear, and the page's 1000 ms timer regroups on the message
    thread. The ticked interfaces are read by the popup when it closes. Message thread. */
class PopupSettings_InterfaceSelection : public juce::Component, public EditionCallback, public juce::Timer
{
public:
    /** Fills the array with the host's IPv4 interfaces; the engine's own listing unless a test gives another. */
    using InterfaceFinder = std::function<void(std::vector<CNM::NetworkInterface>&)>;

    /** Lists the interfaces, starts the listeners and fills the list. The popup may be null. */
    explicit PopupSettings_InterfaceSelection(PopupSettings* popup, InterfaceFinder finder = {});
    ~PopupSettings_InterfaceSelection() override;

    /** Rebuilds everything: the interfaces, the listeners, the grouping and the list. */
    void UpdateInterfaceList();

    /** Feeds what the listeners heard into the grouping and refreshes the list when the grouping changed. */
    void timerCallback() override;

    /** A tick is stored only when the popup closes; until then it survives the list's rebuilds. */
    void OnChange(EditionCallbackSource*) override;

    void resized() override;

    /** What the popup stores on close, the interfaces turned off: the stored ones that matched no interface
        shown, then the full names of the interfaces not ticked, in list order. */
    juce::StringArray GetSelectionToStore();

    /** The entries of the check list and what they start from. */
    struct Entries
    {
        KDropdownListItemCollection::Ptr tree;
        juce::Array<int> ticked;     ///< the ids of the interfaces whose names were stored
        juce::StringArray remaining; ///< the stored names that matched no interface shown
    };

    /** The tree for interfaces (full names, in list order), the physical networks and the stored names:
        "ENABLE ALL" (-1), the interfaces on no network first, then one group per network ("NETWORK n",
        -(i + 1)) with its interfaces (100 + k). */
    static Entries BuildEntries(const juce::StringArray& interfaceNames,
                                const std::vector<PhysicalNetworks::PhysicalNetworkInfo>& networks,
                                const juce::StringArray& storedNames);

    /** The names of the interfaces turned off: the remaining stored ones, then each interface (ids 100 up to
        1000) whose id is not ticked. */
    static juce::StringArray CollectOffNames(const juce::Array<int>& tickedIds, const juce::StringArray& interfaceNames,
                                             const juce::StringArray& remaining);

    /** The engine's listing, sorted by full name in natural order, without the loopback addresses. */
    static void FindHostInterfaces(std::vector<CNM::NetworkInterface>& result);

    FlatList& GetList() noexcept { return m_List; }
    const std::vector<CNM::NetworkInterface>& GetInterfaces() const noexcept { return m_Interfaces; }
    const juce::StringArray& GetRemainingStoredNames() const noexcept { return m_RemainingStoredNames; }
    PhysicalNetworks& GetPhysicalNetworks() noexcept { return m_PhysicalNetworks; }
    /** The listeners, and those among them that listen now. */
    int GetListenerCount() const noexcept { return (int) m_Listeners.size(); }
    int GetListeningCount() const;

    static constexpr int HelpID = 9003;
    static constexpr int RootID = -1;
    static constexpr int FirstInterfaceID = 100;
    static constexpr int LastInterfaceID = 1000;
    static constexpr int TimerPeriodMs = 1000;
    /** A listener that cannot start is tried again this often, this many times in all, from a timer. */
    static constexpr int StartRetryDelayMs = 200;
    static constexpr int StartAttempts = 50;
    /** How long closing waits on the message thread for the listeners to end; later ones end on their own. */
    static constexpr int StopWaitMs = 1000;

    class NICMulticastReceiver;
    struct DiscoveryQueue;

private:
    /** Retries the listeners that have not started, off the page's own timer. */
    struct RetryTimer : juce::Timer
    {
        explicit RetryTimer(PopupSettings_InterfaceSelection& page) : m_Page(page) {}
        void timerCallback() override;
        PopupSettings_InterfaceSelection& m_Page;
    };

    void _UpdateListContent();
    void _StopAndClearReceivers();
    void _RetryReceivers();
    juce::StringArray _InterfaceNames() const;

    PopupSettings* const m_pPopup;
    const InterfaceFinder m_FindInterfaces;
    FlatList m_List;
    HelpHandler m_HelpHandler;
    std::vector<CNM::NetworkInterface> m_Interfaces;
    /** The stored names of interfaces turned off that are absent now: they stay off when they come back. */
    juce::StringArray m_RemainingStoredNames;
    /** The interfaces the user's ticks turn off, once they changed anything; rebuilds start from them. */
    juce::StringArray m_UserChoice;
    bool m_UserChanged = false;
    KDropdownListItemCollection::Ptr m_Entries;
    std::vector<CNM::ReferenceCountedObjectPointer<NICMulticastReceiver>> m_Listeners;
    CNM::ReferenceCountedObjectPointer<DiscoveryQueue> m_Queue;
    PhysicalNetworks m_PhysicalNetworks;
    RetryTimer m_RetryTimer { *this };

    JUCE_DECLARE_NON_COPYABLE(PopupSettings_InterfaceSelection)
};
