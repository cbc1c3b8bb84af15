// Transfers between the model in one test host and simulated devices in others (root only, skipped
// otherwise): a configuration offered, pulled, held and served back into the remote cache; resends and a
// refusal; the firmware request's fields; a reset; the cache following the library when it moves.

#include "foundation/ThrottledNotificationManager.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelLimits.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMSockets.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

#include <cstdlib>

namespace
{
using testsupport::TestNetwork;

/** Every CNMFileDownloaded, with its payload. */
class DownloadRecorder : public MessageHandler
{
public:
    DownloadRecorder() : MessageHandler({ 0x300e }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        auto* m = static_cast<CNMFileDownloaded*>(message);
        downloads.push_back({ m->m_Path, m->m_Success });
    }
    std::vector<std::pair<juce::String, bool>> downloads;
};

class TransfersNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(4);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());

        const char* root = std::getenv("TARVIK_SOURCE_DIR");
        ASSERT_NE(root, nullptr);
        m_Configuration = Folder().getChildFile("Show.rlns");
        ASSERT_TRUE(
            juce::File(root).getChildFile("document/resources/FactoryDefault.rlns").copyFileTo(m_Configuration));
    }

    void TearDown() override
    {
        m_Devices.clear(); // the simulators go first, then the model, then the hosts
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
    }

    static CNM::InstanceID IdOf(int host)
    {
        CNM::InstanceID id;
        for (int i = 0; i < 16; ++i)
            id.m_Bytes[i] = static_cast<uint8_t>(0x10 * host + i);
        return id;
    }

    /** Starts a simulated device in a host; the model is told about it as discovery would. */
    nettest::DevSimProcess& StartDevice(int host, const char* name, const char* model,
                                        std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = { "--name",         name,   "--model",       model,
                                          "--system",       "Show", "--instance-id", IdOf(host).ToString().std(),
                                          "--log-messages", "1" };
        args.insert(args.end(), extra.begin(), extra.end());
        m_Devices.push_back(std::make_unique<nettest::DevSimProcess>(*m_Net, host, args));
        EXPECT_TRUE(m_Devices.back()->WaitForLine("READY"));
        return *m_Devices.back();
    }

    void ConnectModel()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        // The device objects stand on full remote applications.
        m_Model->GetEngine().GetRemoteApps().m_FullObjects = true;
        // The transfer records are kept only while someone watches them, as the diagnostics window does.
        NetworkModel::EnableMonitoringFileTransfer(true);
        m_Model->_Connect(false);
        ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    }

    /** The device's remote application once the engine found it, added to the model's devices. */
    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> AddDevice(int host, bool reachable = true)
    {
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app;
        m_Loop.RunUntil(
            [&] {
                auto found = m_Model->GetEngine().GetRemoteApps().FindDevice(IdOf(host));
                app = CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(found.get()));
                return app != nullptr && app->GetFirstAccessAddress() != CNM::IPAddress();
            },
            15000);
        // The model makes the device object itself when the engine announces the application.
        if (app != nullptr && ! m_Loop.RunUntil([&] { return m_Model->GetDevices().FindDevice(app) != nullptr; }, 5000))
            return nullptr;
        // Sends go only to a device in the subnet of an adapter that heard it, and the adapter's record of it
        // arrives just after the device. One outside every subnet is waited for until it is grouped.
        auto heard = [&] {
            auto device = m_Model->GetDevices().FindDevice(app);
            auto& networks = m_Model->GetPhysicalNetworks();
            return device != nullptr
                   && (reachable ? networks.IsDeviceAccessible(*device)
                                 : networks.GetPhysicalNetworkSignatureForDevice(*device) != 0);
        };
        if (app != nullptr && ! m_Loop.RunUntil(heard, 5000))
            return nullptr;
        // A device's first presence confirmation says it runs (or is not configured), which sets its tool status
        // to idle: an upload offered before the model took that word would be ended by it.
        const auto taken = [&] {
            const auto state = StatusWord(app) >> 16;
            return state != 0 && Machine(host).GetLastDeviceState() == state;
        };
        if (app != nullptr && ! m_Loop.RunUntil(taken, 5000))
            return nullptr;
        return app;
    }

    /** Waits for a line of a simulator while the message loop runs the model's timers. */
    bool WaitForLine(nettest::DevSimProcess& device, const std::string& line, int timeoutMs = 15000)
    {
        return m_Loop.RunUntil([&] { return device.HasLine(line); }, timeoutMs);
    }

    /** The state machine of the model's device for a host's simulator. */
    NetworkModelDeviceStateMachine& Machine(int host)
    {
        auto device = m_Model->GetDevices().FindDevice(IdOf(host));
        EXPECT_NE(device, nullptr);
        return device->GetStateMachine();
    }

    static juce::uint32 StatusWord(const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& app)
    {
        CNM::ScopedLock sl(app->m_Lock);
        return app->m_StatusWord;
    }

    /** A firmware image of a device type, version 2.05.0030, in the test's folder. */
    FirmwareCacheFile::Ptr Image(const char* name, juce::uint32 type, size_t size) const
    {
        juce::MemoryBlock bytes(size, true);
        auto* data = static_cast<juce::uint8*>(bytes.getData());
        for (int i = 0; i < 4; ++i)
        {
            data[28 + i] = static_cast<juce::uint8>(0x02050030u >> (8 * i));
            data[32 + i] = static_cast<juce::uint8>(type >> (8 * i));
        }
        const auto file = Folder().getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return FirmwareCacheFile::Ptr(new FirmwareCacheFile(file));
    }

    ThrottledNotificationManager m_Throttles;
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Devices;
    juce::File m_Configuration;
};

TEST_F(TransfersNamespaceTest, AnOfferedConfigurationIsPulledHeldAndLandsInTheRemoteCache)
{
    DownloadRecorder downloaded;
    auto& device = StartDevice(1, "Station 1", "77");
    ConnectModel();
    auto app = AddDevice(1);
    ASSERT_NE(app, nullptr);
    const auto size = m_Configuration.getSize();

    // Paced, so that the device announces its progress on the way.
    m_Model->GetEngine().SetChunkDelay(400);
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(1));
    EXPECT_TRUE(WaitForLine(device, "UPLOAD 257 " + std::to_string(size) + " 0xFFFFFFFF 1"));

    bool sawProgress = false;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const auto word = StatusWord(app);
            sawProgress = sawProgress || (word >> 16 == 0x0200 && (word & 0xFFFF) > 0 && (word & 0xFFFF) < 0xFFFF);
            return word == 0x02020000;
        },
        20000));
    EXPECT_TRUE(sawProgress);
    // The device sets its word before it prints, and its lines reach us through a pipe.
    EXPECT_TRUE(device.WaitForLine("UPLOAD DONE 1 " + std::to_string(size) + " 0x589B7C48", 5000));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return app->GetIdentity().SystemSubID == 0x589B7C48u; }, 5000));

    // It pulled at the first request: no resend. The monitor saw every chunk to the last.
    EXPECT_EQ(device.CountLine("UPLOAD 257 " + std::to_string(size) + " 0xFFFFFFFF 1"), 1);
    EXPECT_EQ(Machine(1).GetSendCount(), 1);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Machine(1).GetTarvikStatus() == KS_SystemFileUploadSucceeded; }, 5000));
    const auto transfers = m_Model->GetEngine().GetFileTransferMonitor().GetItems();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_FALSE(transfers[0].firmware);
    EXPECT_EQ(transfers[0].fileId, 1);
    EXPECT_EQ(transfers[0].chunkStep, 960);
    EXPECT_EQ(transfers[0].state, NetworkModelFileTransferMonitor::State_LastChunkRequested);
    EXPECT_EQ(transfers[0].chunks.count, (int) ((size + 959) / 960));

    // The device now serves what it holds: the model hands its announcement to the remote cache, which pulls the
    // file and hears of the finished download from the model.
    m_Model->GetEngine().SetChunkDelay(0);
    auto& cache = m_Model->GetRemoteSystemFileCache();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! downloaded.downloads.empty(); }, 15000));
    const auto cached = cache.GetFolder().getChildFile("589b7c48.rlns");
    EXPECT_EQ(downloaded.downloads[0], std::make_pair(cached.getFullPathName(), true));
    juce::MemoryBlock original, copy;
    m_Configuration.loadFileAsData(original);
    cached.loadFileAsData(copy);
    EXPECT_EQ(copy, original);
    EXPECT_TRUE(LogLines("Download file").contains("Station 1;Download file;" + cached.getFullPathName()));

    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x4000) > 0 && m_Recorder->Count(0x4012) > 0; }, 5000));
    EXPECT_EQ(m_Recorder->Count(0x4000), 1);
    EXPECT_EQ(m_Recorder->Count(0x4012), 1);
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x4000)
            EXPECT_EQ(r.description, "NetworkModelMessage_RemoteCacheUpdated Show");
    auto newest = cache.FindNewestForName("SHOW");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->m_ModificationTime, juce::Time::fromISO8601("20261214T110740.044Z").toMilliseconds());

    // Announced no longer: the item and its file go some 5 s after the device fell silent.
    m_Devices[0]->Stop(SIGTERM);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return cache.GetItems().isEmpty(); }, 15000));
    EXPECT_FALSE(cached.exists());
}

TEST_F(TransfersNamespaceTest, TheRequestIsRepeatedUntilTheDevicePullsAndARefusalEndsIt)
{
    auto& deaf = StartDevice(1, "Deaf", "77", { "--upload", "ignore" });
    auto& refusing = StartDevice(2, "Refusing", "80", { "--upload", "refuse" });
    auto& failing = StartDevice(3, "Failing", "78", { "--upload", "fail" });
    ConnectModel();
    auto deafApp = AddDevice(1);
    auto refusingApp = AddDevice(2);
    auto failingApp = AddDevice(3);
    ASSERT_NE(deafApp, nullptr);
    ASSERT_NE(refusingApp, nullptr);
    ASSERT_NE(failingApp, nullptr);
    const auto request = "UPLOAD 257 " + std::to_string(m_Configuration.getSize()) + " 0xFFFFFFFF 1";

    // The same unchanged file to two devices: one upload id.
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(1));
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(2));
    EXPECT_EQ(m_Model->GetFileTransferCache().GetItemCount(), 1);
    EXPECT_TRUE(WaitForLine(refusing, "UPLOAD REFUSED 1"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return StatusWord(refusingApp) == 0x02010000u; }, 5000));

    // A device that pulls the file and then fails keeps its configuration.
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(3));
    EXPECT_TRUE(WaitForLine(failing, "UPLOAD FAILED 1"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return StatusWord(failingApp) == 0x02010000u; }, 5000));
    EXPECT_EQ(failingApp->GetIdentity().SystemSubID, 0u);

    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return Machine(1).GetTarvikStatus() == KS_UploadingSystemFile && Machine(1).GetSendCount() >= 2; },
        8000));
    // The deaf device heard it again 5000 ms later; the refusing one only once.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return deaf.CountLine(request) >= 2; }, 3000));
    EXPECT_EQ(refusing.CountLine(request), 1);
    // The refusal and the failure ended their offers.
    EXPECT_EQ(Machine(2).GetTarvikStatus(), KS_SystemFileUploadFailed);
    EXPECT_EQ(Machine(2).GetSendCount(), 1);
    EXPECT_EQ(Machine(3).GetTarvikStatus(), KS_SystemFileUploadFailed);
}

TEST_F(TransfersNamespaceTest, TheFirmwareRequestCarriesTheImageAndAResetReachesItsDevice)
{
    auto& station84 = StartDevice(1, "Station 84", "84");
    auto& station77 = StartDevice(2, "Station 77", "77");
    ConnectModel();
    ASSERT_NE(AddDevice(1), nullptr);
    ASSERT_NE(AddDevice(2), nullptr);

    // A configuration on its way to one device while firmware is offered to another: each keeps its bytes.
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(2));
    const auto configSize = std::to_string(m_Configuration.getSize());
    ASSERT_TRUE(WaitForLine(station77, "UPLOAD 257 " + configSize + " 0xFFFFFFFF 1"));

    struct Case
    {
        FirmwareCacheFile::Ptr image;
        int host;
        nettest::DevSimProcess* device;
        std::string line;
    };
    const auto id = [](int n) { return std::to_string(NetworkModelFirmwareTransferCache::FirstFileId + n); };
    const Case cases[] = {
        { Image("sp79.bcd", 79, 300), 1, &station84, "FIRMWARE 0x02050030 79 300 0xFFFFFFFF " + id(0) },
        { Image("sp84.bcd", 84, 112), 1, &station84, "FIRMWARE 0x02050030 79 112 0xFFFFFFFF " + id(1) },
        { Image("sp77.bcd", 77, 4096), 2, &station77, "FIRMWARE 0x02050030 77 4096 0xFFFFFFFF " + id(2) },
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE(NetworkModel::SendFirmwareUpdateRequest(c.image, IdOf(c.host))) << c.line;
        EXPECT_TRUE(WaitForLine(*c.device, c.line, 5000)) << c.line;
    }
    EXPECT_EQ(LogLines("Send firmware upload request").size(), 3);
    EXPECT_TRUE(WaitForLine(station77, "UPLOAD DONE 1 " + configSize + " 0x589B7C48", 20000));
    const auto transfers = m_Model->GetEngine().GetFileTransferMonitor().GetItems();
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_FALSE(transfers[0].firmware);
    EXPECT_TRUE(transfers[3].firmware);
    EXPECT_EQ(transfers[3].size, 4096u);

    NetworkModel::_SendReset(IdOf(2));
    EXPECT_TRUE(WaitForLine(station77, "RECV 19 Controller", 5000));
    EXPECT_EQ(LogLines("Reset"), juce::StringArray("Station 77;Reset;"));
}

TEST_F(TransfersNamespaceTest, OnlyDevicesInTheSubnetOfTheAdapterThatHeardThemAreSentTo)
{
    // The model's adapter takes a /30: the device of host 1 (10.77.1.2) lies inside it, that of host 3
    // (10.77.1.4) outside, though both are heard on the same segment.
    const auto own = m_Net->GetAddress(0);
    const auto itf = m_Net->GetInterfaceName(0);
    ASSERT_EQ(testsupport::RunCommand({ "ip", "-n", m_Net->GetNamespace(0), "addr", "del", own + "/24", "dev", itf }),
              0);
    ASSERT_EQ(testsupport::RunCommand({ "ip", "-n", m_Net->GetNamespace(0), "addr", "add", own + "/30", "dev", itf }),
              0);
    auto& near = StartDevice(1, "Near", "77");
    auto& far = StartDevice(3, "Far", "77");
    ConnectModel();
    ASSERT_NE(AddDevice(1), nullptr);
    ASSERT_NE(AddDevice(3, false), nullptr);
    auto nearDevice = m_Model->GetDevices().FindDevice(IdOf(1));
    auto farDevice = m_Model->GetDevices().FindDevice(IdOf(3));
    auto& networks = m_Model->GetPhysicalNetworks();
    EXPECT_EQ(networks.GetPhysicalNetworkSignatureForDevice(*nearDevice),
              networks.GetPhysicalNetworkSignatureForDevice(*farDevice));
    EXPECT_TRUE(networks.IsDeviceAccessible(*nearDevice));
    EXPECT_FALSE(networks.IsDeviceAccessible(*farDevice));

    const auto path = m_Configuration.getFullPathName();
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(3));
    EXPECT_EQ(LogLines("Failed to send file upload request, device not accessible"),
              juce::StringArray("Far;Failed to send file upload request, device not accessible;" + path));
    EXPECT_EQ(Machine(3).GetTarvikStatus(), KS_Idle);
    EXPECT_EQ(Machine(3).GetSendCount(), 0);

    const auto image = Image("sp77.bcd", 77, 4096);
    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, IdOf(3)));
    EXPECT_EQ(LogLines("Failed to send firmware upload request, device not accessible"),
              juce::StringArray("Far;Failed to send firmware upload request, device not accessible;"
                                + image->file.getFullPathName()));

    // The device inside the subnet gets both.
    NetworkModel::FileUploadRequest(m_Configuration, 257, IdOf(1));
    EXPECT_TRUE(WaitForLine(near, "UPLOAD 257 " + std::to_string(m_Configuration.getSize()) + " 0xFFFFFFFF 1"));
    EXPECT_TRUE(NetworkModel::SendFirmwareUpdateRequest(image, IdOf(1)));
    EXPECT_TRUE(WaitForLine(near,
                            "FIRMWARE 0x02050030 77 4096 0xFFFFFFFF "
                                + std::to_string(NetworkModelFirmwareTransferCache::FirstFileId),
                            5000));
    EXPECT_EQ(LogLines("Send file upload request").size(), 1);
    EXPECT_EQ(LogLines("Send firmware upload request").size(), 1);
    EXPECT_EQ(far.CountLine("UPLOAD 257 " + std::to_string(m_Configuration.getSize()) + " 0xFFFFFFFF 1"), 0);
    EXPECT_FALSE(far.HasLine("FIRMWARE 0x02050030 77 4096 0xFFFFFFFF "
                             + std::to_string(NetworkModelFirmwareTransferCache::FirstFileId)));
}
TEST_F(TransfersNamespaceTest, AFloodOfConfigurationsFromOneHostDoesNotKeepARealDevicesOutOfTheCache)
{
    ConnectModel();
    auto& cache = m_Model->GetRemoteSystemFileCache();

    // More configurations than the cache follows, from instances made up by one host that serves none of them.
    const int floodCount = NetworkModelLimits::MaxCacheEntries + 16;
    const CNM::IPAddress address(m_Net->GetAddress(2).c_str());
    std::vector<CNM::Identity> flood((size_t) floodCount);
    for (int i = 0; i < floodCount; ++i)
    {
        auto& identity = flood[(size_t) i];
        identity.InstanceID = CNM::InstanceID::CreateRandom();
        identity.InstanceName = ("Flood-" + std::to_string(i)).c_str();
        identity.ManufacturerCode = 2;
        identity.ModelCode = 77;
        identity.SystemName = "Flood";
        identity.SystemSubID = 0x7100000u + (juce::uint32) i;
    }
    std::unique_ptr<CNM::DatagramSocket> sender;
    {
        TestNetwork::ScopedEnter enter(*m_Net, 2);
        sender = std::make_unique<CNM::DatagramSocket>(false);
        ASSERT_TRUE(sender->bindToPort(0, address));
        sender->setMulticastInterface(address);
    }
    juce::uint32 sequence = 1, lastSentMs = 0;
    auto announce = [&] {
        const auto now = juce::Time::getMillisecondCounter();
        if (lastSentMs != 0 && now - lastSentMs < 500)
            return;
        lastSentMs = now;
        for (const auto& identity : flood)
        {
            CNM::MsgDiscovery record;
            record.m_Identity = identity;
            record.m_Address = address;
            record.m_TcpPort = 10210;
            CNM::Framing::CodeRecord(record, ++sequence, identity.InstanceID);
            sender->write(CNM::IPAddress("239.255.255.250"), 10201, record.GetCodedBlock().getData(),
                          record.GetCodedSize());
        }
    };
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            announce();
            return cache.GetItems().size() == NetworkModelLimits::MaxCacheEntries;
        },
        20000));

    // A real device comes while the flood goes on: its configuration is pulled all the same.
    const juce::uint32 realHash = 0x5EED0002;
    StartDevice(1, "Station 1", "77",
                { "--config-hash", std::to_string(realHash), "--serve",
                  "257:0:" + m_Configuration.getFullPathName().toStdString() });
    auto cachedItem = [&]() -> RSFCItem::Ptr {
        for (auto* item : cache.GetItems())
            if (item->m_ConfigId == realHash)
                return item;
        return nullptr;
    };
    int most = 0;
    EXPECT_TRUE(m_Loop.RunUntil(
        [&] {
            announce();
            most = juce::jmax(most, cache.GetItems().size());
            auto item = cachedItem();
            return item != nullptr && ! item->m_Downloading && item->m_File.existsAsFile();
        },
        30000));
    EXPECT_LE(most, NetworkModelLimits::MaxCacheEntries);
    // The flood's newcomers take their room from the flood's own entries, not from the real device's.
    for (int i = 0; i < 4; ++i)
    {
        lastSentMs = 0;
        announce();
        m_Loop.RunFor(300);
    }
    EXPECT_NE(cachedItem(), nullptr);
}

TEST_F(TransfersNamespaceTest, OnceTheLibraryMovesTheDevicesConfigurationsAreCachedInTheNewLibrary)
{
    const juce::uint32 hash = 0x5EED0003;
    StartDevice(1, "Station 1", "77",
                { "--config-hash", std::to_string(hash), "--serve",
                  "257:0:" + m_Configuration.getFullPathName().toStdString() });
    ConnectModel();
    auto& cache = m_Model->GetRemoteSystemFileCache();
    const auto name = juce::String::toHexString(static_cast<juce::int64>(hash)) + ".rlns";
    const auto before = Library().getChildFile("RemoteConfigCache").getChildFile(name);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return before.existsAsFile(); }, 15000));

    // The preferences hold the model disconnected while the library moves. A copy left in the other library's
    // cache by an earlier session belongs to no device now.
    m_Model->_Disconnect(false);
    const auto moved = Folder().getChildFile("moved library");
    const auto stale = moved.getChildFile("RemoteConfigCache").getChildFile("77.rlns");
    ASSERT_TRUE(stale.create());
    TarvikSettings::SetLibraryDirectory(moved.getFullPathName());
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());

    // The cache fills the folder its readers look in.
    const auto folder = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    EXPECT_EQ(folder.getFullPathName(), moved.getChildFile("RemoteConfigCache").getFullPathName());
    EXPECT_EQ(cache.GetFolder().getFullPathName(), folder.getFullPathName());
    EXPECT_FALSE(stale.exists());
    const auto after = folder.getChildFile(name);
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            auto item = cache.FindNewestForName("Show");
            return item != nullptr && ! item->m_Downloading && after.existsAsFile();
        },
        15000));
    EXPECT_EQ(cache.FindNewestForName("Show")->m_File.getFullPathName(), after.getFullPathName());
    EXPECT_EQ(cache.GetItems().size(), 1);
    juce::MemoryBlock original, copy;
    m_Configuration.loadFileAsData(original);
    after.loadFileAsData(copy);
    EXPECT_EQ(copy, original);
}
} // namespace
