// Device tiles and the wireless members panel over devices put into the network model by hand: bounds and height
// per kind and option, pictures and their fading, the status warning with its deferral, the developer block, the
// daisy-chain connectors, blinking, and what the lists and the members menu send.
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/online/OnlineFixture.h"
#include "tool/pages/online/PGO2_Device.h"

#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelMessages.h"

#include <gtest/gtest.h>

namespace
{
// The initialiser runs with the other static objects, before the first test body, so the call is
// already made when a fixture creates components and takes snapshots.
const auto* const s_Display = testsupport::X11TestDisplay();

using onlinetest::OnlineTest;

// Ids under which the tests feed string replies into a device's status, as if its app had
// answered. They have to equal the ids the tile looks up: a reply stored under another number
// would leave the lists without a selection.
enum GPSID
{
    GPSID_RLN_CurrentRole = 0x8000102,
    GPSID_RLN_CurrentIOSetting = 0x8000103,
    GPSID_RLN_DaisyChain = 0x8000105,
    GPSID_RLN_CurrentUser = 0x8000106,
    GPSID_RLN_CurrentClientName = 0x800010C,
};

/** A tile whose check of the device and whose access the test decides. */
struct TestTile : PGO2_Device
{
    // Returned as the result of the check whatever document is passed in. Changing it does nothing
    // by itself; the tile has to evaluate its device again before the icon and tooltip follow.
    int verification = SystemFile::SVC_NoFinding;
    bool accessible = true;
    int _VerifyDevice(SystemFile&) override { return verification; }
    bool _IsDeviceAccessible() override { return accessible; }
};

// Builds real tiles on cards and feeds them through the device model. State is written straight
// into a device's remote app or status, the tile is then updated by hand, and the outcome is read
// from the child components, from a snapshot or from the device's log file. A test that changes
// the state after Tile() has returned must trigger the next update itself.
class DeviceTileTest : public OnlineTest
{
protected:
    DeviceTileTest()
    {
        // The folders are static state of NetworkModelDevice, so they are set before a test adds
        // its first device; Sent() later reads the log file that results.
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
        Folder().getChildFile("Log").createDirectory();
    }
    ~DeviceTileTest() override
    {
        // Tiles go first because Reset() handed them raw card pointers. Left to the implicit
        // destruction, the members would go in reverse order of declaration, the cards before the
        // tiles that refer to them.
        m_Tiles.clear();
        m_Cards.clear();
        // Put back last, as the setting is static and would otherwise carry this test's folder
        // into the next one.
        NetworkModelDevice::SetFolders({}, {});
    }

    /** A document using every kind, with the given speaker-station options. */
    static SystemFile::Ptr Document(std::initializer_list<int> options = {})
    {
        // The name matches the "Show" that most tests give their devices and cards, so document,
        // card and device belong to one system.
        SystemFile::Ptr document = MakeDocument("Show");
        for (int type : { 77, 80 })
            document->SetUsingDevice(type, true);
        for (int option : options)
            document->SetSpeakerStationOption(option, true);
        return document;
    }

    /** A tile of a card (current or not) of the document, laid out 1000 pixels wide after its updates. */
    TestTile& Tile(NetworkModelDevice::Ptr device, SystemFile::Ptr document, bool current = true, bool active = true)
    {
        // The array owns the card and the tile below, so the returned reference stays valid until
        // the fixture's destructor, even when a test makes many tiles in a loop.
        auto* card = m_Cards.add(new PGO2_System());
        card->Update(1, "Show", current, false, active, document, 0, 0);
        auto* tile = m_Tiles.add(new TestTile());
        tile->Reset(device, card, current, active, false, false, CPID_WidgetOptionContent_Bkg0);
        // Carries out the pending update at once instead of waiting for the message loop. It has
        // to come before the height is asked for, since the height depends on which lists and
        // panels the update made visible.
        tile->handleAsyncUpdate();
        tile->setBounds(0, 0, 1000, tile->GetExpectedHeight(1000));
        return *tile;
    }

    // Writes the field under the app's lock without telling anyone, so call it before the tile is
    // made or follow it with an explicit update.
    static void SetPresence(NetworkModelDevice& device, CNM::RemoteAppPresenceStatus presence)
    {
        CNM::ScopedLock l(device.GetRemoteApp()->m_Lock);
        device.GetRemoteApp()->m_PresenceStatus = presence;
    }

    static void SetStatusWord(NetworkModelDevice& device, juce::uint32 word)
    {
        CNM::ScopedLock l(device.GetRemoteApp()->m_Lock);
        device.GetRemoteApp()->m_StatusWord = word;
    }

    // The low 32 bits hold the firmware version: 0x02050012 is shown as 2.05.0018, the last part
    // being 0x0012 in decimal. A word of 0 stands for a version that is not known.
    static void SetVersion(NetworkModelDevice& device, juce::uint64 word)
    {
        CNM::ScopedLock l(device.GetRemoteApp()->m_Lock);
        device.GetRemoteApp()->m_VersionInfo = word;
    }

    /** The device log lines of the strings the tool sent. */
    static juce::StringArray Sent(NetworkModelDevice& device)
    {
        // Reads the whole log on each call, so the result holds everything sent to this device
        // since its log began. Tests therefore compare running totals: a size that stays at 2
        // means that nothing more was sent.
        juce::StringArray lines, sent;
        lines.addLines(device.m_DevlogFile.loadFileAsString());
        for (auto& line : lines)
            if (line.contains("> SendGeneralPurposeString "))
                sent.add(line.fromFirstOccurrenceOf("> ", false, false));
        // Lines keep the order of the log, which lets the tests index them as first and second
        // message.
        return sent;
    }

    // Gives null for a list without a collection, as on the tile of another system, so callers
    // have to check before they use the item.
    static KDropdownListItem::Ptr ItemNamed(KDropdownList& list, const juce::String& name)
    {
        return list.combo.collection != nullptr
                   ? KDropdownListItemCollection::_FindInternalName(*list.combo.collection, name, {})
                   : nullptr;
    }

    /** Chooses an item as the list's menu does, and reports it. */
    static void Choose(KDropdownList& list, const juce::String& name)
    {
        // A failed ASSERT leaves this helper only, not the calling test. The test then goes on and
        // fails again at its count of sent messages.
        auto item = ItemNamed(list, name);
        ASSERT_NE(item, nullptr) << name;
        // Enters through the static callback with the item's id, so that the selection, the report
        // to the tile and the sending all run as they do after a click in the menu.
        KDropdownList::MyCombobox::KDropdownListPopupMenuFinishedCallback(item->id, &list.combo);
    }

    // Owns the tiles; they point to entries of m_Cards and must be cleared before those.
    juce::OwnedArray<TestTile> m_Tiles;
    juce::OwnedArray<PGO2_System> m_Cards;
};
} // namespace

// Each case makes a new device and tile and compares visibility, height and bounds. A tile is 70
// high with one row of lists and 140 with the lower row; the members panel adds 172, giving 312.
TEST_F(DeviceTileTest, ListsAndHeightFollowTheKindAndTheOptions)
{
    struct Case
    {
        const char* what;
        int type;
        std::vector<int> options;
        bool current;
        bool connect, back, members;
        int height;
    };
    // The options matter for the current system only: the last two cases set bits 6 and 7 and
    // still get the plain tile of 70. The connect list appears with bit 6 or bit 8, the members
    // panel with bit 7 on type 79.
    const Case cases[] = {
        { "beltpack", 78, {}, true, false, false, false, 70 },
        { "speaker station without connect", 77, {}, true, false, true, false, 140 },
        { "speaker station, connect bit 6", 77, { 6 }, true, true, true, false, 140 },
        { "speaker station, connect bit 8", 84, { 8 }, true, true, true, false, 140 },
        { "desk station", 80, {}, true, false, true, false, 140 },
        { "wireless station without the app", 79, {}, true, false, true, false, 140 },
        { "wireless station with the app", 79, { 7 }, true, false, true, true, 140 + 172 },
        { "speaker station of another system", 77, { 6, 7 }, false, false, false, false, 70 },
        { "wireless station of another system", 79, { 7 }, false, false, false, false, 70 },
    };
    // Counts up so that each case adds a device of its own; the devices of earlier cases stay in
    // the model until the test ends.
    uint8_t id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SystemFile::Ptr document = Document();
        for (int option : c.options)
            document->SetSpeakerStationOption(option, true);
        auto& tile = Tile(AddDevice("Dev", (uint32_t) c.type, "Show", "eth0", id++), document, c.current);
        EXPECT_EQ(tile.m_ConnectPatchList.isVisible(), c.connect);
        EXPECT_EQ(tile.m_BackIOList.isVisible(), c.back);
        EXPECT_EQ(tile.m_Members.isVisible(), c.members);
        EXPECT_TRUE(tile.m_RoleList.isVisible() && tile.m_FrontIOList.isVisible());
        EXPECT_EQ(tile.GetExpectedHeight(1000), c.height);
        // Editor and label take turns: the name can be edited in the current system and is plain
        // text in another one.
        EXPECT_EQ(tile.m_NameEditor.isVisible(), c.current);
        EXPECT_EQ(tile.m_NameLabel.isVisible(), ! c.current);
        // The bounds are checked for hidden lists too, so the layout must place all of them
        // whatever the case shows. At a width of 1000 the role list ends at 675 and the second
        // column starts at 710, directly above the back list.
        EXPECT_EQ(tile.m_RoleList.getBounds(), juce::Rectangle<int>(500, 35, 175, 25));
        EXPECT_EQ(tile.m_FrontIOList.getBounds(), juce::Rectangle<int>(710, 35, 175, 25));
        EXPECT_EQ(tile.m_BackIOList.getBounds(), juce::Rectangle<int>(710, 92, 175, 25));
        // The picture starts 2 pixels higher on the low tile: 26 + 44 ends exactly at its height
        // of 70, while the taller tiles use 28.
        EXPECT_EQ(tile.m_Picture.getBounds(), juce::Rectangle<int>(70, c.height < 71 ? 26 : 28, 500, 44));
        if (c.members)
        {
            // The panel begins at 124, inside the 140 of the tile proper, and runs to the bottom.
            // For a height of 312 that makes 188 pixels, 16 more than the 172 it asks for.
            EXPECT_EQ(tile.m_Members.getBounds(), juce::Rectangle<int>(0, 124, 1000, c.height - 124));
        }
        if (! c.current)
        {
            // A tile of another system has no items to choose from and serves as a handle to drag
            // instead, with a zone as wide as the tile.
            EXPECT_FALSE(tile.m_RoleList.isEnabled()) << "read-only";
            EXPECT_EQ(tile.m_RoleList.combo.collection, nullptr);
            EXPECT_EQ(tile.m_CursorEnhancer.m_CursorKind, (int) ComponentEnhancer::CK_DraggingHand);
            EXPECT_EQ(tile.m_CursorEnhancer.m_ZoneWidth, 1000) << "the whole tile";
        }
        // The captions sit above their lists.
        EXPECT_EQ(tile.m_RoleCaption.getBottom(), tile.m_RoleList.getY());
        EXPECT_EQ(tile.m_RoleCaption.getText(), "Role");
    }
}

TEST_F(DeviceTileTest, PictureByKindAndFadedByPresence)
{
    // Expected picture ids for the current system and for another one. An id of 0 means the
    // generic device picture, and -1 means that the type has no picture.
    struct Picture
    {
        int type;
        int current, other;
    };
    for (const auto& p :
         { Picture { 77, 0x300b, 0x300c }, Picture { 84, 0x300b, 0x300c }, Picture { 78, 0x3001, 0x3002 },
           Picture { 79, 0x300e, 0x300f }, Picture { 80, 0x3014, 0x3015 }, Picture { 81, 0, 0 }, Picture { 255, 0, 0 },
           Picture { 0, -1, -1 } })
    {
        EXPECT_EQ(PGO2_Device::GetPictureId(p.type, true), p.current) << p.type;
        EXPECT_EQ(PGO2_Device::GetPictureId(p.type, false), p.other) << p.type;
        // Type 0 is left out here because its id of -1 has nothing to load.
        if (p.current >= 0)
        {
            EXPECT_TRUE((p.current == 0 ? MyLookAndFeel::GetGenericDevicePicture()
                                        : m_LookAndFeel->GetImageResources().GetPng(p.current))
                            .isValid())
                << p.type;
        }
    }

    // The tile shows a greyed copy whose alpha falls with the silence: 1 at 2, 0.5 at 3, 0.3 at 4, 0 at 5.
    auto device = AddDevice("BP", 78, "Show", "eth0", 1);
    // The same id the table above gives for type 78 in the current system, so it is the unfaded
    // source of what the tile shows.
    const auto original = m_LookAndFeel->GetImageResources().GetPng(0x3001);
    ASSERT_TRUE(original.isValid());
    // The most opaque, most colourful pixel of the picture.
    int bestX = 0, bestY = 0;
    // Below any possible score, so the first pixel looked at is taken and the search cannot end
    // without a result.
    float bestScore = -1.0f;
    for (int y = 0; y < original.getHeight(); y += 2)
        for (int x = 0; x < original.getWidth(); x += 2)
        {
            const auto c = original.getPixelAt(x, y);
            // The opacity outweighs the colour: an opaque grey pixel scores 10, while a pixel with
            // alpha 0.8 and full saturation reaches only 9. A strong alpha makes the fading
            // measurable, a strong colour the greying.
            const float score = c.getFloatAlpha() * 10.0f + c.getSaturation();
            if (score > bestScore)
                bestScore = score, bestX = x, bestY = y;
        }
    const auto source = original.getPixelAt(bestX, bestY);
    struct Fade
    {
        CNM::RemoteAppPresenceStatus presence;
        float alpha;
        bool grey;
    };
    // Greying and fading begin at different steps: at PS_Lost1st the picture is already grey but
    // still at full alpha, and from PS_Lost on the alpha falls as well.
    for (const auto& f : { Fade { CNM::PS_Present, 1.0f, false }, Fade { CNM::PS_PresenceRestored, 1.0f, false },
                           Fade { CNM::PS_Lost1st, 1.0f, true }, Fade { CNM::PS_Lost, 0.5f, true },
                           Fade { CNM::PS_Dead1st, 0.3f, true }, Fade { CNM::PS_Dead, 0.0f, true } })
    {
        SCOPED_TRACE(f.presence);
        // Set before the tile is made, because the write sends no notice and the first update has
        // to find the presence in place.
        SetPresence(*device, f.presence);
        auto& tile = Tile(device, Document());
        // Uses the coordinates found in the original, which holds as long as the tile keeps its
        // faded copy at the size of the source.
        const auto shown = tile.m_Picture.getImage().getPixelAt(bestX, bestY);
        // The expected alpha is relative to the source: an opaque pixel should show about 0.5 at
        // PS_Lost. The tolerance of 0.02 covers about five steps of an 8-bit channel.
        EXPECT_NEAR(shown.getFloatAlpha(), source.getFloatAlpha() * f.alpha, 0.02f);
        // The saturation is left out at alpha 0, where the pixel carries no colour that could be
        // judged.
        if (f.grey && f.alpha > 0.0f)
        {
            EXPECT_NEAR(shown.getSaturation(), 0.0f, 0.02f);
        }
        else if (! f.grey)
        {
            // While the device is present the picture must be passed on untouched, so the
            // comparison is exact.
            EXPECT_EQ(shown.getARGB(), source.getARGB());
        }
    }
}

// The result of the check is preset per case, and icon, image and tooltip are compared. Results 1
// and 6 share one text and 2, 3 and 4 another, while 7 builds its text from both version numbers.
TEST_F(DeviceTileTest, StatusWarningByCheckResult)
{
    m_Handler.lastFirmware = 0x02060010; // 2.06.0016
    struct Case
    {
        int result;
        bool current;
        bool firmwareKnown;
        int image; // 0: no icon
        int colour;
        const char* tooltip;
    };
    // The second case with result 7 has no known firmware version and so gets no icon, and in
    // another system the tested findings stay hidden as well.
    const Case cases[] = {
        { 0, true, true, 0, 0, "" },
        { 1, true, true, 0x10, CPID_Warning, PGO2_Device::ConfigurationDiffersText },
        { 6, true, true, 0x10, CPID_Warning, PGO2_Device::ConfigurationDiffersText },
        { 2, true, true, 0x1005, CPID_Warning, PGO2_Device::NetworkConfigurationText },
        { 3, true, true, 0x1005, CPID_Warning, PGO2_Device::NetworkConfigurationText },
        { 4, true, true, 0x1005, CPID_Warning, PGO2_Device::NetworkConfigurationText },
        { 7, true, true, 0x1006, CPID_Update,
          "A new firmware version is available.\nCurrent version: 2.05.0018\nNew version: 2.06.0016" },
        { 7, true, false, 0, 0, "" },
        { 6, false, true, 0, 0, "" },
        { 2, false, true, 0, 0, "" },
        { 7, false, true, 0, 0, "" },
    };
    uint8_t id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.result) + (c.current ? " current" : " other") + (c.firmwareKnown ? "" : " v0"));
        auto device = AddDevice("Dev", 77, "Show", "eth0", id++);
        // 0x02050012 reads as 2.05.0018, older than the 2.06.0016 set above, which gives the two
        // numbers in the update tooltip.
        SetVersion(*device, c.firmwareKnown ? 0x0000000102050012ull : 0);
        auto* card = m_Cards.add(new PGO2_System());
        card->Update(1, "Show", c.current, false, true, Document(), 0, 0);
        // Made by hand instead of through Tile(), since that runs the first update with the
        // default result; here the result has to be in place before Reset().
        auto& tile = *m_Tiles.add(new TestTile());
        tile.verification = c.result;
        tile.Reset(device, card, c.current, true, false, false, CPID_WidgetOptionContent_Bkg0);
        tile.handleAsyncUpdate();
        EXPECT_EQ(tile.m_StatusIcon.isVisible(), c.image != 0);
        if (c.image != 0)
        {
            EXPECT_EQ(tile.m_StatusIcon.GetImageID(), c.image);
        }
        // A case without an icon also expects an empty tooltip, so a text without its icon fails
        // here.
        EXPECT_EQ(tile.getTooltip(), juce::String(c.tooltip));
    }
}

TEST_F(DeviceTileTest, NotAccessibleIsShownOnlyWhenItLasts)
{
    auto device = AddDevice("Dev", 78, "Show", "eth0", 1);
    auto& tile = Tile(device, Document());
    // One evaluation: the status message requests it and the direct call carries it out at once.
    // The message is destroyed at the end of its statement, so it must have been dealt with by the
    // time OnMessage() returns.
    auto evaluate = [&tile] {
        tile.OnMessage(std::make_unique<NetworkModelMessages_OnDeviceStatusChange>(tile.GetDevice(), 0, 0).get());
        tile.handleAsyncUpdate();
    };

    // At the first "not accessible" nothing shows; the second evaluation shows the error.
    tile.verification = SystemFile::SVC_NotAccessible;
    evaluate();
    EXPECT_FALSE(tile.m_StatusIcon.isVisible());
    EXPECT_TRUE(tile.m_ConnectTimeout.isTimerRunning());
    EXPECT_EQ(tile.m_ConnectTimeout.getTimerInterval(), 2000);
    // A second evaluation with the same finding is enough, even though the 2000 milliseconds have
    // not passed.
    evaluate();
    EXPECT_TRUE(tile.m_StatusIcon.isVisible());
    EXPECT_EQ(tile.m_StatusIcon.GetImageID(), (int) ImageResources::IMG_Error);
    EXPECT_EQ(tile.getTooltip(), juce::String(PGO2_Device::NotAccessibleText));

    // Cleared, then lost again: the time-out brings the second evaluation.
    tile.verification = SystemFile::SVC_NoFinding;
    // The good result must also reset the deferral; otherwise the next loss would count as the
    // second one and show at once.
    evaluate();
    EXPECT_FALSE(tile.m_StatusIcon.isVisible());
    tile.verification = SystemFile::SVC_NotAccessible;
    evaluate();
    EXPECT_FALSE(tile.m_StatusIcon.isVisible());
    // Stands in for the wait of two seconds. The callback has to stop the timer and request the
    // evaluation that the next call to handleAsyncUpdate() carries out.
    tile.m_ConnectTimeout.timerCallback();
    EXPECT_FALSE(tile.m_ConnectTimeout.isTimerRunning());
    tile.handleAsyncUpdate();
    EXPECT_TRUE(tile.m_StatusIcon.isVisible());

    // A device that recovers before the time-out never shows it.
    tile.verification = SystemFile::SVC_NoFinding;
    evaluate();
    tile.verification = SystemFile::SVC_NotAccessible;
    evaluate();
    // Changed without calling evaluate(), so the time-out itself has to check the device again and
    // find it well.
    tile.verification = SystemFile::SVC_NoFinding;
    tile.m_ConnectTimeout.timerCallback();
    tile.handleAsyncUpdate();
    EXPECT_FALSE(tile.m_StatusIcon.isVisible());
    EXPECT_TRUE(tile.getTooltip().isEmpty());
}

// Each refused case differs from "ready" in one condition, so a failure points to the condition
// that is not honoured.
TEST_F(DeviceTileTest, EditableOnlyWhenIdleReachableAndPresent)
{
    auto device = AddDevice("Dev", 77, "Show", "eth0", 1);
    struct Case
    {
        const char* what;
        bool accessible;
        CNM::RemoteAppPresenceStatus presence;
        int toolStatus;
        bool editable;
    };
    const Case cases[] = {
        { "ready", true, CNM::PS_Present, 0, true },
        { "heard again", true, CNM::PS_PresenceRestored, 0, true },
        { "silent", true, CNM::PS_Lost, 0, false },
        { "not accessible", false, CNM::PS_Present, 0, false },
        { "uploading firmware", true, CNM::PS_Present, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetPresence(*device, c.presence);
        device->SetTarvikStatus(c.toolStatus, 0.0f);
        // With option 6 on type 77 the connect list is in use too, so the loop below covers every
        // list of the tile.
        auto& tile = Tile(device, Document({ 6 }));
        // Tile() has already run its updates with accessible set to true, so the flags have to be
        // worked out again for this value to count.
        tile.accessible = c.accessible;
        tile.__UpdateDisplayFlags();
        EXPECT_EQ(tile.IsEditable(), c.editable);
        for (juce::Component* child :
             std::initializer_list<juce::Component*> { &tile.m_NameEditor, &tile.m_RoleList, &tile.m_FrontIOList,
                                                       &tile.m_BackIOList, &tile.m_ConnectPatchList })
            EXPECT_EQ(child->isEnabled(), c.editable);
    }
    // The last case leaves the device at status 1; this returns it to idle before the test ends.
    device->SetTarvikStatus(0, 0.0f);
}

TEST_F(DeviceTileTest, ListsSelectWhatTheDeviceReportsAndSendTheChoice)
{
    auto document = Document({ 6 });
    auto device = AddDevice("Dev", 77, "Show", "eth0", 1);
    auto& tile = Tile(device, document);
    auto& roles = tile.m_RoleList;
    ASSERT_NE(roles.combo.collection, nullptr);
    ASSERT_GE(roles.combo.collection->size(), 1);
    // Taken from the list itself, so the test does not depend on how the roles of a new document
    // are named.
    const auto first = roles.combo.collection->getFirst()->configItem->GetInternalName();

    // Not reported yet: no selection, and no error outline.
    EXPECT_EQ(roles.combo.selectedItem, nullptr);
    EXPECT_TRUE(roles.combo.allowNone);

    // The reply goes straight into the status, which is why each one is followed by an explicit
    // update of the tile.
    device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, first);
    tile.__UpdateDisplayFlags();
    ASSERT_NE(roles.combo.selectedItem, nullptr);
    EXPECT_EQ(roles.combo.selectedItem->configItem->GetInternalName(), first);
    EXPECT_FALSE(roles.combo.allowNone);

    // A name no item has: no selection, outlined in the error colour.
    device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, "Nobody's role");
    tile.__UpdateDisplayFlags();
    EXPECT_EQ(roles.combo.selectedItem, nullptr);
    EXPECT_EQ(roles.combo.innerComboBox.findColour(juce::ComboBox::outlineColourId), tile.findColour(CPID_Error));
    // The same name again is still refused; the known one selects again.
    tile.__UpdateDisplayFlags();
    EXPECT_EQ(roles.combo.selectedItem, nullptr);
    // An unknown name must not stick: once the device reports a role the list has, the selection
    // comes back.
    device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, first);
    tile.__UpdateDisplayFlags();
    ASSERT_NE(roles.combo.selectedItem, nullptr);

    // Choices send the chosen item's internal name; the lower lists send the empty text for no choice.
    Choose(tile.m_RoleList, first);
    // The back list has no selection at this point. Reporting a change for it sends the empty
    // text, whereas the same call for the front list further down sends nothing.
    tile.OnChange(&tile.m_BackIOList);
    const auto sent = Sent(*device);
    ASSERT_EQ(sent.size(), 2) << sent.joinIntoString("\n");
    EXPECT_TRUE(sent[0].contains("GPSID_RLN_CurrentRole") && sent[0].endsWith(",'" + first + "'")) << sent[0];
    EXPECT_TRUE(sent[1].contains("GPSID_RLN_CurrentAlternateIOSetting0") && sent[1].endsWith(",''")) << sent[1];
    tile.OnChange(&tile.m_FrontIOList);
    EXPECT_EQ(Sent(*device).size(), 2) << "no front choice, nothing sent";
}

TEST_F(DeviceTileTest, DeveloperBlockInDeveloperModesWithTheAdvancedMode)
{
    auto device = AddDevice("Dev", 78, "Show", "eth0", 1, 0xabc);
    // The low 16 bits, 0x8000, are the number shown in brackets in the app line below.
    SetStatusWord(*device, 0x01038000);
    SetVersion(*device, 0x0000000102050012ull);
    auto& tile = Tile(device, Document());
    const auto texts = tile.GetDeveloperTexts();
    // Eight texts for a band of four rows. The ones checked below follow from the key, the status
    // word and the version word set above; no MAC address was set, so that line ends right after
    // its caption.
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[0], "SysKey:abc");
    EXPECT_EQ(texts[1], "App: Flashing Firmware(8000)");
    EXPECT_TRUE(texts[2].startsWith("Versions: HW ")) << texts[2];
    EXPECT_EQ(texts[3], "Proxy: KS_Idle");
    EXPECT_TRUE(texts[4].startsWith("IP: ") && texts[4].endsWith(" MAC: ")) << texts[4];
    EXPECT_EQ(texts[5], "Session: ");

    // Measured before the advanced mode is switched on, as the base for the growth below and for
    // the check at the end that the tile shrinks back.
    const int plain = tile.GetExpectedHeight(1000);
    EXPECT_TRUE(tile.GetDeveloperBand().isEmpty());
    TarvikSettings::SetAdvancedMode(true);
    SetWorkingMode(WM_Test);
    // The advanced mode alone is not enough: in WM_Test the block stays hidden, in WM_Development
    // it shows.
    EXPECT_FALSE(PGO2_Device::IsDeveloperBlockShown());
    SetWorkingMode(WM_Development);
    EXPECT_TRUE(PGO2_Device::IsDeveloperBlockShown());

    // The block gets a band of its own at the bottom: the tile grows by it, and nothing else is moved.
    EXPECT_EQ(tile.GetExpectedHeight(1000), plain + PGO2_Device::DeveloperBandHeight);
    // The expected height is only an answer; the tile grows when its owner sets the new bounds, as
    // here, and the band is read after that.
    tile.setBounds(0, 0, 1000, tile.GetExpectedHeight(1000));
    const auto band = tile.GetDeveloperBand();
    EXPECT_GE(band.getY(), juce::jmax(tile.m_Picture.getBottom(), tile.m_RoleList.getBottom()));
    EXPECT_LE(band.getBottom(), tile.getHeight());
    EXPECT_EQ(band.getHeight(), 4 * PGO2_Device::DeveloperRowHeight) << "four rows, none cut";

    // Drawn in orange in its band only: outside it the tile looks as it does without the block, so nothing
    // is drawn over the picture, the name or the lists.
    const auto image = tile.createComponentSnapshot(tile.getLocalBounds(), false);
    // Only the setting changes, not the bounds, so both snapshots have the same size and can be
    // compared pixel by pixel. The band was read beforehand because it is empty while the block is
    // off.
    TarvikSettings::SetAdvancedMode(false);
    const auto without = tile.createComponentSnapshot(tile.getLocalBounds(), false);
    TarvikSettings::SetAdvancedMode(true);
    // Wide limits rather than one exact colour, since smoothed text blends with the background at
    // its edges.
    const auto isOrange = [&image](int x, int y) {
        const auto c = image.getPixelAt(x, y);
        return c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 200 && c.getBlue() < 80;
    };
    int inBand = 0, changedOutside = 0;
    for (int y = 0; y < tile.getHeight(); ++y)
        for (int x = 0; x < tile.getWidth(); ++x)
        {
            if (band.contains(x, y))
                inBand += isOrange(x, y) ? 1 : 0;
            else
                changedOutside += image.getPixelAt(x, y) != without.getPixelAt(x, y) ? 1 : 0;
        }
    EXPECT_GT(inBand, 50);
    EXPECT_EQ(changedOutside, 0);
    // Every row is there: orange in each of the four.
    for (int row = 0; row < 4; ++row)
    {
        int found = 0;
        // The strips are 14 pixels high, a number written out here that has to follow
        // DeveloperRowHeight.
        for (int y = band.getY() + row * 14; y < band.getY() + (row + 1) * 14; ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                found += isOrange(x, y) ? 1 : 0;
        EXPECT_GT(found, 0) << "row " << row;
    }
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("online-tile-developer-block.png");
    // An output stream on an existing file appends to it, so an older picture has to go first or
    // the new data would end up behind it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));

    // The setting is static and outlives the tile, so it is switched off again both for the checks
    // below and for the tests that follow.
    TarvikSettings::SetAdvancedMode(false);
    EXPECT_FALSE(PGO2_Device::IsDeveloperBlockShown());
    EXPECT_EQ(tile.GetExpectedHeight(1000), plain);
}

TEST_F(DeviceTileTest, ConnectorsOfThreeChainedBeltpacks)
{
    juce::ReferenceCountedArray<NetworkModelDevice> chain;
    const char* macs[] = { "AA", "BB", "CC" };
    // Each entry names the MAC address of the next device: BP1 leads to "BB", BP2 to "CC", and the
    // empty text ends the chain at BP3.
    const char* downstream[] = { "BB", "CC", "" };
    for (int i = 0; i < 3; ++i)
    {
        auto device = AddDevice(("BP" + juce::String(i + 1)).toRawUTF8(), 78, "Show", "eth0", (uint8_t) (i + 1));
        {
            // Held in a block of its own, so the lock is released before the status reply is
            // delivered.
            CNM::ScopedLock l(device->GetRemoteApp()->m_Lock);
            device->GetRemoteApp()->m_MACAddress = macs[i];
        }
        // Builds the reply as JSON, for BP1 {"DownStreamMACAddr":"BB"}.
        device->m_CurrentStatus.RemoteApp_OnGeneralPurposeStringReply(
            GPSID_RLN_DaisyChain, juce::String(R"({"DownStreamMACAddr":")") + downstream[i] + "\"}");
        // Inserting at the front leaves the order BP3, BP2, BP1, so the sort below has to do real
        // work to bring BP1 to the top.
        chain.insert(0, device);
    }
    m_Model->GetDevices().SortDevices(chain);
    ASSERT_EQ(chain[0]->GetInstanceName(), "BP1");

    // Where each connector runs: the lower one below the picture's left, the upper one above it.
    struct Expect
    {
        bool lower, upper;
    };
    // The first device links only downwards, the middle one both ways and the last only upwards.
    const Expect expected[] = { { true, false }, { true, true }, { false, true } };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        auto& tile = Tile(chain[i], Document());
        const auto image = tile.createComponentSnapshot(tile.getLocalBounds(), false);
        // 12 pixels left of the picture, at 58 for a picture at 70, where the connector runs clear
        // of the picture.
        const int x0 = tile.m_Picture.getX() - 12;
        auto isConnector = [&image](int x, int y) {
            const auto c = image.getPixelAt(x, y);
            return std::abs(c.getRed() - 0x8a) < 24 && std::abs(c.getGreen() - 0x96) < 24;
        };
        // The tile is 70 high and the picture starts at 26, so 66 lies close to the bottom edge
        // and 10 above the picture.
        EXPECT_EQ(isConnector(x0, 66), expected[i].lower);
        EXPECT_EQ(isConnector(x0, 10), expected[i].upper);

        // Only the current system's tiles on the active network draw them.
        auto& other = Tile(chain[i], Document(), true, false);
        const auto plain = other.createComponentSnapshot(other.getLocalBounds(), false);
        const auto c = plain.getPixelAt(x0, 66);
        EXPECT_FALSE(std::abs(c.getRed() - 0x8a) < 24 && std::abs(c.getGreen() - 0x96) < 24);
    }

    // With the developer block below the picture the chain still reaches the tile's bottom.
    TarvikSettings::SetAdvancedMode(true);
    auto& tall = Tile(chain[0], Document());
    ASSERT_EQ(tall.getHeight(), 70 + PGO2_Device::DeveloperBandHeight);
    const auto image = tall.createComponentSnapshot(tall.getLocalBounds(), false);
    // Sampled 2 pixels above the lower edge of the grown tile; a line ending at the old height of
    // 70 would miss this point and leave a gap to the next tile.
    const auto c = image.getPixelAt(tall.m_Picture.getX() - 12, tall.getHeight() - 2);
    EXPECT_TRUE(std::abs(c.getRed() - 0x8a) < 24 && std::abs(c.getGreen() - 0x96) < 24);
    TarvikSettings::SetAdvancedMode(false);
}

TEST_F(DeviceTileTest, CallAndAlarmBlinkTheirOwnTileOnly)
{
    auto a = AddDevice("A", 78, "Show", "eth0", 1), b = AddDevice("B", 78, "Show", "eth0", 2);
    auto& tileA = Tile(a, Document());
    auto& tileB = Tile(b, Document());
    // Each report carries the full list for its flag: a device missing from it loses that flag,
    // and the other flag is left alone. The loop then runs for 50 milliseconds so that the notice
    // reaches the tiles.
    auto report = [&](int flag, std::initializer_list<NetworkModelDevice*> listed) {
        CNM::Array<CNM::InstanceID> ids;
        for (auto* device : listed)
            ids.add(device->GetInstanceID());
        m_Model->GetDevices()._OnCallAlarmFlag(flag, ids);
        m_Loop.RunFor(50);
    };

    report(1, { a.get() });
    EXPECT_TRUE(tileA.m_BlinkEnabled);
    EXPECT_FALSE(tileB.m_BlinkEnabled);
    report(2, { b.get() });
    EXPECT_TRUE(tileA.m_BlinkEnabled) << "an alarm elsewhere keeps the call";
    EXPECT_TRUE(tileB.m_BlinkEnabled);

    // The on phase: a frame for the call, the whole tile for the alarm.
    tileA.OnBlinkTimer(true);
    tileB.OnBlinkTimer(true);
    const auto call = tileA.createComponentSnapshot(tileA.getLocalBounds(), false);
    const auto alarm = tileB.createComponentSnapshot(tileB.getLocalBounds(), false);
    const juce::Colour yellow(0xffffff00);
    EXPECT_EQ(call.getPixelAt(1, 30), yellow);
    EXPECT_NE(call.getPixelAt(30, 30), yellow);
    EXPECT_EQ(alarm.getPixelAt(30, 30), yellow);
    // The point lies inside the role list, which covers 500 to 675 across and 35 to 60 down, so
    // the alarm has to be painted above the child components.
    EXPECT_EQ(alarm.getPixelAt(600, 45), yellow) << "over the lists too";

    // A tile made while its device calls (the page rebuilt its tiles) blinks at once; reused for a quiet device,
    // it stops.
    auto& rebuilt = Tile(a, Document());
    EXPECT_TRUE(rebuilt.m_BlinkEnabled);
    auto quiet = AddDevice("C", 78, "Show", "eth0", 3);
    // The last card is the one Tile() just made for this tile. The Reset() has to read the call
    // state of the new device, not keep that of the old one.
    rebuilt.Reset(quiet, m_Cards.getLast(), true, true, false, false, CPID_WidgetOptionContent_Bkg0);
    EXPECT_FALSE(rebuilt.m_BlinkEnabled);

    // An empty list ends the call for A, while B keeps blinking because its alarm came under the
    // other flag.
    report(1, {});
    EXPECT_FALSE(tileA.m_BlinkEnabled);
    EXPECT_TRUE(tileB.m_BlinkEnabled);
}

//==============================================================================
class MembersPanelTest : public DeviceTileTest
{
protected:
    /** Roles and front settings for the wireless app: R1 allowed to U1, R2 to U2; S1 to U1, S2 to nobody. */
    SystemFile::Ptr WirelessDocument(bool managed)
    {
        // Option 7 turns the wireless app on, without which a station shows no members panel.
        auto document = Document({ 7 });
        document->m_KWLANConfig.m_UserManagementType = managed ? 1 : 0;
        auto* roles = document->GetRoleList(255);
        auto* settings = document->GetIOSettingsFrontList(255);
        // Hands back the document without roles filled in; the test that depends on the lists
        // checks them again with an ASSERT.
        if (roles == nullptr || settings == nullptr)
            return document;
        // Adds only what is lacking, so a document that already brings two or more entries keeps
        // them. The tests therefore compare with GetCount() and not with a fixed 2.
        while (roles->GetCount() < 2)
            document->AddNewRole(255);
        while (settings->GetCount() < 2)
            document->AddNewIOSettingsFront(255);
        roles->GetItem(0)->m_KWLANUsers = { "U1" };
        roles->GetItem(1)->m_KWLANUsers = { "U2" };
        settings->GetItem(0)->m_KWLANUsers = { "U1" };
        settings->GetItem(1)->m_KWLANUsers = {};
        return document;
    }

    // Fills one slot as the station's replies would. Slots start at 4 for the first row, so slot 5
    // belongs to row 1. The values reach only the status, so a panel that already exists does not
    // redraw because of this call.
    static void Connect(NetworkModelDevice& device, int slot, const juce::String& user, const juce::String& client)
    {
        device.m_CurrentStatus.RemoteApp_OnIndexedGeneralPurposeStringReply(slot, GPSID_RLN_CurrentClientName, client);
        device.m_CurrentStatus.RemoteApp_OnIndexedGeneralPurposeStringReply(slot, GPSID_RLN_CurrentUser, user);
    }
};

TEST_F(MembersPanelTest, RowsOnSlotsFourToSevenFilteredUnderUserManagement)
{
    for (bool managed : { false, true })
    {
        SCOPED_TRACE(managed ? "user management" : "no user management");
        auto document = WirelessDocument(managed);
        auto* roles = document->GetRoleList(255);
        ASSERT_NE(roles, nullptr);
        ASSERT_GE(roles->GetCount(), 2);
        // A different id per pass, so the second pass gets a fresh device without the replies of
        // the first.
        auto device = AddDevice("W", 79, "Show", "eth0", managed ? 2 : 1);
        Connect(*device, 4, "U1", "Phone");
        auto& tile = Tile(device, document);
        auto& panel = tile.m_Members;
        ASSERT_EQ(panel.GetNumRows(), 4);
        EXPECT_EQ(panel.GetExpectedHeight(1000), 172);
        EXPECT_EQ(panel.GetNameLabel(0)->getText(), "U1 (Phone)");
        EXPECT_TRUE(panel.GetRoleList(0)->isEnabled() && panel.GetIOList(0)->isEnabled());
        // Slots 5 to 7 have no user, so their rows stay in the panel, but blank and with both
        // lists disabled.
        for (int r = 1; r < 4; ++r)
        {
            EXPECT_TRUE(panel.GetNameLabel(r)->getText().isEmpty());
            EXPECT_FALSE(panel.GetRoleList(r)->isEnabled() || panel.GetIOList(r)->isEnabled());
        }
        const auto offered = panel.GetRoleList(0)->combo.collection;
        ASSERT_NE(offered, nullptr);
        // Under user management only R1 names U1, and so does only S1 among the settings, which
        // leaves one item in each list. Without it every entry is offered.
        EXPECT_EQ(offered->size(), managed ? 1 : roles->GetCount());
        EXPECT_EQ(panel.GetIOList(0)->combo.collection->size(),
                  managed ? 1 : document->GetIOSettingsFrontList(255)->GetCount());
        EXPECT_EQ(panel.GetNameLabel(0)->getBounds(), juce::Rectangle<int>(70, 39, 220, 21));
        // The bounds are relative to the panel. The columns at 500 and 710 match those of the
        // tile's own lists, so both line up.
        EXPECT_EQ(panel.GetRoleList(1)->getBounds(), juce::Rectangle<int>(500, 71, 175, 25));
        EXPECT_EQ(panel.GetIOList(1)->getBounds(), juce::Rectangle<int>(710, 71, 175, 25));

        // The member's reported role is chosen.
        const auto r1 = roles->GetItem(0)->GetInternalName();
        device->m_CurrentStatus.RemoteApp_OnIndexedGeneralPurposeStringReply(4, GPSID_RLN_CurrentRole, r1);
        // The reply changed only the status, so the panel has to be asked to select again.
        panel.UpdateCurrentSelection();
        ASSERT_NE(panel.GetRoleList(0)->combo.selectedItem, nullptr);
        EXPECT_EQ(panel.GetRoleList(0)->combo.selectedItem->configItem->GetInternalName(), r1);
    }
}

TEST_F(MembersPanelTest, ChoicesAndDisconnectGoToTheRowsSlot)
{
    auto document = WirelessDocument(false);
    auto device = AddDevice("W", 79, "Show", "eth0", 1);
    Connect(*device, 4, "U1", "Phone");
    Connect(*device, 5, "U2", "Tablet");
    auto& tile = Tile(device, document);
    auto& panel = tile.m_Members;
    const auto r2 = document->GetRoleList(255)->GetItem(1)->GetInternalName();

    // Row 1 shows slot 5, and the index in the message must be that of the slot, not of the row.
    Choose(*panel.GetRoleList(1), r2);
    auto sent = Sent(*device);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].contains("GPSID_RLN_CurrentRole[5]") && sent[0].endsWith(",'" + r2 + "'")) << sent[0];

    // No menu for a slot without a user.
    panel.OpenMenuForRow(2);
    EXPECT_EQ(panel.GetContextMenu().getNumItems(), 0);

    panel.OpenMenuForRow(0);
    EXPECT_EQ(panel.GetContextMenu().getNumItems(), 1);
    // Passes the result 1, the menu's single entry, as the popup does when it closes. The total of
    // sent messages rises from 1 to 2.
    PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembersPopupMenuFinishedCallback(1, &panel);
    sent = Sent(*device);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].contains("GPSID_RLN_DisconnectUser[4]") && sent[1].endsWith(",''")) << sent[1];

    // A menu left open while another user took the slot disconnects nobody.
    panel.OpenMenuForRow(1);
    // Slot 5 passes from U2 to U3 while the menu is open, so the callback must compare the user it
    // was opened for with the present one before it sends anything.
    Connect(*device, 5, "U3", "Laptop");
    PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembersPopupMenuFinishedCallback(1, &panel);
    EXPECT_EQ(Sent(*device).size(), 2);
    // A menu whose panel is gone does nothing.
    PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembersPopupMenuFinishedCallback(1, nullptr);
    EXPECT_EQ(Sent(*device).size(), 2);
}

TEST_F(MembersPanelTest, OtherSystemsStationShowsNoMembers)
{
    auto device = AddDevice("W", 79, "Other", "eth0", 1);
    Connect(*device, 4, "U1", "Phone");
    // The document has the wireless app turned on and a user is connected, so the panel stays
    // hidden here solely because the card is not the current one.
    auto& tile = Tile(device, WirelessDocument(false), false);
    EXPECT_FALSE(tile.m_Members.isVisible());
    EXPECT_EQ(tile.GetExpectedHeight(1000), 70);

    // Without a document the panel follows the kind alone, with blank rows.
    auto* card = m_Cards.add(new PGO2_System());
    // The card was given no Update() and so has no document. The current flag is false as above,
    // yet the panel shows, because there are no options to rule it out.
    auto& bare = *m_Tiles.add(new TestTile());
    bare.Reset(device, card, false, true, false, false, CPID_WidgetOptionContent_Bkg0);
    bare.handleAsyncUpdate();
    EXPECT_TRUE(bare.m_Members.isVisible());
    ASSERT_EQ(bare.m_Members.GetNumRows(), 4);
    EXPECT_TRUE(bare.m_Members.GetNameLabel(0)->getText().isEmpty());
}
