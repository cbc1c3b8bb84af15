// The "Devices" tab's parts on devices made up in the test, without a window: the tiles' texts, connectors and
// markers (drawn into images), the inspector tree for hostile and ordinary support data, the graphs' continuous
// monitoring on a scripted poll, and the heap rows of "Dev diags".
#include "network/NetworkModelDeviceCollection.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "tests/network/DeviceFixture.h"
#include "tool/diagnostics/Diag_DeviceList.h"
#include "tool/diagnostics/Diag_DeviceList_Device.h"
#include "tool/diagnostics/Diag_Inspector.h"
#include "tool/diagnostics/Diag_Inspector_Graphs.h"
#include "tool/diagnostics/Diag_MonitoringLog.h"
#include "tool/pages/look/MyLookAndFeel.h"

namespace
{
using namespace networktest;

// Reply ids passed to RemoteApp_OnGeneralPurposeStringReply, which lets a test play a device's
// answer without any network.
constexpr int GPSID_RLN_SupportData = 0x8000104;
constexpr int GPSID_RLN_DaisyChain = 0x8000105;

/** The list over the test's devices, host interfaces and discovery adapters. */
struct TestDeviceList : Diag_DeviceList
{
    // The callback is handed to the base before `selected` is constructed, so it may only run once
    // construction is over.
    TestDeviceList() : Diag_DeviceList([this](NetworkModelDevice::Ptr d) { selected.add(d.get()); }) {}

    // The devices are returned in the order the test added them, and that order gives the row
    // numbers: `devices[1]` is the tile of row 1. A test that needs the sorted order has to sort
    // first.
    juce::ReferenceCountedArray<NetworkModelDevice> _GetSortedDevices() override { return devices; }
    CNM::NetworkInterfaceList _GetHostInterfaces() override { return hosts; }
    // The same adapters are given for whichever instance asks, so a test with several devices
    // cannot tell them apart by this text.
    juce::StringArray _GetDiscoveryAdapterNames(const CNM::InstanceID&) override { return adapters; }

    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    CNM::NetworkInterfaceList hosts;
    juce::StringArray adapters;
    // Raw pointers, used for counting and comparing only; the references in `devices` or in the
    // test's own variables keep the devices alive.
    juce::Array<NetworkModelDevice*> selected;
};

// Fills in only the name, address and mask; the other members keep their defaults.
CNM::NetworkInterface Interface(const char* name, CNM::IPAddress address, CNM::IPAddress mask)
{
    CNM::NetworkInterface itf;
    itf.m_Name = name;
    itf.m_Address = address;
    itf.m_Mask = mask;
    return itf;
}

// Fixture that owns the look and feel and one list. Tests change `m_List`'s public members, then
// call Tile(), which rebuilds the rows from them.
class DevicesTabTest : public DeviceTest
{
protected:
    DevicesTabTest() { juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel); }
    ~DevicesTabTest() override
    {
        // The list goes while its look and feel is still the default. The default is then cleared
        // before `m_LookAndFeel` is destroyed, because JUCE does not own it and must not be left
        // referring to it.
        m_List.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    /** Lists the devices, 600 pixels wide, and returns the tile of row `row`. */
    Diag_DeviceList_Device& Tile(int row)
    {
        // Without monitoring the rebuild would empty the list. As every call rebuilds, a test sees
        // the device's present state simply by calling Tile() again.
        m_List->SetMonitoring(true);
        m_List->setSize(600, 800);
        m_List->_RebuildLayout();
        auto* tile = dynamic_cast<Diag_DeviceList_Device*>(m_List->GetRowComponent(row));
        EXPECT_NE(tile, nullptr);
        return *tile;
    }

    static juce::Colour Pixel(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y); }

    static void SetStatusWord(NetworkModelDevice& device, juce::uint32 word)
    {
        // The status word is guarded by the remote app's own lock, not by the lock of
        // `m_CurrentStatus`.
        CNM::ScopedLock l(device.GetRemoteApp()->m_Lock);
        device.GetRemoteApp()->m_StatusWord = word;
    }

    /** The tree below an item, one "name=text" per line, children indented by two blanks. */
    static juce::String Describe(juce::TreeViewItem& item, int depth = 0)
    {
        juce::String text;
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            // The unique name and the shown text are both written out since they differ: a value
            // 48 named V gives "V=V: 48", while a branch gives "Power=Power" followed by its
            // indented children.
            auto* child = dynamic_cast<Diag_Inspector::TVI*>(item.getSubItem(i));
            text << juce::String::repeatedString("  ", depth) << child->getUniqueName() << "=" << child->GetText()
                 << "\n"
                 << Describe(*child, depth + 1);
        }
        return text;
    }

    // Searches the direct children only, so deeper items take one call per level. Null means there
    // is no such item, which the tests use to check that an entry is absent.
    static Diag_Inspector::TVI* Child(juce::TreeViewItem& item, const juce::String& name)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (item.getSubItem(i)->getUniqueName() == name)
                return dynamic_cast<Diag_Inspector::TVI*>(item.getSubItem(i));
        return nullptr;
    }

    // Writes only the text, under the lock. Validity, due time and graph recording stay as they
    // were, unlike with a reply through RemoteApp_OnGeneralPurposeStringReply.
    static void SetSupportData(NetworkModelDevice& device, const juce::String& text)
    {
        const juce::ScopedLock sl(device.m_CurrentStatus.m_Lock);
        device.m_CurrentStatus.m_SupportDataInfo.m_Text = text;
    }

    // Declared before the list, so it is constructed first and destroyed last.
    MyLookAndFeel m_LookAndFeel;
    std::unique_ptr<TestDeviceList> m_List = std::make_unique<TestDeviceList>();
};

// Runs one device through several states and compares the tile's texts by index; the texts that no
// case changes are checked each time as well.
TEST_F(DevicesTabTest, TileTextsFollowTheDevice)
{
    auto device = MakeDevice("Station 7", 79, 7, "00:11:22:33:44:55");
    device->SetSystemName("Show");
    m_List->devices.add(device.get());
    m_List->adapters = { "eth1 [Fixed IP, 10.77.1.1]", "eth2 [Fixed IP, 10.88.1.1]" };

    struct Case
    {
        const char* what;
        // The upper half selects the app text: 0x0105 gives "Firmware Flash Succeeded" although
        // the lower half is 7 here. 0x0003 has no name and leaves the text empty after "App: ".
        juce::uint32 statusWord;
        // Selects the name after "Proxy: ": 0 gives KS_Idle and 12 gives KS_Resetting, while 13 is
        // past the last name and must give an empty text, not a read beyond the table.
        int toolStatus;
        int matchingInterfaces;
        bool sendOK;
        const char* app;
        const char* proxy;
        const char* compNICs;
        const char* session;
    };
    const Case cases[] = {
        { "running, idle", 0x00020000, 0, 0, true, "App: Running", "Proxy: KS_Idle", "Comp NICs: ", "Session: " },
        { "flash succeeded, resetting", 0x01050007, 12, 1, true, "App: Firmware Flash Succeeded", "Proxy: KS_Resetting",
          "Comp NICs: eth1 [Fixed IP, 10.77.1.1]", "Session: " },
        { "a state without name, a status beyond the table", 0x00030000, 13, 2, false, "App: ", "Proxy: ",
          "Comp NICs: eth1 [Fixed IP, 10.77.1.1],eth3 [Fixed IP, 10.77.200.1]", "Session: Async Failed" },
    };
    for (const auto& c : cases)
    {
        // All cases share one device, so each pass sets every input again, and the interfaces are
        // emptied below; otherwise a case would inherit values from the one before.
        SetStatusWord(*device, c.statusWord);
        device->SetTarvikStatus(c.toolStatus, 0.0f);
        device->GetRemoteApp()->m_AsyncSendOK = c.sendOK;
        m_List->hosts = {};
        // The device is at 10.77.1.9: eth2 never matches, eth1 and eth3 do in turn.
        m_List->hosts.Add(Interface("eth2", { 10, 88, 1, 1 }, { 255, 255, 0, 0 }));
        if (c.matchingInterfaces >= 1)
            m_List->hosts.Add(Interface("eth1", { 10, 77, 1, 1 }, { 255, 255, 255, 0 }));
        if (c.matchingInterfaces >= 2)
            m_List->hosts.Add(Interface("eth3", { 10, 77, 200, 1 }, { 255, 255, 0, 0 }));

        const auto texts = Tile(0).GetTexts();
        // Stops the test before the indexing below if the number of texts is wrong.
        ASSERT_EQ(texts.size(), Diag_DeviceList_Device::NumTexts) << c.what;
        EXPECT_EQ(texts[0], "From NICs: eth1 [Fixed IP, 10.77.1.1],eth2 [Fixed IP, 10.88.1.1]") << c.what;
        EXPECT_EQ(texts[1], c.compNICs) << c.what;
        EXPECT_EQ(texts[2], "System: Show (0)") << c.what;
        EXPECT_EQ(texts[4], "IP: 10.77.1.9") << c.what;
        EXPECT_EQ(texts[5], "MAC: 00:11:22:33:44:55") << c.what;
        EXPECT_EQ(texts[6], c.app) << c.what;
        EXPECT_EQ(texts[7], c.proxy) << c.what;
        EXPECT_EQ(texts[8], c.session) << c.what;
        EXPECT_EQ(texts[9], "Retries:0") << c.what;
    }
    EXPECT_EQ(Tile(0).GetTitle().getText(), "Station 7");
    EXPECT_EQ(Tile(0).GetIcon().GetImageID(), 4125);
    EXPECT_EQ(Tile(0).GetExpectedHeight(10), 140);
}

// Checks the geometry and colours of two rows, then a click, and finally that switching monitoring
// off empties the list.
TEST_F(DevicesTabTest, TilesAreLaidOutAndColouredByRow)
{
    m_List->devices.add(MakeDevice("BP", 78, 1).get());
    m_List->devices.add(MakeDevice("Wall", 80, 2).get());
    auto& first = Tile(0);
    // The width is read from the tile, and the expected positions of the title and the texts are
    // derived from it.
    const int iconWidth = first.GetIcon().getWidth();
    EXPECT_GT(iconWidth, 0);
    EXPECT_EQ(first.GetIcon().getBounds(), juce::Rectangle<int>(10, 70, iconWidth, 20));
    EXPECT_EQ(first.GetTitle().getBounds(), juce::Rectangle<int>(10, 7, iconWidth, 56));
    // The texts start after the left margin of 10, the icon and a gap of 10.
    const int x0 = 10 + iconWidth + 10;
    // Rounded down to an even number so that two half-width texts fill exactly one full-width
    // text: 475 free pixels give 474, or two halves of 237.
    const int w = 2 * ((first.getWidth() - x0) / 2);
    // Lines are 16 pixels high. Text 3 has a full line at 3 * 16 = 48; text 9 is the right half of
    // the line at 6 * 16 = 96, which fits four full lines followed by three lines of pairs.
    EXPECT_EQ(first.GetTextArea(3), juce::Rectangle<int>(x0, 48, w, 16));
    EXPECT_EQ(first.GetTextArea(9), juce::Rectangle<int>(x0 + w / 2, 96, w / 2, 16));
    EXPECT_EQ(first.GetIcon().GetImageID(), 4124);
    EXPECT_EQ(Tile(1).GetIcon().GetImageID(), 12309);
    EXPECT_EQ(first.GetBackground(), m_LookAndFeel.findColour(CPID_WidgetOptionContent_Bkg0));
    EXPECT_EQ(Tile(1).GetBackground(), m_LookAndFeel.findColour(CPID_WidgetOptionContent_Bkg1));

    // A click selects for every panel and highlights; a rebuild keeps the row number.
    Tile(1).mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, &Tile(1), &Tile(1), {}, {}, {}, 1, false));
    // One click must reach the callback exactly once; the size is asserted before the element is
    // read.
    ASSERT_EQ(m_List->selected.size(), 1);
    EXPECT_EQ(m_List->selected[0], m_List->devices[1]);
    // Tile() rebuilds the list here, so the selection and its colours have to survive a rebuild.
    EXPECT_TRUE(Tile(1).IsSelected());
    EXPECT_EQ(Tile(1).GetBackground(), m_LookAndFeel.findColour(CPID_SelectedWidgetOptionContent_Bkg));
    EXPECT_EQ(Tile(1).GetTitle().findColour(juce::Label::textColourId),
              m_LookAndFeel.findColour(CPID_SelectedWidgetContent_Fg));

    // Monitoring off: the next rebuild empties the list.
    m_List->SetMonitoring(false);
    // Called directly, because Tile() would switch monitoring on again.
    m_List->_RebuildLayout();
    EXPECT_EQ(m_List->GetNumRowComponents(), 0);
}

// Builds a chain of three beltpacks and a lone one from their replies, then reads single pixels of
// each tile to see which parts of the connector were drawn.
TEST_F(DevicesTabTest, DaisyChainConnectorsAreDrawnBesideTheIcon)
{
    NetworkModelDeviceCollection collection;
    uint8_t id = 1;
    // Each device has its own MAC and reports the MAC of the next one down, for example
    // {"DownStreamMACAddr":"BB"}. An empty address means nothing follows.
    auto add = [&](const char* name, const char* mac, const char* downstream) {
        auto device = MakeDevice(name, 78, id++, mac);
        device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(
            GPSID_RLN_DaisyChain, juce::String(R"({"DownStreamMACAddr":")") + downstream + "\"}");
        collection.AddDevice(device);
        return device;
    };
    // The links run AA to BB to CC, so the chain is BP1, BP2, BP3; nobody names 0F, so BP0 stands
    // alone. The devices are created in neither name nor chain order, so the result cannot come
    // from the order of adding.
    auto bp3 = add("BP3", "CC", ""), bp1 = add("BP1", "AA", "BB"), bp2 = add("BP2", "BB", "CC"),
         alone = add("BP0", "0F", "");
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    for (auto* d : { bp3.get(), bp1.get(), bp2.get(), alone.get() })
        devices.add(d);
    collection.SortDevices(devices);
    m_List->devices = devices;

    // x = 2 (title at 10, minus 8); the stub is at y 93 (two thirds of 140), 8 pixels long.
    struct Case
    {
        const char* name;
        // Two bits, as the rows below show: 1 when a device follows downstream, 16 when one
        // precedes it. BP2 in the middle has both, 16 + 1 = 17.
        int nodeType;
        // The vertical line above the stub leads to the preceding device, the one below it to the
        // following device; the stub joins the line to the tile's own icon.
        bool above, stub, below;
    };
    const Case cases[] = {
        { "BP0", 0, false, false, false },
        { "BP1", 1, false, true, true },
        { "BP2", 17, true, true, true },
        { "BP3", 16, true, true, false },
    };
    for (int row = 0; row < m_List->devices.size(); ++row)
    {
        auto& tile = Tile(row);
        const auto name = tile.GetDevice()->GetInstanceName();
        // At scale 1 an image pixel is a tile coordinate, which the fixed positions below depend
        // on.
        const auto image = tile.createComponentSnapshot(tile.getLocalBounds(), true, 1.0f);
        const auto white = juce::Colours::white;
        // The case is looked up by name, so the expectations hold whatever row the sort gave the
        // device.
        for (const auto& c : cases)
        {
            if (name != c.name)
                continue;
            EXPECT_EQ(tile.GetDevice()->m_CurrentStatus.DaisyChainNodeType, c.nodeType) << c.name;
            // Rows 0 and 92 are the two ends of the upper line, from the tile's top edge to just
            // above the stub at 93.
            EXPECT_EQ(Pixel(image, 2, 0) == white, c.above) << c.name;
            EXPECT_EQ(Pixel(image, 2, 92) == white, c.above) << c.name;
            // The stub covers x 2 to 9, so this is its last pixel.
            EXPECT_EQ(Pixel(image, 9, 93) == white, c.stub) << c.name;
            // Rows 94 and 139 are the ends of the lower line, from just below the stub to the last
            // row of a tile 140 high. Reaching the edges is what makes the lines of neighbouring
            // tiles meet.
            EXPECT_EQ(Pixel(image, 2, 94) == white, c.below) << c.name;
            EXPECT_EQ(Pixel(image, 2, 139) == white, c.below) << c.name;
            EXPECT_NE(Pixel(image, 10, 94), white) << c.name << ": the stub ends at the icon";
        }
    }
}

// Flag 0 draws nothing, 1 only an outline, and 2 fills the whole tile.
TEST_F(DevicesTabTest, CallOutlinesTheTileAndAlarmCoversIt)
{
    auto device = MakeDevice("BP", 78, 1);
    m_List->devices.add(device.get());
    const auto yellow = juce::Colours::yellow;
    struct Case
    {
        int flag;
        bool edge, inside;
    };
    for (const auto& c : { Case { 0, false, false }, Case { 1, true, false }, Case { 2, true, true } })
    {
        device->m_CallAlarmFlags = c.flag;
        auto& tile = Tile(0);
        const auto image = tile.createComponentSnapshot(tile.getLocalBounds(), true, 1.0f);
        EXPECT_EQ(Pixel(image, 1, 1) == yellow, c.edge) << c.flag;
        EXPECT_EQ(Pixel(image, tile.getWidth() - 2, 70) == yellow, c.edge) << c.flag;
        // At x 5 this point lies left of the icon, which starts at 10, and well inside the
        // outline.
        EXPECT_EQ(Pixel(image, 5, 40) == yellow, c.inside) << c.flag << ": beside the connector";
        // Yellow here means that the alarm is drawn over the icon and not behind it.
        EXPECT_EQ(Pixel(image, tile.GetIcon().getX() + 2, 80) == yellow, c.inside) << c.flag << ": over the icon";
    }
}

TEST_F(DevicesTabTest, StatusMessagesReselectOnlyTheSelectedDevice)
{
    auto a = MakeDevice("A", 77, 1), b = MakeDevice("B", 77, 2);
    m_List->devices.add(a.get());
    m_List->devices.add(b.get());
    // Called for its effect only: it switches monitoring on and builds the tiles.
    Tile(0);
    m_List->OnSelected(a);
    // OnSelected has itself called the callback; clearing leaves only the selections caused by the
    // messages below.
    m_List->selected.clear();

    MessageQueue::QueueMessage(new NetworkModelMessages_OnTarvikStatusChange(b, "KS_Idle"));
    // The message must be delivered before the check, or the list would be empty merely because
    // nothing had arrived yet.
    Dispatch();
    EXPECT_TRUE(m_List->selected.isEmpty()) << "another device's status only repaints its tile";
    MessageQueue::QueueMessage(new NetworkModelMessages_OnTarvikStatusChange(a, "KS_Idle"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_List->selected.size() == 1; }));
    EXPECT_EQ(m_List->selected[0], a.get());
}

TEST_F(DevicesTabTest, SupportDataBecomesABranchOnlyWhenItIsAnObject)
{
    auto device = MakeDevice("BP", 78, 1);
    Diag_Inspector inspector;
    struct Case
    {
        const char* what;
        juce::String text;
        const char* branch; // null: no "SupportData" branch
    };
    // The last text has 101 opening and 101 closing braces, so it is well formed and can only be
    // refused for its depth. In the accepted cases array elements are named by their index, and a
    // true value reads as 1.
    const Case cases[] = {
        { "object", R"({"Volt1":"48.0","Temperature":41})", "Volt1=Volt1: 48.0\nTemperature=Temperature: 41\n" },
        { "nested object", R"({"Power":{"V":48,"Ok":true}})", "Power=Power\n  V=V: 48\n  Ok=Ok: 1\n" },
        { "array", R"({"Fans":[1200,900]})", "Fans=Fans\n  0=0: 1200\n  1=1: 900\n" },
        { "array of objects", R"({"Ports":[{"Up":1},{"Up":0}]})",
          "Ports=Ports\n  0=0\n    Up=Up: 1\n  1=1\n    Up=Up: 0\n" },
        { "top-level array", R"([{"Up":1}])", nullptr },
        { "invalid", R"({"Volt1":)", nullptr },
        { "empty", "", nullptr },
        { "nested too deep", juce::String::repeatedString("[", 100000), nullptr },
        { "object nested too deep",
          "{\"a\":" + juce::String::repeatedString("{\"a\":", 100) + "1" + juce::String::repeatedString("}", 101),
          nullptr },
    };
    // One inspector serves all cases, so every Update must also remove the old branch: the
    // top-level array follows a case that did have one.
    for (const auto& c : cases)
    {
        SetSupportData(*device, c.text);
        inspector.Update(device);
        auto* branch = Child(inspector.GetRoot(), "SupportData");
        if (c.branch == nullptr)
        {
            // With no branch expected there is nothing to describe, and both pointers used below
            // would be null.
            EXPECT_EQ(branch, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(branch, nullptr) << c.what;
        EXPECT_EQ(branch->GetText(), "Support Data");
        EXPECT_EQ(Describe(*branch), c.branch) << c.what;
    }
}

// Fills the statistics of two polled values by hand, reads them back from the tree, and then
// compares which entries the other device types get.
TEST_F(DevicesTabTest, InspectorShowsStatisticsReadinessAndChainFacts)
{
    auto beltpack = MakeDevice("BP", 78, 1);
    {
        const juce::ScopedLock sl(beltpack->m_CurrentStatus.m_Lock);
        auto* first = beltpack->m_CurrentStatus.m_PolledValues[0];
        first->m_TimeOutCount = 3;
        first->m_HighestRetryCount = 2;
        // With no replies there is nothing to divide by; the average must read 0ms, and so must
        // the shortest and longest times.
        first->m_ReplyCount = 0;
        auto* second = beltpack->m_CurrentStatus.m_PolledValues[1];
        second->m_ReplyCount = 4;
        // 90 ms over 4 replies is 22.5, shown below as 22ms because the fraction is dropped.
        second->m_TotalReplyTime = 90;
        second->m_ShortestReplyTime = 10;
        second->m_LongestReplyTime = 40;
        beltpack->m_CurrentStatus.DaisyChainID = -1;
        // The value of a device in mid-chain, 16 + 1; the tree shows it in hexadecimal, as 0x11.
        beltpack->m_CurrentStatus.DaisyChainNodeType = 0x11;
    }
    Diag_Inspector inspector;
    inspector.Update(beltpack);
    auto& root = inspector.GetRoot();
    auto* async = Child(root, "AsyncStats");
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->GetText(), "Async Queries Stats");
    // One item for each polled value, named "stat" and its index.
    EXPECT_EQ(async->getNumSubItems(), beltpack->m_CurrentStatus.m_PolledValues.size());
    auto* stat0 = Child(*async, "stat0");
    ASSERT_NE(stat0, nullptr);
    // This value has time-outs and retries and is orange; stat1 was given neither and stays white.
    EXPECT_EQ(stat0->GetColour(), juce::Colours::orange);
    EXPECT_EQ(Describe(*stat0), "retry=Retries: 2\nto=Time outs: 3\ncnt=Count: 0\navg=Avg: 0ms\nmin=Min: 0ms\n"
                                "max=Max: 0ms\n");
    auto* stat1 = Child(*async, "stat1");
    EXPECT_EQ(stat1->GetColour(), juce::Colours::white);
    EXPECT_EQ(Child(*stat1, "avg")->GetText(), "Avg: 22ms");
    EXPECT_EQ(Child(*stat1, "max")->GetText(), "Max: 40ms");
    EXPECT_EQ(Child(root, "rtc")->GetText(), "Ready to communicate: N");
    EXPECT_EQ(Child(root, "dcid")->GetText(), "DaisyChainID: -1");
    EXPECT_EQ(Child(root, "dcnt")->GetText(), "DaisyChainNodeType: 0x11");
    EXPECT_EQ(Child(root, "kwmc"), nullptr);

    // Openness and the selected item survive a rebuild.
    root.setOpen(true);
    async->setOpen(true);
    Child(*async, "stat2")->setSelected(true, true);
    inspector.Update(beltpack);
    // Fetched again because Update replaces the items, so pointers taken from the tree before it
    // must not be used afterwards.
    async = Child(root, "AsyncStats");
    EXPECT_TRUE(async->isOpen());
    EXPECT_TRUE(Child(*async, "stat2")->isSelected());

    struct Case
    {
        int type;
        bool kwmc, chain;
    };
    // Only type 79 gets the member count, and none of these three gets the chain entries that the
    // beltpack of type 78 had above.
    for (const auto& c : { Case { 79, true, false }, Case { 84, false, false }, Case { 80, false, false } })
    {
        auto other = MakeDevice("Other", c.type, (uint8_t) c.type);
        inspector.Update(other);
        EXPECT_EQ(Child(root, "kwmc") != nullptr, c.kwmc) << c.type;
        if (c.kwmc)
            EXPECT_EQ(Child(root, "kwmc")->GetText(), "KWLAN Member Count: 4");
        EXPECT_EQ(Child(root, "dcid") != nullptr, c.chain) << c.type;
    }
    // Without a device the whole tree is emptied, the statistics included.
    inspector.Update(nullptr);
    EXPECT_EQ(root.getNumSubItems(), 0);
}

// Plays both sides by hand: Poll lets the device's queries go out, reply answers them, and
// _FeedDataSet copies the stored samples into the graphs.
TEST_F(DevicesTabTest, ContinuousMonitoringPollsTheShownDeviceOnly)
{
    auto a = MakeDevice("A", 77, 1), b = MakeDevice("B", 77, 2);
    Diag_Inspector_Graphs graphs;
    auto& button = graphs.GetButton();
    auto recording = [](NetworkModelDevice& d) {
        const juce::ScopedLock sl(d.m_CurrentStatus.m_Lock);
        return d.m_CurrentStatus.m_SupportDataInfo.m_GraphRecording;
    };
    auto reply = [](NetworkModelDevice& d) {
        d.m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(
            GPSID_RLN_SupportData,
            R"({"DownStreamMACAddr":"","Volt1":"48.0","Volt2":"47.9","Cur1":"250","Cur2":"120","Temperature":"41"})");
    };

    button.triggerClick();
    // In JUCE triggerClick only posts the click, so the message loop has to run before the
    // button's state means anything.
    m_Loop.RunFor(50);
    EXPECT_FALSE(button.getToggleState()) << "without a device the switch does nothing";

    graphs.SetDevice(a);
    Poll(*a, 3000);
    EXPECT_GE(m_Environment.Count("Support data"), 1) << "a selected device is asked once";
    reply(*a);
    {
        // Nothing else due, so that each poll pass may ask for the support data.
        const juce::ScopedLock sl(a->m_CurrentStatus.m_Lock);
        // A due time of 0 means that nothing is due; the support data keep theirs.
        for (auto* value : a->m_CurrentStatus.m_PolledValues)
            if (value != &a->m_CurrentStatus.m_SupportDataInfo)
                value->m_DueTime = 0;
    }

    m_Environment.sent.clear();
    button.triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return button.getToggleState(); }));
    EXPECT_TRUE(recording(*a));
    // Each round waits 1200 ms, longer than the one second after a reply, so the query goes out;
    // the reply then schedules the next one. Without the reply the following round would have
    // nothing to send.
    for (int i = 0; i < 3; ++i)
    {
        Poll(*a, 1200);
        reply(*a);
    }
    EXPECT_GE(m_Environment.Count("Support data"), 3) << "asked again a second after each reply";
    graphs._FeedDataSet();
    {
        auto& set = graphs.GetDataSet();
        const juce::ScopedLock sl(set.m_DataLock);
        // Four replies have come in, but the first arrived before recording was switched on, so
        // only three samples count.
        ASSERT_EQ(set.GetTimes_ToBeLocked().size(), 3);
        EXPECT_FLOAT_EQ(set.GetSeriesValues_ToBeLocked(0)[0], 48.0f);
        // Series 2 is Cur1: the reported 250 is divided by 1000.
        EXPECT_FLOAT_EQ(set.GetSeriesValues_ToBeLocked(2)[0], 0.25f);
    }

    // Another device: the first is no longer polled, the switch shows off, the data are the new device's.
    graphs.SetDevice(b);
    // Changing the device must clear the recording flag on the old one, and it does not carry the
    // switch over to the new one.
    EXPECT_FALSE(recording(*a));
    EXPECT_FALSE(recording(*b));
    EXPECT_FALSE(button.getToggleState());
    // The query already due goes out; once it is answered, none follows.
    m_Environment.sent.clear();
    Poll(*a, 3000);
    EXPECT_LE(m_Environment.Count("Support data"), 1);
    reply(*a);
    m_Environment.sent.clear();
    Poll(*a, 3000);
    EXPECT_EQ(m_Environment.Count("Support data"), 0);
    graphs._FeedDataSet();
    // Declared after `graphs`, so the lock is released before the data set it belongs to is
    // destroyed.
    const juce::ScopedLock sl(graphs.GetDataSet().m_DataLock);
    // The second device has no samples, so the three of the first must be gone.
    EXPECT_TRUE(graphs.GetDataSet().GetTimes_ToBeLocked().isEmpty());
}

TEST_F(DevicesTabTest, HeapRowsDrawThreeGraphsPerHeap)
{
    struct Case
    {
        int series, rows;
    };
    // Each heap has six series and three rows, and an incomplete heap gets no row: 11 series are
    // one whole heap, so 3 rows, and 12 are two, so 6.
    for (const auto& c :
         { Case { 0, 0 }, Case { 5, 0 }, Case { 6, 3 }, Case { 11, 3 }, Case { 12, 6 }, Case { 18, 9 } })
        EXPECT_EQ(Diag_MonitoringLog::GetNumRowsForSeries(c.series), c.rows) << c.series;
    EXPECT_EQ(Diag_MonitoringLog::GetSeriesOfRow(0), juce::Array<int>({ 0, 1, 5 }));
    EXPECT_EQ(Diag_MonitoringLog::GetSeriesOfRow(1), juce::Array<int>({ 0, 2, 3 }));
    EXPECT_EQ(Diag_MonitoringLog::GetSeriesOfRow(2), juce::Array<int>({ 0, 4 }));
    // Row 4 is the second graph of heap 1 (4 / 3 = 1, remainder 1): the series 0, 2, 3 of row 1,
    // each moved up by 6.
    EXPECT_EQ(Diag_MonitoringLog::GetSeriesOfRow(4), juce::Array<int>({ 6, 8, 9 }));
    EXPECT_TRUE(Diag_MonitoringLog::GetSeriesOfRow(-1).isEmpty());

    // A station of two heaps: twelve series, six rows, fed from the model's samples.
    auto station = MakeDevice("Station", 79, 1);
    {
        const juce::ScopedLock sl(station->m_MemoryLock);
        // Each sample has a time and 12 values, six for each of two heaps. Every value equals the
        // sample's number, so a value read back tells which sample it came from.
        for (int i = 0; i < 4; ++i)
            station->m_MemorySamples.push_back({ (float) i * 1000.0f, std::vector<float>(12, (float) i) });
    }
    Diag_MonitoringLog panel;
    EXPECT_EQ(panel.GetButton().getButtonText(), "[Select a device]");
    EXPECT_EQ(panel.getNumRows(), 0);
    panel.SetDevice(station);
    EXPECT_EQ(panel.GetButton().getButtonText(), "Station");
    EXPECT_EQ(panel.getNumRows(), 6);
    {
        const juce::ScopedLock sl(panel.GetDataSet()->m_DataLock);
        // SetDevice has already copied the four samples; no _FeedDataSet was needed.
        EXPECT_EQ(panel.GetDataSet()->GetTimes_ToBeLocked().size(), 4);
    }
    {
        const juce::ScopedLock sl(station->m_MemoryLock);
        station->m_MemorySamples.push_back({ 4000.0f, std::vector<float>(12, 4.0f) });
    }
    panel._FeedDataSet();
    const juce::ScopedLock sl(panel.GetDataSet()->m_DataLock);
    // Five, not nine: feeding again must not repeat the four samples already copied.
    EXPECT_EQ(panel.GetDataSet()->GetTimes_ToBeLocked().size(), 5);
    // Series 11 is the last one of the second heap, and index 4 is the sample just added.
    EXPECT_FLOAT_EQ(panel.GetDataSet()->GetSeriesValues_ToBeLocked(11)[4], 4.0f);
}
} // namespace
