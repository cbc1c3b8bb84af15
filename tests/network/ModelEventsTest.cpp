/*
 * Sends network-model and engine messages through the message queue and checks what the recorder
 * of the test base receives. One test compares the ids, categories, names and descriptions that
 * arrive with a table. The other queues two messages before dispatching and counts the deliveries,
 * which shows which fields make two messages equal. Devices and remote apps are built from made-up
 * identities, so no network is involved.
 */
#include <functional>

#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelMessages.h"
#include "tests/network/NetworkTestSupport.h"

namespace
{
using networktest::BusTest;

class ModelEventsTest : public BusTest
{
protected:
    // Wraps a made-up remote app of device type 78 in a model device. The id byte goes into the
    // identity, so devices that must count as different need different bytes. The dynamic_cast
    // gives null if the helper's object is not a CNM::RemoteApp.
    NetworkModelDevice::Ptr MakeDevice(const char* name, uint8_t idByte)
    {
        auto app = networktest::MakeRemoteApp(networktest::MakeIdentity(name, 2, 78, idByte));
        return new NetworkModelDevice(
            CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get())));
    }
};

TEST_F(ModelEventsTest, IdsCategoriesNamesAndDescriptions)
{
    // Held for the whole test: two queued messages and the direct calls at the end refer to this
    // device, and its address is part of one expected description.
    auto beltpack = MakeDevice("Beltpack 1", 1);
    struct Case
    {
        MessageBaseClass* message;
        int typeId, category;
        const char* name;
        juce::String description;
    };
    // The ten messages differ in type, so none is dropped as a duplicate and they must arrive in
    // table order. Numbers in descriptions are lower-case hex without padding: device type 78
    // reads 0x4e and type 0 reads 0x0. The presence text holds the device's address, which is why
    // its expected string is built at run time.
    const Case cases[] = {
        { new NetworkModelMessages_OnConnect(), 0x4001, 8, "NetworkModelMessages_OnConnect",
          "NetworkModelMessages_OnConnect" },
        { new NetworkModelMessages_OnUpAndRunning(), 0x4002, 8, "NetworkModelMessages_OnUpAndRunning",
          "NetworkModelMessages_OnUpAndRunning" },
        { new NetworkModelMessages_OnDisconnect(), 0x4003, 8, "NetworkModelMessages_OnDisconnect",
          "NetworkModelMessages_OnDisconnect" },
        { new NetworkModelMessages_OnNewDeviceType(78), 0x4004, 9, "NetworkModelMessages_OnNewDeviceType",
          "NetworkModelMessages_OnNewDeviceType 0x4e" },
        { new NetworkModelMessages_OnDeviceTypeLost(0), 0x4005, 9, "NetworkModelMessages_OnDeviceTypeLost",
          "NetworkModelMessages_OnDeviceTypeLost 0x0" },
        { new NetworkModelMessages_OnNetworkTopologyChange(), 0x4006, 10,
          "NetworkModelMessages_OnNetworkTopologyChange", "NetworkModelMessages_OnNetworkTopologyChange" },
        { new NetworkModelMessages_OnRemoteAppPresenceStatusChange(beltpack), 0x4008, 10,
          "NetworkModelMessages_OnRemoteAppPresenceStatusChange",
          "NetworkModelMessages_OnRemoteAppPresenceStatusChange Dev 0x"
              + juce::String::toHexString(
                  static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_uint>(beltpack.get()))) },
        { new NetworkModelMessages_OnDeviceStatusChange(beltpack, 0, 0x1c), 0x4009, 11,
          "NetworkModelMessages_OnDeviceStatusChange",
          "NetworkModelMessages_OnDeviceStatusChange Beltpack 1, CNM Status Chg CNM::RF_*:0x1c" },
        { new NetworkModelMessages_OnRemoteTakeOver("DESK-7", "anna"), 0x4011, 0,
          "NetworkModelMessages_OnRemoteTakeOver", "NetworkModelMessages_OnRemoteTakeOver DESK-7 anna" },
        { new NetworkModelMessages_OnFileDownloaded("/cache/a.rlns", false), 0x4012, 0,
          "NetworkModelMessages_OnFileDownloaded", "NetworkModelMessages_OnFileDownloaded /cache/a.rlns failed" },
    };
    // From here on the test reads only the expected values of the table, not the message pointers
    // it has handed to the queue.
    for (auto& c : cases)
        MessageQueue::QueueMessage(c.message);
    Dispatch();
    // This must stop the test on a mismatch, because the loop below indexes the received list by
    // case number and would read past the end of a shorter one.
    ASSERT_EQ(m_Recorder->received.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& r = m_Recorder->received[i];
        EXPECT_EQ(r.typeId, cases[i].typeId) << cases[i].name;
        EXPECT_EQ(r.category, cases[i].category) << cases[i].name;
        EXPECT_EQ(r.name, juce::String(cases[i].name));
        EXPECT_EQ(r.description, cases[i].description);
    }

    // The other kinds name themselves and end with the blank.
    const char* const kinds[] = { "CNM Status Chg", "NW set", "Interconnect State", "Support Data", "Presence" };
    // Starts at 1 because kind 0, the one that appends its mask, is covered by the table above;
    // its entry in the array only keeps index and kind equal. The value 7 must not show up: kind 2
    // gives "Beltpack 1, Interconnect State " with nothing after the blank.
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(NetworkModelMessages_OnDeviceStatusChange(beltpack, kind, 7).GetDescription(),
                  juce::String("NetworkModelMessages_OnDeviceStatusChange Beltpack 1, ") + kinds[kind] + " ");
}

TEST_F(ModelEventsTest, AnEqualMessageIsDroppedWhileTheFirstIsPending)
{
    // The two devices differ in both name and id byte, so the status-change case for another
    // device compares really distinct ones.
    auto first = MakeDevice("Beltpack 1", 1);
    auto second = MakeDevice("Beltpack 2", 2);
    auto app = networktest::MakeRemoteApp(networktest::MakeIdentity("Station", 2, 77, 3));
    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> remote(dynamic_cast<CNM::RemoteApp*>(app.get()));
    CNM::InstanceID idA, idB;
    // One differing byte is enough to make the two instance ids unequal.
    idA.m_Bytes[0] = 1;
    idB.m_Bytes[0] = 2;

    using Make = std::function<MessageBaseClass*()>;
    // Each side is a factory, so a message is created only when its case runs, and a and b are
    // separate objects even when their contents match. A delivered count of 1 means the pair was
    // equal and merged; 2 means both came through.
    struct Case
    {
        const char* what;
        Make a, b;
        size_t delivered;
    };
    // Equality is decided per message type. A status change compares the device but not the kind
    // or mask, so one delivery can stand for several changes. A download compares the outcome and
    // the path, ignoring case, while a take-over respects case. A discovery compares the id and
    // interface but neither the name nor the flag. A descriptor compares its bytes as well.
    const Case cases[] = {
        { "connect twice", [] { return new NetworkModelMessages_OnConnect(); },
          [] { return new NetworkModelMessages_OnConnect(); }, 1 },
        { "up and running twice", [] { return new NetworkModelMessages_OnUpAndRunning(); },
          [] { return new NetworkModelMessages_OnUpAndRunning(); }, 1 },
        { "same new type", [] { return new NetworkModelMessages_OnNewDeviceType(78); },
          [] { return new NetworkModelMessages_OnNewDeviceType(78); }, 1 },
        { "other new type", [] { return new NetworkModelMessages_OnNewDeviceType(78); },
          [] { return new NetworkModelMessages_OnNewDeviceType(77); }, 2 },
        { "status change, same device, other kind",
          [&] { return new NetworkModelMessages_OnDeviceStatusChange(first, 0, 4); },
          [&] { return new NetworkModelMessages_OnDeviceStatusChange(first, 1, 0); }, 1 },
        { "status change, other device", [&] { return new NetworkModelMessages_OnDeviceStatusChange(first, 0, 4); },
          [&] { return new NetworkModelMessages_OnDeviceStatusChange(second, 0, 4); }, 2 },
        { "download, same path, other outcome",
          [] { return new NetworkModelMessages_OnFileDownloaded("/a.rlns", true); },
          [] { return new NetworkModelMessages_OnFileDownloaded("/a.rlns", false); }, 2 },
        { "download, path in other case", [] { return new NetworkModelMessages_OnFileDownloaded("/a.rlns", true); },
          [] { return new NetworkModelMessages_OnFileDownloaded("/A.RLNS", true); }, 1 },
        { "new application, same one", [&] { return new CNMNewRemoteApp(remote); },
          [&] { return new CNMNewRemoteApp(remote); }, 1 },
        { "presence status, other status", [&] { return new CNMRemoteAppPresenceStatus(remote, CNM::PS_Present); },
          [&] { return new CNMRemoteAppPresenceStatus(remote, CNM::PS_Lost); }, 2 },
        { "take-over, other case", [] { return new NetworkModelMessages_OnRemoteTakeOver("pc", "anna"); },
          [] { return new NetworkModelMessages_OnRemoteTakeOver("PC", "anna"); }, 2 },
        { "confirmation, same mask", [&] { return new CNMRemoteAppPresenceConfirmation(remote, 4); },
          [&] { return new CNMRemoteAppPresenceConfirmation(remote, 4); }, 1 },
        { "confirmation, other mask", [&] { return new CNMRemoteAppPresenceConfirmation(remote, 4); },
          [&] { return new CNMRemoteAppPresenceConfirmation(remote, 8); }, 2 },
        { "discovery, renamed", [&] { return new CNMDiscovery(idA, "eth0", "Old", false); },
          [&] { return new CNMDiscovery(idA, "eth0", "New", true); }, 1 },
        { "discovery, other interface", [&] { return new CNMDiscovery(idA, "eth0", "A", false); },
          [&] { return new CNMDiscovery(idA, "eth1", "A", true); }, 2 },
        { "descriptor, other bytes", [&] { return new CNMDescriptor("A", idA, "MONEXT", "\x01\x02", 2); },
          [&] { return new CNMDescriptor("A", idA, "MONEXT", "\x01\x03", 2); }, 2 },
        { "descriptor, same", [&] { return new CNMDescriptor("A", idA, "MONEXT", "\x01\x02", 2); },
          [&] { return new CNMDescriptor("A", idA, "MONEXT", "\x01\x02", 2); }, 1 },
        { "test message, other sender", [&] { return new CNMTestMessage(idA, 1, 2); },
          [&] { return new CNMTestMessage(idB, 1, 2); }, 2 },
        { "partyline, other value", [] { return new CNMRLNUsedPartylineChange(3, 1); },
          [] { return new CNMRLNUsedPartylineChange(3, 2); }, 2 },
        { "call status, same", [] { return new CNMRLNCallStatusChange(5); },
          [] { return new CNMRLNCallStatusChange(5); }, 1 },
    };
    for (auto& c : cases)
    {
        // Each case starts with an empty list, and the previous Dispatch has emptied the queue.
        // Without that, the 78 queued by "other new type" could be swallowed by an equal message
        // left over from "same new type".
        m_Recorder->received.clear();
        MessageQueue::QueueMessage(c.a());
        // Queued before any dispatch, so the first message is still pending when the second is
        // compared with it.
        MessageQueue::QueueMessage(c.b());
        Dispatch();
        EXPECT_EQ(m_Recorder->received.size(), c.delivered) << c.what;
    }
}
} // namespace
