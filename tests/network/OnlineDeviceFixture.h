#pragma once

#include <map>

#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelDevice.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

namespace networktest
{
/** Keeps every remote application the engine announces, by instance name. */
class RemoteAppCatcher : public MessageHandler
{
public:
    RemoteAppCatcher() : MessageHandler({ NetworkModelMessageTypes::CNMNewRemoteApp }) {}

    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* found = dynamic_cast<CNMNewRemoteApp*>(message); found != nullptr && found->m_pRemoteApp != nullptr)
            apps[juce::String(found->m_pRemoteApp->GetIdentity().InstanceName.c_str())] = found->m_pRemoteApp;
    }

    std::map<juce::String, CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>> apps;
};

/** The network model connected in the first test host; simulated devices in the others, each made into a
    NetworkModelDevice once the engine has met it. */
class OnlineDeviceTest : public NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! testsupport::TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<testsupport::TestNetwork>(HostCount());
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<testsupport::TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        // Devices hold the engine's applications and their shell threads: they go before the engine.
        m_Devices.clear();
        m_Catcher.apps.clear();
        m_Model.reset();
        m_Sims.clear();
        m_Enter.reset();
        m_Net.reset();
    }

    virtual int HostCount() const { return 2; }

    /** Starts a simulated device in a host. */
    nettest::DevSimProcess& StartDevice(int host, const std::string& name, std::vector<std::string> extra = {},
                                        const std::string& system = "Show", const std::string& model = "78")
    {
        std::vector<std::string> args { "--name", name, "--model", model, "--system", system };
        args.insert(args.end(), extra.begin(), extra.end());
        m_Sims.push_back(std::make_unique<nettest::DevSimProcess>(*m_Net, host, args));
        EXPECT_TRUE(m_Sims.back()->WaitForLine("READY"));
        return *m_Sims.back();
    }

    void Connect()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        // Device objects stand on the engine's full remote applications (with listeners and requests).
        m_Model->GetEngine().GetRemoteApps().m_FullObjects = true;
        m_Model->_Connect(false);
        ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    }

    /** The model's device object of a met device, or null when it was not met in time. */
    NetworkModelDevice::Ptr Meet(const juce::String& name)
    {
        if (! m_Loop.RunUntil([&] { return m_Catcher.apps.count(name) > 0; }, 15000))
        {
            ADD_FAILURE() << "not met: " << name << "; bus ids seen: " << m_Recorder->Ids().size()
                          << ", new applications: " << m_Recorder->Count(0x3001);
            return nullptr;
        }
        // The model makes its own device object from the same message; tests use that one, which its
        // collection polls, rather than a second object for the same application.
        const auto app = m_Catcher.apps[name];
        NetworkModelDevice::Ptr device;
        if (! m_Loop.RunUntil(
                [&] {
                    device = m_Model->GetDevices().FindDevice(app);
                    return device != nullptr;
                },
                5000))
        {
            ADD_FAILURE() << "the model made no device for " << name;
            return nullptr;
        }
        m_Devices.add(device);
        return device;
    }

    /** Meets the device and waits until it is ready to communicate. */
    NetworkModelDevice::Ptr MeetReady(const juce::String& name)
    {
        auto device = Meet(name);
        if (device == nullptr || ! m_Loop.RunUntil([&] { return device->IsReadyToCommunicate(); }, 10000))
            return nullptr;
        return device;
    }

    std::unique_ptr<testsupport::TestNetwork> m_Net;
    std::unique_ptr<testsupport::TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Sims;
    RemoteAppCatcher m_Catcher;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
};
} // namespace networktest
