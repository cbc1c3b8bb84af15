// Transfers to devices without a network: the caches, the monitor, the downloader's completion, the firmware
// checks before anything is sent, and the remote configuration cache's bookkeeping.

#include <algorithm>
#include <cstdlib>
#include <map>

#include "document/SystemFile.h"
#include "network/CNMFileDownloader.h"
#include "network/NetworkModelFileTransferCache.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelFileTransferMonitor.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/network/NetworkModelFixture.h"

namespace
{
using networktest::NetworkModelTest;

/** Records the boxes the model asks the shell to show. */
struct BoxHandler : networktest::ScriptedHandler
{
    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text,
                        const juce::String& button) override
    {
        boxes.add(juce::String(icon) + "|" + title + "|" + text + "|" + button);
    }
    juce::StringArray boxes;
};

class TransfersTest : public NetworkModelTest
{
protected:
    // Documents loaded from the cache announce their changes through it.
    ThrottledNotificationManager m_Throttles;

    /** A device of the model, as discovery would have made it. */
    CNM::InstanceID AddDevice(const char* name, uint32_t brand, uint32_t type, uint8_t idByte)
    {
        auto identity = networktest::MakeIdentity(name, brand, type, idByte);
        auto app = networktest::MakeRemoteApp(identity);
        m_Model->GetDevices().AddDevice(new NetworkModelDevice(
            CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get()))));
        m_Apps.push_back(app);
        HearThroughAnAdapter(identity.InstanceID);
        return identity.InstanceID;
    }

    /** Sends go only to devices an adapter heard. One that is not among this host's interfaces counts as
        reaching every address. */
    void HearThroughAnAdapter(const CNM::InstanceID& id)
    {
        m_Model->GetPhysicalNetworks().OnDiscovery(id, "gone0 Ethernet [Fixed IP, 10.77.1.1]");
    }

    /** An image file with the version 2.05.0048 and the device type in its header. */
    FirmwareCacheFile::Ptr MakeImage(const juce::String& name, juce::uint32 type, size_t size = 200)
    {
        juce::MemoryBlock bytes(size, true);
        auto* data = static_cast<juce::uint8*>(bytes.getData());
        const juce::uint32 version = 0x02050030;
        for (size_t i = 0; i < 4 && size >= 36; ++i)
        {
            data[28 + i] = static_cast<juce::uint8>(version >> (8 * i));
            data[32 + i] = static_cast<juce::uint8>(type >> (8 * i));
        }
        const auto file = Folder().getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return new FirmwareCacheFile(file);
    }

    BoxHandler m_Boxes;
    std::vector<CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp>> m_Apps;
};

TEST(TransferCheckValue, DependsOnlyOnTheSize)
{
    const std::pair<size_t, juce::uint32> cases[] = {
        { 0, 0x00000000 }, { 1, 0xFF000000 }, { 2, 0xFFFF0000 },
        { 3, 0xFFFFFF00 }, { 4, 0xFFFFFFFF }, { 10000, 0xFFFFFFFF },
    };
    for (auto& c : cases)
        EXPECT_EQ(NetworkModelFileTransferCache::ComputeCheckValue(c.first), c.second) << c.first;
}

TEST_F(TransfersTest, AnUnchangedFileIsOfferedFromOneItemAChangedOneGetsANewId)
{
    NetworkModelFileTransferCache cache;
    const auto file = Folder().getChildFile("Show.rlns");
    ASSERT_TRUE(file.replaceWithText("{\"a\":1}"));
    const auto* first = cache.FindOrAdd(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->uploadId, 1);
    EXPECT_EQ(first->data.getSize(), 7u);
    EXPECT_EQ(first->checkValue, 0xFFFFFFFFu);
    EXPECT_EQ(cache.FindOrAdd(file), first);

    // Rewritten within the same second: the sub-second time still tells it apart.
    ASSERT_TRUE(file.replaceWithText("{\"a\":22}"));
    file.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() + 250));
    const auto* second = cache.FindOrAdd(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->uploadId, 2);
    EXPECT_EQ(second->data.getSize(), 8u);
    EXPECT_EQ(cache.FindItem(1), first); // the first item stays
    EXPECT_EQ(cache.GetItemCount(), 2);

    EXPECT_EQ(cache.FindOrAdd(Folder().getChildFile("missing.rlns")), nullptr);
    EXPECT_EQ(cache.GetNextId(), 3);
}

TEST_F(TransfersTest, AMissingFileOrDeviceEndsTheOfferSilently)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    const auto id = AddDevice("Station", 2, 77, 1);
    NetworkModel::FileUploadRequest(Folder().getChildFile("missing.rlns"), 257, id);
    EXPECT_EQ(m_Model->GetFileTransferCache().GetItemCount(), 0);

    const auto file = Folder().getChildFile("Show.rlns");
    file.replaceWithText("{}");
    CNM::InstanceID unknown;
    unknown.m_Bytes[0] = 99;
    NetworkModel::FileUploadRequest(file, 257, unknown);
    EXPECT_TRUE(LogLines("Send file upload request").isEmpty());

    // The offer goes to the device's state machine, which sends and repeats the request.
    auto device = NetworkModel::FindDevice(id);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetStateMachine().GetTarvikStatus(), KS_Idle);
    NetworkModel::FileUploadRequest(file, 257, id);
    auto& machine = device->GetStateMachine();
    EXPECT_EQ(machine.GetTarvikStatus(), KS_UploadingSystemFile);
    EXPECT_EQ(machine.GetUploadId(), 1);
    EXPECT_EQ(machine.GetUploadPurpose(), 257u);
    EXPECT_EQ(LogLines("Send file upload request"),
              juce::StringArray("Station;Send file upload request;" + file.getFullPathName()));
}

TEST(TransferMonitor, ChunkRequestsFollowTheNewestTransferOfTheirKey)
{
    NetworkModelFileTransferMonitor monitor;
    monitor.Enable(true);
    CNM::InstanceID device;
    device.m_Bytes[0] = 1;
    device.m_Bytes[15] = 2;

    monitor.OnChunkRequest(device, 5, 0); // nothing recorded under that key: only the changed flag
    EXPECT_TRUE(monitor.TakeChanged());
    EXPECT_FALSE(monitor.TakeChanged());
    EXPECT_TRUE(monitor.GetItems().empty());

    monitor.InitiateFileTransfer(device, false, 5, 2000);
    struct Case
    {
        juce::uint32 offset;
        int step, state;
    };
    const Case cases[] = { { 0, 0, 1 }, { 960, 960, 1 }, { 1920, 960, 2 } };
    for (auto& c : cases)
    {
        monitor.OnChunkRequest(device, 5, c.offset);
        const auto items = monitor.GetItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].chunkStep, c.step) << c.offset;
        EXPECT_EQ(items[0].state, c.state) << c.offset;
    }

    // A firmware image with the same number to the same device takes the key over; the first item stays.
    monitor.InitiateFileTransfer(device, true, 5, 100000);
    monitor.OnChunkRequest(device, 5, 0);
    const auto items = monitor.GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].chunks.count, 3);
    EXPECT_EQ(items[1].chunks.count, 1);
    EXPECT_TRUE(items[1].firmware);

    monitor.Enable(true);
    EXPECT_TRUE(monitor.GetItems().empty());
    EXPECT_TRUE(monitor.IsEnabled());
}

TEST(TransferMonitor, RecordsOnlyWhileEnabledKeepsTheNewestHundredAndTakesNames)
{
    NetworkModelFileTransferMonitor monitor;
    CNM::InstanceID device, other;
    device.m_Bytes[0] = 7;
    other.m_Bytes[0] = 8;

    // Closed window: neither transfers nor chunk requests leave a record or a change.
    monitor.InitiateFileTransfer(device, true, 1, 1000);
    monitor.OnChunkRequest(device, 1, 0);
    EXPECT_TRUE(monitor.GetItems().empty());
    EXPECT_FALSE(monitor.TakeChanged());

    monitor.Enable(true);
    const int total = NetworkModelFileTransferMonitor::MaxItems + 20;
    for (int i = 0; i < total; ++i)
        monitor.InitiateFileTransfer(i % 2 == 0 ? device : other, false, i, 960);
    auto items = monitor.GetItems();
    ASSERT_EQ((int) items.size(), NetworkModelFileTransferMonitor::MaxItems);
    EXPECT_EQ(items.front().fileId, 20) << "the oldest went first";
    EXPECT_EQ(items.back().fileId, total - 1);
    // A forgotten transfer takes no more chunk requests; a kept one does.
    monitor.OnChunkRequest(device, 0, 0);
    monitor.OnChunkRequest(device, 20, 0);
    items = monitor.GetItems();
    EXPECT_EQ(items.front().chunks.count, 1);

    // Names go to the device's unnamed transfers only.
    monitor.SetDeviceName(device, "Station");
    monitor.SetDeviceName(device, "Renamed");
    items = monitor.GetItems();
    EXPECT_EQ(items[0].deviceName, "Station");
    EXPECT_EQ(items[1].deviceName, "");

    monitor.Enable(false);
    monitor.InitiateFileTransfer(device, true, 1, 1000);
    EXPECT_TRUE(monitor.GetItems().empty());
}

TEST(TransferMonitor, MillionsOfChunkRequestsKeepBoundedFiguresThatMatchThem)
{
    using Figures = NetworkModelFileTransferMonitor::ChunkFigures;
    struct Case
    {
        const char* what;
        int requests;
        int (*delayOf)(int i);
        bool exactHistogram; // fewer distinct delays than are kept apart
    };
    const Case cases[] = {
        { "steady pace", 2000000, [](int i) { return 20 + i % 5; }, true },
        { "a pace of many delays", 3000000, [](int i) { return (int) ((juce::int64) i * 7919 % 3000); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetworkModelFileTransferMonitor monitor;
        monitor.Enable(true);
        CNM::InstanceID device;
        device.m_Bytes[0] = 4;
        monitor.InitiateFileTransfer(device, true, 9, 0xFFFFFFFFu);

        // The same figures worked out here without the monitor: every 1000th request repeats the one before.
        juce::int64 time = 1700000000000, sum = 0, bad = 0, retries = 0;
        int shortest = -1, longest = -1;
        juce::uint32 previous = 0;
        std::map<int, juce::int64> delays;
        for (int i = 0; i < c.requests; ++i)
        {
            const juce::uint32 offset = i % 1000 == 999 ? previous : (juce::uint32) i * 1024u;
            if (i > 0)
            {
                const int delay = c.delayOf(i);
                time += delay;
                sum += delay;
                shortest = shortest < 0 ? delay : std::min(shortest, delay);
                longest = std::max(longest, delay);
                bad += (juce::int64) offset - (juce::int64) previous != 1024 ? 1 : 0;
                retries += previous >= offset ? 1 : 0;
                ++delays[delay];
            }
            monitor.OnChunkRequest(device, 9, offset, time);
            previous = offset;
        }

        const auto items = monitor.GetItems();
        ASSERT_EQ(items.size(), 1u);
        const auto& figures = items[0].chunks;
        EXPECT_EQ(items[0].chunkStep, 1024);
        EXPECT_EQ(figures.count, c.requests);
        EXPECT_EQ(figures.lastOffset, previous);
        EXPECT_EQ(figures.lastTime, time);
        EXPECT_EQ(figures.delaySum, sum);
        EXPECT_EQ(figures.shortestDelay, shortest);
        EXPECT_EQ(figures.longestDelay, longest);
        EXPECT_EQ(figures.badSteps, bad);
        EXPECT_EQ(figures.retries, retries);

        // What it keeps is bounded, whatever the count; no delay goes uncounted.
        EXPECT_LE((int) figures.delayCounts.size(), Figures::MaxDelayValues);
        EXPECT_TRUE(std::is_sorted(figures.delayCounts.begin(), figures.delayCounts.end()));
        juce::int64 counted = 0;
        for (const auto& entry : figures.delayCounts)
            counted += entry.second;
        EXPECT_EQ(counted, c.requests - 1);
        const std::map<int, juce::int64> kept(figures.delayCounts.begin(), figures.delayCounts.end());
        if (c.exactHistogram)
            EXPECT_EQ(kept, delays);
        else
            EXPECT_GT((int) delays.size(), Figures::MaxDelayValues);
    }
}

TEST_F(TransfersTest, DeviceNamesInTheRefusalBoxesAreShownAsWritten)
{
    // The boxes' texts are HTML: a name is never read as markup.
    m_Model = std::make_unique<NetworkModel>(&m_Boxes);
    const auto foreign = AddDevice("<b>Desk</b> & co", 3, 80, 1);
    const auto wall = AddDevice("Wall <2>", 2, 80, 2);
    const auto image = MakeImage("sp.bcd", 79);
    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, foreign));
    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, wall));
    EXPECT_EQ(m_Boxes.boxes,
              juce::StringArray({ "2|Brand mismatch|The device &lt;b&gt;Desk&lt;/b&gt; &amp; co is not a KORVANE "
                                  "device.\nOperation canceled.|OK",
                                  "2|Device type mismatch|The device Wall &lt;2&gt; is not compatible with the "
                                  "selected firmware.\nOperation canceled.|OK" }));
}

TEST_F(TransfersTest, FirmwareIsRefusedByBrandFirstThenByTypeWithTheirBoxes)
{
    m_Model = std::make_unique<NetworkModel>(&m_Boxes);
    const auto otherBrand = AddDevice("Foreign", 3, 79, 1);
    const auto beltpack = AddDevice("Beltpack 2", 2, 78, 2);
    const auto image = MakeImage("sp.bcd", 79);

    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, otherBrand));
    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, beltpack));
    EXPECT_EQ(m_Boxes.boxes,
              juce::StringArray(
                  { "2|Brand mismatch|The device Foreign is not a KORVANE device.\nOperation canceled.|OK",
                    "2|Device type mismatch|The device Beltpack 2 is not compatible with the selected firmware.\n"
                    "Operation canceled.|OK" }));
    EXPECT_EQ(LogLines("Device not compatible with selected firmware"),
              juce::StringArray("Popup;Device not compatible with selected firmware;"));

    // A device the model does not have: false without a box. The image kept its id all along.
    CNM::InstanceID unknown;
    unknown.m_Bytes[0] = 42;
    EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(image, unknown));
    EXPECT_EQ(m_Boxes.boxes.size(), 2);
    EXPECT_EQ(NetworkModel::GetDeviceNameFromInstanceID(unknown), "?");
    EXPECT_EQ(NetworkModel::GetDeviceNameFromInstanceID(beltpack), "Beltpack 2");
    EXPECT_EQ(NetworkModel::GetAllDevices().size(), 2);
    const int first = NetworkModelFirmwareTransferCache::FirstFileId;
    EXPECT_EQ(m_Model->GetFirmwareTransferCache().GetNextId(), first + 1);
    EXPECT_EQ(m_Model->GetFirmwareTransferCache().GetFileId(new FirmwareCacheFile(image->file)), first);
    EXPECT_TRUE(LogLines("Send firmware upload request").isEmpty());
}

TEST_F(TransfersTest, AnImageThatFailsItsHeaderCheckIsNeverOffered)
{
    m_Model = std::make_unique<NetworkModel>(&m_Boxes);
    const auto station = AddDevice("Station", 2, 79, 1);
    struct Case
    {
        const char* what;
        FirmwareCacheFile::Ptr image;
    };
    const Case cases[] = {
        { "shorter than its header", MakeImage("short.bcd", 79, 100) },
        { "of no device type we know", MakeImage("foreign.bcd", 81) },
        { "missing", new FirmwareCacheFile(Folder().getChildFile("missing.bcd")) },
    };
    for (auto& c : cases)
        EXPECT_FALSE(NetworkModel::SendFirmwareUpdateRequest(c.image, station)) << c.what;
    EXPECT_EQ(LogLines("Failed to send firmware upload request, image not valid").size(), 3);
    EXPECT_EQ(m_Model->GetFirmwareTransferCache().GetNextId(), NetworkModelFirmwareTransferCache::FirstFileId);
    EXPECT_TRUE(m_Boxes.boxes.isEmpty());
    EXPECT_TRUE(m_Model->GetEngine().GetFileTransferMonitor().GetItems().empty());
}

TEST_F(TransfersTest, ADownloadThatCannotBeWrittenIsReportedAsFailed)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    const auto blocker = Folder().getChildFile("blocker");
    blocker.replaceWithText("a file where a folder would have to be");
    struct Case
    {
        const char* what;
        juce::File destination;
        bool downloaded, reported;
        const char* event;
    };
    const Case cases[] = {
        { "written", Folder().getChildFile("cache/1a.rlns"), true, true, "Download complete" },
        { "folder cannot be made", blocker.getChildFile("2b.rlns"), true, false, "Failed to write file" },
        { "download failed", Folder().getChildFile("cache/3c.rlns"), false, false, nullptr },
    };
    for (auto& c : cases)
    {
        m_Recorder->received.clear();
        auto* identifier = downloader.AddDestination(c.destination.getFullPathName());
        ASSERT_NE(identifier, nullptr) << c.what;
        CNM::FileDownload::Task task;
        task.cookie = identifier;
        task.data.reset(5);
        task.data.append("hello", 5);
        task.received = 5;
        downloader.OnFileDownloadDone(&task, c.downloaded);
        Dispatch();
        ASSERT_EQ(m_Recorder->Count(0x300e), 1) << c.what;
        EXPECT_EQ(m_Recorder->received[0].name, "CNMFileDownloaded");
        EXPECT_EQ(c.destination.existsAsFile(), c.reported) << c.what;
        if (c.reported)
            EXPECT_EQ(c.destination.loadFileAsString(), "hello");
        if (c.event != nullptr)
            EXPECT_EQ(LogLines(c.event),
                      juce::StringArray("-;" + juce::String(c.event) + ";" + c.destination.getFullPathName()))
                << c.what;
        EXPECT_FALSE(downloader.HasDestination(c.destination.getFullPathName())) << c.what;

        // Done once: the same task again is not ours any more and posts nothing.
        downloader.OnFileDownloadDone(&task, c.downloaded);
        Dispatch();
        EXPECT_EQ(m_Recorder->Count(0x300e), 1) << c.what;
    }
}

class DownloadedFlag : public MessageHandler
{
public:
    DownloadedFlag() : MessageHandler({ 0x300e }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        auto* m = static_cast<CNMFileDownloaded*>(message);
        results.add(m->m_Success);
    }
    juce::Array<bool> results;
};

TEST_F(TransfersTest, TheDownloadedFlagIsFalseWhenTheFileWasNotWritten)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    DownloadedFlag flags;
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    const auto blocker = Folder().getChildFile("blocker");
    blocker.replaceWithText("x");
    for (const auto& destination : { Folder().getChildFile("ok.rlns"), blocker.getChildFile("no.rlns") })
    {
        CNM::FileDownload::Task task;
        task.cookie = downloader.AddDestination(destination.getFullPathName());
        task.data.reset(1);
        task.data.append("x", 1);
        task.received = 1;
        downloader.OnFileDownloadDone(&task, true);
    }
    Dispatch();
    EXPECT_EQ(flags.results, juce::Array<bool>({ true, false }));
}

TEST_F(TransfersTest, TheRemoteCacheNamesFilesByHashAndFindsTheNewestOfAName)
{
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    auto& cache = m_Model->GetRemoteSystemFileCache();
    const auto folder = cache.GetFolder();
    ASSERT_TRUE(folder.isDirectory());

    auto announce = [&](const char* system, juce::uint32 hash, uint8_t idByte) {
        auto identity = networktest::MakeIdentity("Station", 2, 77, idByte);
        identity.SystemName = system;
        identity.SystemSubID = hash;
        auto app = networktest::MakeRemoteApp(identity);
        if (NetworkModel::FindDevice(identity.InstanceID) == nullptr)
            m_Model->GetDevices().AddDevice(new NetworkModelDevice(
                CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get()))));
        m_Apps.push_back(app);
        HearThroughAnAdapter(identity.InstanceID);
        cache.OnRemoteAppPresenceConfirmation(
            CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get())));
    };

    announce("Show", 0x10, 1); // disabled until the model connects: ignored
    EXPECT_EQ(cache.GetItems().size(), 0);

    cache.Start();
    announce("../../Escape", 0xA0, 1);
    announce("Show", 0x1B, 2);
    announce("show", 0x2C, 3);
    announce("Show", 0x1B, 4); // the same hash from another device shares the item
    announce("Show", 0, 5);    // no configuration
    const auto items = cache.GetItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->m_File, folder.getChildFile("a0.rlns"));
    EXPECT_EQ(items[1]->m_File, folder.getChildFile("1b.rlns"));
    EXPECT_EQ(items[1]->m_Source.m_Bytes[0], 2); // the first to announce it
    EXPECT_TRUE(items[1]->m_Downloading);
    EXPECT_EQ(items[1]->m_AttemptsLeft, 4);

    // Neither downloaded: the first made. Then by modification time, in any letter case.
    EXPECT_EQ(cache.FindNewestForName("SHOW"), items[1]);
    items[1]->m_ModificationTime = 20;
    items[2]->m_ModificationTime = 10;
    EXPECT_EQ(cache.FindNewestForName("sHoW"), items[1]);
    items[2]->m_ModificationTime = 30;
    EXPECT_EQ(cache.FindNewestForName("Show"), items[2]);
    EXPECT_EQ(cache.FindNewestForName("Other"), nullptr);

    // Failed downloads are retried while attempts are left, then given up.
    for (int attempt = 4; attempt > 0; --attempt)
    {
        cache.OnFileDownloaded(items[0]->m_File.getFullPathName().toUpperCase(), false);
        EXPECT_EQ(items[0]->m_AttemptsLeft, attempt - 1);
        EXPECT_TRUE(items[0]->m_Downloading);
        EXPECT_NE(items[0]->m_DownloadDue, 0u);
    }
    cache.OnFileDownloaded(items[0]->m_File.getFullPathName(), false);
    EXPECT_FALSE(items[0]->m_Downloading);

    // What a device sends is loaded with the document's limits: a file that is no configuration, is not
    // UTF-8 or is larger than any document changes nothing and posts nothing.
    juce::MemoryBlock notUtf8;
    notUtf8.append("{\"cfgName\":\"\xff\xfe\"}", 16);
    juce::MemoryBlock oversized(static_cast<size_t>(SystemFile::maxDocumentFileSize) + 1, false);
    oversized.fillWith(' ');
    oversized[0] = '{';
    oversized[oversized.getSize() - 1] = '}';
    juce::MemoryBlock notJson;
    notJson.append("not a configuration", 19);
    for (auto* bytes : { &notJson, &notUtf8, &oversized })
    {
        items[1]->m_File.replaceWithData(bytes->getData(), bytes->getSize());
        cache.OnFileDownloaded(items[1]->m_File.getFullPathName(), true);
        EXPECT_FALSE(items[1]->m_Downloading);
        EXPECT_EQ(items[1]->m_ModificationTime, 20);
    }
    Dispatch();
    EXPECT_EQ(m_Recorder->Count(0x4000), 0);

    // A configuration with a new modification time is announced under the item's system name, once.
    const char* root = std::getenv("TARVIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(juce::File(root).getChildFile("document/resources/FactoryDefault.rlns").copyFileTo(items[1]->m_File));
    cache.OnFileDownloaded(items[1]->m_File.getFullPathName(), true);
    cache.OnFileDownloaded(items[1]->m_File.getFullPathName(), true);
    Dispatch();
    ASSERT_EQ(m_Recorder->Count(0x4000), 1);
    for (auto& r : m_Recorder->received)
        if (r.typeId == 0x4000)
            EXPECT_EQ(r.description, "NetworkModelMessage_RemoteCacheUpdated Show");
    EXPECT_GT(items[1]->m_ModificationTime, 20);
}
} // namespace

#include <sys/mount.h>
#include <unistd.h>

namespace
{
/** The remote cache against a hostile network: announcements of many configurations and downloads of files
    too large for any document. */
class CacheLimitsTest : public TransfersTest
{
protected:
    CacheLimitsTest()
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        cache().Start();
    }

    RemoteSystemFileCache& cache() { return m_Model->GetRemoteSystemFileCache(); }

    /** An instance announced from `source` (its sending address) with configuration `hash`. */
    void Announce(juce::uint32 hash, const char* source = "0.0.0.0")
    {
        auto identity = networktest::MakeIdentity("Filler", 2, 77, juce::uint8(hash & 0xFF));
        identity.InstanceID.m_Bytes[1] = juce::uint8(hash >> 8);
        identity.SystemName = "Show";
        identity.SystemSubID = hash;
        auto app = networktest::MakeRemoteApp(identity);
        app->m_SourceAddress = CNM::IPAddress(source);
        if (NetworkModel::FindDevice(identity.InstanceID) == nullptr)
            m_Model->GetDevices().AddDevice(new NetworkModelDevice(
                CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get()))));
        m_Apps.push_back(app);
        HearThroughAnAdapter(identity.InstanceID);
        cache().OnRemoteAppPresenceConfirmation(
            CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get())));
    }

    /** The download of an item ends with `bytes` bytes, as the downloader and the model pass it on. */
    bool Download(RSFCItem& item, size_t bytes)
    {
        auto& downloader = m_Model->GetEngine().GetFileDownloader();
        CNM::FileDownload::Task task;
        task.cookie = downloader.AddDestination(item.m_File.getFullPathName());
        if (task.cookie == nullptr)
            return false;
        task.data.ensureCapacity(int32_t(bytes));
        task.data.setSize(int32_t(bytes));
        task.received = juce::uint32(bytes);
        downloader.OnFileDownloadDone(&task, true);
        const bool written = item.m_File.existsAsFile();
        cache().OnFileDownloaded(item.m_File.getFullPathName(), written);
        return written;
    }

    juce::int64 CachedBytes()
    {
        juce::int64 total = 0;
        for (const auto& file : cache().GetFolder().findChildFiles(juce::File::findFiles, false))
            total += file.getSize();
        return total;
    }
};

TEST_F(CacheLimitsTest, EntriesBytesAndQueuedDownloadsStayWithinTheirBounds)
{
    // Entries: a flood of configurations fills the cache only to its bound; while every entry is still
    // downloading nothing can give way, afterwards the oldest do.
    for (juce::uint32 hash = 1; hash <= juce::uint32(NetworkModelLimits::MaxCacheEntries + 40); ++hash)
        Announce(hash);
    auto items = cache().GetItems();
    EXPECT_EQ(items.size(), NetworkModelLimits::MaxCacheEntries);
    for (auto* item : items)
        item->m_Downloading = false;
    Announce(5000);
    items = cache().GetItems();
    ASSERT_EQ(items.size(), NetworkModelLimits::MaxCacheEntries);
    EXPECT_EQ(items[0]->m_ConfigId, 2u) << "the oldest gave way";
    EXPECT_EQ(items.getLast()->m_ConfigId, 5000u);

    // Bytes: no file above the document cap is written; documents at the cap are kept only up to the cache's
    // byte bound, the oldest going first.
    struct Case
    {
        size_t bytes;
        bool written;
    };
    const Case cases[] = { { size_t(30 * 1024 * 1024), false },
                           { size_t(NetworkModelLimits::MaxCacheFileBytes) + 1, false },
                           { size_t(NetworkModelLimits::MaxCacheFileBytes), true } };
    for (const auto& c : cases)
    {
        auto item = cache().GetItems()[10];
        item->m_Downloading = true;
        EXPECT_EQ(Download(*item, c.bytes), c.written) << c.bytes;
    }
    for (int i = 0; i < 8; ++i)
    {
        auto item = cache().GetItems()[20 + i];
        item->m_Downloading = true;
        Download(*item, size_t(NetworkModelLimits::MaxCacheFileBytes));
        EXPECT_LE(CachedBytes(), NetworkModelLimits::MaxCacheBytes);
    }

    // Queued downloads: the downloader takes a bounded number of destinations.
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    downloader.CancelAll();
    for (int i = 0; i < NetworkModelLimits::MaxQueuedDownloads; ++i)
        EXPECT_NE(downloader.AddDestination(Folder().getChildFile("q" + juce::String(i)).getFullPathName()), nullptr);
    EXPECT_FALSE(downloader.CanQueue());
    EXPECT_EQ(downloader.AddDestination(Folder().getChildFile("one more").getFullPathName()), nullptr);
    downloader.CancelAll();
    EXPECT_TRUE(downloader.CanQueue());
}

TEST_F(CacheLimitsTest, ASendingAddressHoldingMoreThanItsShareGivesWayToAnother)
{
    struct Case
    {
        const char* what;
        int floodDone;        // flood entries whose download ended: the 2nd, 4th, 6th...
        const char* newcomer; // sending address of the next configuration
        bool admitted;
        juce::uint32 gone; // the flood entry that gave way (0: none)
    };
    const Case cases[] = {
        { "from elsewhere, the flood all downloading: its oldest goes", 0, "10.8.0.2", true, 1 },
        { "from elsewhere: the flood's oldest finished entry goes first", 3, "10.8.0.2", true, 2 },
        { "from the flood itself, all downloading: refused", 0, "10.8.0.1", false, 0 },
        { "from the flood itself: its own oldest finished entry goes", 3, "10.8.0.1", true, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cache().ClearEntries();
        for (juce::uint32 hash = 1; hash <= juce::uint32(NetworkModelLimits::MaxCacheEntries); ++hash)
            Announce(hash, "10.8.0.1");
        auto items = cache().GetItems();
        ASSERT_EQ(items.size(), NetworkModelLimits::MaxCacheEntries);
        for (int i = 0; i < c.floodDone; ++i)
            items[1 + i * 2]->m_Downloading = false;

        Announce(0x9000, c.newcomer);
        items = cache().GetItems();
        EXPECT_EQ(items.size(), NetworkModelLimits::MaxCacheEntries);
        const bool admitted = items.getLast()->m_ConfigId == 0x9000u;
        EXPECT_EQ(admitted, c.admitted);
        int goneFromFlood = 0;
        for (juce::uint32 hash = 1; hash <= juce::uint32(NetworkModelLimits::MaxCacheEntries); ++hash)
            if (std::none_of(items.begin(), items.end(), [&](RSFCItem* item) { return item->m_ConfigId == hash; }))
            {
                ++goneFromFlood;
                EXPECT_EQ(hash, c.gone);
            }
        EXPECT_EQ(goneFromFlood, c.gone != 0 ? 1 : 0);
    }

    // Shares even out: a second address takes room from the first only while the first holds more.
    cache().ClearEntries();
    for (juce::uint32 hash = 1; hash <= juce::uint32(NetworkModelLimits::MaxCacheEntries); ++hash)
        Announce(hash, "10.8.0.1");
    for (juce::uint32 hash = 0x9001; hash <= 0x9000 + juce::uint32(NetworkModelLimits::MaxCacheEntries); ++hash)
        Announce(hash, "10.8.0.2");
    int fromSecond = 0;
    for (auto* item : cache().GetItems())
        fromSecond += item->m_SourceAddress == CNM::IPAddress("10.8.0.2") ? 1 : 0;
    EXPECT_EQ(fromSecond, NetworkModelLimits::MaxCacheEntries / 2);
}

TEST_F(CacheLimitsTest, AnEntryThatGivesWayTakesItsQueuedDownloadAlong)
{
    // Left in the one-at-a-time queue, the download would keep its turn beside the next one its address may
    // queue: a device arriving later would wait for two of the flood's downloads.
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    downloader.CancelAll();
    for (juce::uint32 hash = 1; hash <= juce::uint32(NetworkModelLimits::MaxCacheEntries); ++hash)
        Announce(hash, "10.8.0.1");
    auto oldest = cache().GetItems()[0];
    const auto path = oldest->m_File.getFullPathName();
    ASSERT_NE(downloader.AddDestination(path), nullptr);
    oldest->m_DownloadDue = 0; // queued

    Announce(0x9000, "10.8.0.2");
    ASSERT_EQ(cache().GetItems()[0]->m_ConfigId, 2u) << "the flood's oldest gave way";
    EXPECT_FALSE(downloader.HasDestination(path));
    EXPECT_TRUE(downloader.CanQueue());
    downloader.CancelAll();
}

TEST_F(CacheLimitsTest, AConfigurationAnnouncedOnlyOnceIsForgottenAsAnyOther)
{
    // A device that announced a configuration once and went at once, as each of a flood of one-off hashes
    // does: the item and its file go once the announcement is old enough, not only after a second one.
    Announce(0x51);
    const auto items = cache().GetItems();
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(Download(*items[0], 1024));
    const auto file = items[0]->m_File;
    EXPECT_FALSE(items[0]->m_Downloading);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return cache().GetItems().isEmpty(); }, 20000));
    EXPECT_FALSE(file.exists());
}

TEST_F(CacheLimitsTest, EntriesHeldBackForTheirAddressesShareGoWithTheirDevice)
{
    // One host announced three configurations and left: one download took its address's place in the queue,
    // the others wait for it. Those have nothing under way and go as an idle entry would; the queued one
    // stays until its download ends.
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    downloader.CancelAll();
    for (juce::uint32 hash = 0x61; hash <= 0x63; ++hash)
        Announce(hash, "10.8.0.1");
    const auto items = cache().GetItems();
    ASSERT_EQ(items.size(), 3);
    const auto queuedPath = items[0]->m_File.getFullPathName();
    ASSERT_NE(downloader.AddDestination(queuedPath), nullptr);
    items[0]->m_DownloadDue = 0; // queued
    EXPECT_TRUE(m_Loop.RunUntil([&] { return items[1]->m_WaitingForQueue && items[2]->m_WaitingForQueue; }, 5000));

    EXPECT_TRUE(m_Loop.RunUntil([&] { return cache().GetItems().size() == 1; }, 20000));
    const auto left = cache().GetItems();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0]->m_ConfigId, 0x61u);
    EXPECT_TRUE(left[0]->m_Downloading);
    downloader.CancelAll();
}

TEST_F(CacheLimitsTest, AnAddressWhoseDownloadsKeepFailingLetsTheOthersGoFirst)
{
    // A host that announces and never serves holds the one-at-a-time queue for a whole time-out per attempt:
    // after two failures in a row its next attempt waits while an address that is not failing has a download
    // to make. One failure (a lost query) is not enough, and failing addresses take turns among themselves.
    struct Case
    {
        const char* what;
        int failures;      // of the item's address, in a row
        int otherFailures; // of the other address
        bool otherQueued;  // else its download waits for a retry
        bool waits;
    };
    const Case cases[] = {
        { "no failure", 0, 0, true, false },
        { "one lost query", 1, 0, true, false },
        { "failing, a healthy download queued", 2, 0, true, true },
        { "failing, a healthy download waiting for its retry", 2, 0, false, true },
        { "failing, the queued download failing too", 2, 2, true, false },
    };
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    juce::uint32 hash = 0x70;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        downloader.CancelAll();
        cache().ClearEntries();
        // Hashes and addresses of each case its own: an earlier case's download may still end after it.
        ++hash;
        const auto other = juce::String("10.8.1.") + juce::String(hash);
        const auto mine = juce::String("10.8.2.") + juce::String(hash);
        Announce(0x100 + hash, other.toRawUTF8());
        for (int i = 0; i < c.otherFailures; ++i)
            cache().OnFileDownloaded(cache().GetItems()[0]->m_File.getFullPathName(), false);
        Announce(hash, mine.toRawUTF8());
        const auto items = cache().GetItems();
        ASSERT_EQ(items.size(), 2);
        const auto queuedItem = items[0];
        const auto item = items[1];
        if (c.otherQueued)
        {
            ASSERT_NE(downloader.AddDestination(queuedItem->m_File.getFullPathName()), nullptr);
            queuedItem->m_DownloadDue = 0;
        }
        else
        {
            queuedItem->m_DownloadDue = juce::Time::getMillisecondCounter() + 60000;
        }
        for (int i = 0; i < c.failures; ++i)
            cache().OnFileDownloaded(item->m_File.getFullPathName(), false);

        // Its turn comes (the tick asks for the download synchronously; the attempt itself may end at once).
        item->m_DownloadDue = juce::Time::getMillisecondCounter() - 1;
        cache().sharedTimerCallback();
        EXPECT_EQ(item->m_WaitingForQueue, c.waits);

        // The other download ends: the queue is free for it again.
        queuedItem->m_Downloading = false;
        downloader.CancelDestination(queuedItem->m_File.getFullPathName());
        item->m_DownloadDue = juce::Time::getMillisecondCounter() - 1;
        cache().sharedTimerCallback();
        EXPECT_FALSE(item->m_WaitingForQueue);
    }
    downloader.CancelAll();
}

TEST_F(CacheLimitsTest, AFailingAddresssQueuedDownloadMakesWayForAHealthyOne)
{
    // Downloads run one at a time: a never-serving host's download that got the queue first would hold it for
    // a whole time-out before a real device's. It goes back to wait for a retry, without using an attempt.
    struct Case
    {
        const char* what;
        int failures; // of the queued download's address, in a row
        bool makesWay;
    };
    const Case cases[] = {
        { "failing", 2, true },
        { "one lost query", 1, false },
    };
    auto& downloader = m_Model->GetEngine().GetFileDownloader();
    juce::uint32 hash = 0x90;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        downloader.CancelAll();
        cache().ClearEntries();
        ++hash;
        Announce(0x100 + hash, (juce::String("10.8.3.") + juce::String(hash)).toRawUTF8());
        const auto queued = cache().GetItems()[0];
        for (int i = 0; i < c.failures; ++i)
            cache().OnFileDownloaded(queued->m_File.getFullPathName(), false);
        const auto queuedPath = queued->m_File.getFullPathName();
        ASSERT_NE(downloader.AddDestination(queuedPath), nullptr);
        queued->m_DownloadDue = 0;
        const auto attempts = queued->m_AttemptsLeft;

        Announce(hash, (juce::String("10.8.4.") + juce::String(hash)).toRawUTF8());
        const auto healthy = cache().GetItems()[1];
        healthy->m_DownloadDue = juce::Time::getMillisecondCounter() - 1;
        cache().sharedTimerCallback();
        EXPECT_FALSE(healthy->m_WaitingForQueue);

        EXPECT_EQ(downloader.HasDestination(queuedPath), ! c.makesWay);
        EXPECT_EQ(queued->m_WaitingForQueue, c.makesWay);
        EXPECT_TRUE(queued->m_Downloading);
        EXPECT_EQ(queued->m_AttemptsLeft, attempts);
    }
    downloader.CancelAll();
}

TEST_F(CacheLimitsTest, AHostileFillerNeverFillsTheLibrarysDisk)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small disk for the library";
    // A library on a disk of its own, small enough that the cache's reserve matters.
    const auto library = Folder().getChildFile("smalldisk");
    ASSERT_TRUE(library.createDirectory());
    const juce::int64 diskBytes = NetworkModelLimits::MinFreeDiskBytes + 40 * 1024 * 1024;
    const auto options = "size=" + std::to_string(diskBytes);
    ASSERT_EQ(mount("tmpfs", library.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()), 0);
    struct Unmount
    {
        juce::File folder;
        ~Unmount() { umount2(folder.getFullPathName().toRawUTF8(), MNT_DETACH); }
    } unmount { library };

    cache().SetFolder(library.getChildFile("RemoteConfigCache"), library);
    // The user's own document fills part of the disk first.
    const auto saved = library.getChildFile("Show.rlns");
    juce::MemoryBlock document(size_t(NetworkModelLimits::MaxCacheFileBytes), true);
    ASSERT_TRUE(saved.replaceWithData(document.getData(), document.getSize()));

    // Four configurations of 30 MB each, then a dozen at the document cap.
    for (juce::uint32 hash = 1; hash <= 16; ++hash)
        Announce(0x7000 + hash);
    auto items = cache().GetItems();
    ASSERT_EQ(items.size(), 16);
    for (int i = 0; i < 16; ++i)
        Download(*items[i], i < 4 ? size_t(30 * 1024 * 1024) : size_t(NetworkModelLimits::MaxCacheFileBytes));

    EXPECT_LE(CachedBytes(), NetworkModelLimits::MaxCacheBytes);
    EXPECT_GE(library.getBytesFreeOnVolume(), NetworkModelLimits::MinFreeDiskBytes);
    // The user's next save still fits.
    EXPECT_TRUE(library.getChildFile("Show 2.rlns").replaceWithData(document.getData(), document.getSize()));
}
} // namespace
