/*
 * Runs a NetworkModel that is never connected and checks what shows from outside: the static
 * instance pointer, log lines, files in the library folder and messages caught by the recorder.
 * Working mode and library folder are set before the model is built, since its construction is
 * what deals with the cache. Bus and timer effects are checked only after the message loop has
 * been run.
 */
#include "tests/network/NetworkModelFixture.h"

namespace
{
using networktest::NetworkModelTest;

TEST_F(NetworkModelTest, AModelNeverConnectedPostsNothingAndLogsOnlyItsInterfaces)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    EXPECT_EQ(NetworkModel::m_pInstance, m_Model.get());
    EXPECT_FALSE(m_Model->IsConnected());
    EXPECT_FALSE(m_Model->GetEngine().IsConnected());

    const auto identity = m_Model->GetEngine().GetIdentity();
    EXPECT_EQ(identity.InstanceName.std(), "Controller");
    EXPECT_EQ(identity.ManufacturerCode, 2u);
    EXPECT_EQ(identity.ModelCode, 8u);
    EXPECT_EQ(identity.ModelName.std(), "Tarvik");
    EXPECT_EQ(identity.InstanceID.m_Bytes[6] >> 4, 4); // a version-4 id
    EXPECT_EQ(m_Model->GetEngine().GetDiscoveryPort(), 10201);
    EXPECT_EQ(CNMMsgLookup::GetMsgTypeName(1), "MT_Discovery");

    m_Loop.RunFor(700);
    m_Model.reset();
    // Runs the loop once more after the model is gone, so that a message still pending would reach
    // the recorder before it is checked for being empty.
    m_Loop.RunFor(100);
    EXPECT_EQ(NetworkModel::m_pInstance, nullptr);
    EXPECT_TRUE(m_Recorder->received.empty());

    // With no instance left, a log call must be harmless and write no line.
    NetworkModel::LogInfo("Engine", "After", "the model");
    const auto lines = LogLines("Network interfaces");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Engine;Network interfaces;"));
    EXPECT_TRUE(LogLines("After").isEmpty());
    EXPECT_TRUE(LogLines("Connect...").isEmpty());
}

TEST_F(NetworkModelTest, TheRemoteConfigCacheIsEmptiedOnlyWhereItIsOursAlone)
{
    struct Case
    {
        const char* what;
        WorkingMode mode;
        bool emptied;
    };
    const Case cases[] = {
        { "production", WM_Production, true },
        { "test", WM_Test, true },
        { "development: other instances may use it", WM_Development, false },
        { "app coding: other instances may use it", WM_AppCoding, false },
    };
    const auto cache = Library().getChildFile("RemoteConfigCache");
    const auto document = Library().getChildFile("Show.rlns");
    for (auto& c : cases)
    {
        SetWorkingMode(c.mode);
        // Set up anew for each case, because an emptying mode has deleted the cached file of the
        // pass before.
        cache.createDirectory();
        cache.getChildFile("1a2b3c4d.rlns").replaceWithText("cached");
        document.replaceWithText("document");
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        EXPECT_EQ(cache.getChildFile("1a2b3c4d.rlns").exists(), ! c.emptied) << c.what;
        EXPECT_TRUE(cache.isDirectory()) << c.what;
        EXPECT_TRUE(document.existsAsFile()) << c.what;
        // Without this, the next make_unique would construct a second model while the old one
        // still lived.
        m_Model.reset();
    }

    // A library path that is not absolute names no folder: nothing is deleted or created anywhere.
    SetWorkingMode(WM_Production);
    TarvikSettings::SetLibraryDirectory("library");
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    EXPECT_EQ(m_Model->GetRemoteSystemFileCache().GetFolder(), juce::File());
    // The file is left from the last case, app coding, which keeps it; production mode would have
    // emptied this folder had the path been absolute.
    EXPECT_TRUE(cache.getChildFile("1a2b3c4d.rlns").exists());
}

TEST_F(NetworkModelTest, LostDevicesLiveUntilTheNextTickAndTopologyChangesArePostedThere)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    auto app = networktest::MakeRemoteApp(networktest::MakeIdentity("Beltpack", 2, 78, 1));
    NetworkModelDevice::Ptr device = new NetworkModelDevice(
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get())));
    m_Model->GetDevices().AddDevice(device);
    m_Model->GetDevices().RemoveDevice(device.get());
    // The lost list's reference keeps a removed device alive until the tick, so code still using
    // it in between holds a valid object.
    EXPECT_EQ(device->getReferenceCount(), 2); // ours and the lost list's
    // Only marks the change; the message 0x4006 follows from the loop.
    m_Model->GetDevices().SetTopologyChanged();
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x4006) == 1; }, 3000));
    EXPECT_EQ(m_Model->GetDevices().GetLostDeviceCount(), 0);
    EXPECT_EQ(device->getReferenceCount(), 1);
    // Half a second more shows that the mark was used up: one change, one message.
    m_Loop.RunFor(500);
    EXPECT_EQ(m_Recorder->Count(0x4006), 1);
}
} // namespace
