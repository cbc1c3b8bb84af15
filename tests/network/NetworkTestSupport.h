#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/MessageBaseClass.h"
#include "foundation/MessageHandler.h"
#include "foundation/MessageQueue.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMRemoteApp.h"
#include "tests/support/MessageLoop.h"

namespace networktest
{
/** Records every bus message of the network model's ids (0x3000-0x300f, 0x4000-0x4012, 0x5000) in dispatch order. */
class BusRecorder : public MessageHandler
{
public:
    struct Received
    {
        int typeId;
        int category;
        juce::String name, description;
        juce::int64 createdMs;
    };

    BusRecorder()
        : MessageHandler({ 0x3000, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3006, 0x3007, 0x3008, 0x3009,
                           0x300a, 0x300b, 0x300c, 0x300d, 0x300e, 0x300f, 0x4000, 0x4001, 0x4002, 0x4003,
                           0x4004, 0x4005, 0x4006, 0x4008, 0x4009, 0x400b, 0x4011, 0x4012, 0x5000 })
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        received.push_back({ message->GetTypeId(), message->GetCategory(), message->GetName(),
                             message->GetDescription(), message->GetCreationTime() });
        if (auto* descriptor = dynamic_cast<CNMDescriptor*>(message))
            descriptorBytes.push_back(descriptor->m_Data);
    }

    int Count(int typeId) const
    {
        int n = 0;
        for (auto& r : received)
            n += r.typeId == typeId ? 1 : 0;
        return n;
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (auto& r : received)
            ids.push_back(r.typeId);
        return ids;
    }

    std::vector<Received> received;
    std::vector<juce::MemoryBlock> descriptorBytes;
};

/** The bus and the shared timers on a message loop, and a recorder of the network model's messages. */
class BusTest : public ::testing::Test
{
protected:
    BusTest()
    {
        m_Timers = std::make_unique<SharedTimerManager>();
        m_Throttles = std::make_unique<ThrottledNotificationManager>();
        m_Bus = std::make_unique<MessageQueue>();
        m_Recorder = std::make_unique<BusRecorder>();
    }

    ~BusTest() override
    {
        m_Recorder.reset();
        m_Bus.reset();
        m_Throttles.reset();
        m_Timers.reset();
    }

    /** Lets the bus dispatch what is pending. */
    void Dispatch() { m_Loop.RunFor(50); }

    testsupport::MessageLoop m_Loop;
    std::unique_ptr<SharedTimerManager> m_Timers;
    std::unique_ptr<ThrottledNotificationManager> m_Throttles;
    std::unique_ptr<MessageQueue> m_Bus;
    std::unique_ptr<BusRecorder> m_Recorder;
};

/** An identity as a remote instance would announce it. */
inline CNM::Identity MakeIdentity(const char* name, uint32_t brand, uint32_t deviceType, uint8_t idByte)
{
    CNM::Identity identity;
    identity.ApplicationKind = 1;
    identity.InstanceName = name;
    identity.InstanceID.m_Bytes[0] = idByte;
    identity.InstanceID.m_Bytes[15] = 1;
    identity.ManufacturerName = "Korvane";
    identity.ManufacturerCode = brand;
    identity.ModelName = "Device";
    identity.ModelCode = deviceType;
    identity.SystemName = "Show";
    return identity;
}

/** A remote application that no engine found: the bridge's callbacks accept it as the engine's own. */
inline CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> MakeRemoteApp(const CNM::Identity& identity)
{
    return CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp>(
        new CNM::RemoteApp(1, identity, "host", CNM::IPAddress(10, 77, 1, 9), 10201, nullptr, nullptr, nullptr));
}
} // namespace networktest
