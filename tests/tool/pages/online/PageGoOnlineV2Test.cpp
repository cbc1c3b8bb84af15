// The online-systems page over a network model that the test fills by hand: the rebuild delay on a clock the
// test moves, the hold while a modal box runs, the layout, the order of the sections and their system names.
#include "tests/tool/pages/online/OnlineFixture.h"

#include "tests/support/Screenshots.h"
#include "tool/pages/MainMenuMessage_ShowPreferences.h"
#include "tool/pages/PageIDs.h"

namespace
{
using namespace onlinetest;

// No test of the delay waits in real time: the page reads its time from m_Page->now, so a test
// sets the clock, sends a message and calls the timer's callback by hand.
class PageGoOnlineV2Test : public OnlineTest
{
protected:
    void Send(int typeId)
    {
        // The message is built from its type alone and goes straight to OnMessage, not through the
        // queue, so the page has handled it when Send returns.
        Bare message(typeId);
        m_Page->OnMessage(&message);
    }

    /** Fires the rebuild timer at a time, as JUCE would when it comes due. */
    void FireAt(juce::uint32 at)
    {
        // The clock must be moved before the callback, which measures the delay against it. It
        // stays at this time afterwards, so a later Send without a new time counts from here.
        m_Page->now = at;
        m_Page->GetRebuildTimer().timerCallback();
    }
};

TEST_F(PageGoOnlineV2Test, ABurstOfTopologyMessagesGivesOneRebuildAHundredMillisecondsAfterTheLast)
{
    ShowPage(MakeDocument("Show"));
    const int before = m_Page->GetRebuildCount();
    const juce::uint32 t0 = 5000000;
    // The last of the three messages comes at 5000100, which puts the rebuild at 5000200.
    for (juce::uint32 offset : { 0u, 50u, 100u })
    {
        m_Page->now = t0 + offset;
        Send(0x4006);
        // The timer may fire at any moment after its start: before the count it only waits on.
        FireAt(t0 + offset + 40);
        // The firings fall at 40, 90 and 140 ms after t0. The third is already more than 100 ms
        // after the first message, so a count that did not restart with each message would rebuild
        // there.
        EXPECT_EQ(m_Page->GetRebuildCount(), before) << offset;
    }
    // 99 ms after the last message is still too early; at exactly 100 ms, below, the rebuild is
    // due.
    FireAt(t0 + 199);
    EXPECT_EQ(m_Page->GetRebuildCount(), before);
    // A firing that comes too early must leave the timer running, or nothing would call back later
    // to do the rebuild.
    EXPECT_TRUE(m_Page->GetRebuildTimer().isTimerRunning());
    FireAt(t0 + 200);
    EXPECT_EQ(m_Page->GetRebuildCount(), before + 1);
    EXPECT_FALSE(m_Page->GetRebuildTimer().isTimerRunning());
    // A late callback after the rebuild finds nothing pending and must not build a second time.
    FireAt(t0 + 400);
    EXPECT_EQ(m_Page->GetRebuildCount(), before + 1);

    // Presence changes count the same; other messages do not.
    m_Page->now = t0 + 1000;
    Send(0x4009);
    EXPECT_FALSE(m_Page->GetRebuildTimer().IsPending());
    Send(0x4008);
    FireAt(t0 + 1100);
    EXPECT_EQ(m_Page->GetRebuildCount(), before + 2);

    // The advanced and the working mode decide the tiles' developer block, and so their heights.
    int expected = before + 2;
    // Both rounds start at t0 + 2000, so the second one sets the clock back from t0 + 2100. That
    // does no harm because the first rebuild is done by then and each message starts its own
    // count.
    for (int type : { 0x101b, 0x101a })
    {
        m_Page->now = t0 + 2000;
        Send(type);
        EXPECT_TRUE(m_Page->GetRebuildTimer().IsPending()) << type;
        FireAt(t0 + 2100);
        EXPECT_EQ(m_Page->GetRebuildCount(), ++expected) << type;
    }
}

TEST_F(PageGoOnlineV2Test, AHiddenPageIgnoresMessagesAndDocumentChangesAndRebuildsAfterActivation)
{
    ShowPage(MakeDocument("Show"));
    const int before = m_Page->GetRebuildCount();
    m_Page->SetActive(false);
    m_Page->now = 7000000;
    Send(0x4006);
    Send(0x4008);
    m_Page->OnSystemConfigDataChange();
    // Messages to a hidden page are dropped, not saved up: nothing is pending that a later firing
    // could carry out.
    EXPECT_FALSE(m_Page->GetRebuildTimer().IsPending());
    FireAt(7000500);
    EXPECT_EQ(m_Page->GetRebuildCount(), before);

    // Shown: the shell sets the flag, then hands the document and activates; one rebuild 100 ms later.
    m_Page->SetActive(true);
    // The clock still stands at 7000500 from the last firing. A count begun here would be over by
    // 7000600, so the missing rebuild at 7000699 shows that the activation starts the 100 ms anew.
    m_Page->OnSystemConfigDataChange();
    m_Page->now = 7000600;
    m_Page->OnPageActivated();
    FireAt(7000699);
    EXPECT_EQ(m_Page->GetRebuildCount(), before);
    FireAt(7000700);
    EXPECT_EQ(m_Page->GetRebuildCount(), before + 1);
}

TEST_F(PageGoOnlineV2Test, APresenceChangeWhileAModalBoxRunsWaitsUntilTheBoxCloses)
{
    ShowPage(MakeDocument("Show"));
    const int before = m_Page->GetRebuildCount();
    // A plain component in the modal state is enough to stand for a message box, as JUCE's modal
    // count does not depend on what the component shows.
    juce::Component box;
    box.enterModalState(false);
    // Exactly one modal component must be counted here, or the wait for zero further down would
    // not tell that this box has closed.
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    m_Page->now = 9000000;
    Send(0x4008);
    // All three times are past the due time of 9000100. The rebuild is held back, not given up, so
    // the timer has to go on running through each of them.
    for (juce::uint32 at : { 9000100u, 9000500u, 9005000u })
    {
        FireAt(at);
        EXPECT_EQ(m_Page->GetRebuildCount(), before) << at;
        EXPECT_TRUE(m_Page->GetRebuildTimer().isTimerRunning()) << at;
    }

    box.exitModalState(0);
    m_Loop.RunUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    // This is only 50 ms after the last held firing. The change has long been due, so the first
    // firing after the box closes rebuilds at once, with no new count of 100 ms.
    FireAt(9005050);
    EXPECT_EQ(m_Page->GetRebuildCount(), before + 1);
}

TEST_F(PageGoOnlineV2Test, TheWarningPanelTakesAtMost400PixelsOnTheRightWithA7PixelGap)
{
    struct Case
    {
        int pageWidth, pageHeight;
        juce::Rectangle<int> list, panel;
    };
    // The content is the page less 7 pixels on each side. At 1000 wide that leaves 986: the panel
    // takes 400, the gap 7 and the list 579, which puts the panel at 7 + 579 + 7 = 593. At 424 the
    // content is 410 and the list keeps 3. Below that the list stops at width 0 and never goes
    // negative.
    const Case cases[] = {
        { 1000, 600, { 7, 7, 579, 586 }, { 593, 7, 400, 586 } },
        { 410, 300, { 7, 7, 0, 286 }, { 7, 7, 396, 286 } },  // content 396 wide: the panel takes it all
        { 417, 300, { 7, 7, 0, 286 }, { 10, 7, 400, 286 } }, // 3 pixels left, not enough for the gap
        { 424, 300, { 7, 7, 3, 286 }, { 17, 7, 400, 286 } },
    };
    // One page goes through all the widths, so a case would also fail if bounds from the width
    // before it were left over.
    ClockedPage page;
    for (const auto& c : cases)
    {
        page.setBounds(0, 0, c.pageWidth, c.pageHeight);
        EXPECT_EQ(page.GetDiscoveredOnlineSystems().getBounds(), c.list) << c.pageWidth;
        EXPECT_EQ(page.GetWarningPanel().getBounds(), c.panel) << c.pageWidth;
    }
    EXPECT_EQ(page.getName(), "PGV2");
    EXPECT_EQ(page.GetPageID(), (int) PageID_OnlineSystems);
}

TEST_F(PageGoOnlineV2Test, TheActiveNetworksSectionComesFirstWithTheFirstTitleColour)
{
    AddDevice("BP-1", 78, "Show", adapterA, 1);
    AddDevice("BP-2", 78, "Rehearsal", adapterB, 2);
    Regroup();
    const auto a = SignatureOf(adapterA);
    const auto b = SignatureOf(adapterB);
    // Neither signature may be 0, because the last case uses 0 for a signature that no network
    // has.
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // The order of the networks is the model's own, so the test reads which comes first instead of
    // expecting adapterA there.
    const auto records = m_Model->GetPhysicalNetworks().GetPhysicalNetworks();
    ASSERT_EQ(records.size(), 2u);
    const auto modelFirst = records[0].signature;
    const auto modelSecond = records[1].signature;

    struct Case
    {
        juce::int64 active;
        juce::int64 first;
    };
    // An active network moves to the front wherever the model lists it. With 12345 and 0, which
    // match no network, the model's own order stands and its first network leads.
    const Case cases[] = {
        { modelSecond, modelSecond }, { modelFirst, modelFirst }, { 12345, modelFirst }, { 0, modelFirst }
    };
    for (const auto& c : cases)
    {
        m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(c.active);
        // The active signature has to be set before the page is shown, since the sections are
        // ordered while they are built.
        ShowPage(MakeDocument("Show"));
        const auto& sections = m_Page->GetDiscoveredOnlineSystems().GetSections();
        const auto& stacked = m_Page->GetDiscoveredOnlineSystems().GetLists();
        ASSERT_EQ(sections.size(), 2);
        ASSERT_EQ(stacked.size(), 2);
        EXPECT_EQ(sections[0]->GetSignature(), c.first);
        EXPECT_EQ(stacked[0], sections[0]);
        EXPECT_TRUE(sections[0]->IsFirstSection());
        EXPECT_FALSE(sections[1]->IsFirstSection());
        // The system messages are those of the network shown first, active or not.
        EXPECT_EQ(m_Page->GetWarningPanel().GetSignature(), c.first);
        // A title bar keeps a list of colour ids and an index into it. The id it ends up with is
        // 63 for the first section and 64 for the one after it.
        EXPECT_EQ(sections[0]->m_TitleBar.m_TextColourIds[sections[0]->m_TitleBar.m_TextColourIndex], 63);
        EXPECT_EQ(sections[1]->m_TitleBar.m_TextColourIds[sections[1]->m_TitleBar.m_TextColourIndex], 64);
        for (auto* section : sections)
        {
            // The record is found by signature and not by position, because the sections stand in
            // reverse order when the second network is active. A network's number and names stay
            // with it wherever its section is placed.
            const auto& record = section->GetSignature() == modelFirst ? records[0] : records[1];
            EXPECT_EQ(section->m_TitleBar.m_Title,
                      "Network " + juce::String(record.number) + ": " + record.names.joinIntoString(", "));
        }
    }
}

TEST_F(PageGoOnlineV2Test, TheListIsDisabledWithoutADocumentAndWhileAnotherInstanceHasControl)
{
    AddDevice("BP-1", 78, "Show", adapterA, 1);
    Regroup();
    ShowPage(MakeDocument("Show"));
    EXPECT_TRUE(m_Page->GetDiscoveredOnlineSystems().isEnabled());
    EXPECT_TRUE(m_Page->GetWarningPanel().isEnabled());

    auto controlled = MakeDocument("Show");
    // The flag is set before the page gets the document, so it is already in force when the page
    // decides what to enable.
    controlled->m_ControlledElsewhere = true;
    ShowPage(controlled);
    EXPECT_FALSE(m_Page->GetDiscoveredOnlineSystems().isEnabled());
    EXPECT_FALSE(m_Page->GetWarningPanel().isEnabled());
    // The panel is disabled but still holds the controlled document.
    EXPECT_EQ(m_Page->GetWarningPanel().GetSystemFile(), controlled);

    ShowPage(nullptr);
    EXPECT_FALSE(m_Page->GetDiscoveredOnlineSystems().isEnabled());
    // Sections are built all the same, without the document's card.
    ASSERT_EQ(m_Page->GetDiscoveredOnlineSystems().GetSections().size(), 1);
    // With no document the name can only come from the device's announcement.
    EXPECT_EQ(m_Page->GetDiscoveredOnlineSystems().GetSections()[0]->GetSystemNames(), juce::StringArray { "Show" });
    ASSERT_NE(FindCard(0, "Show"), nullptr);
    EXPECT_FALSE(FindCard(0, "Show")->IsCurrent());
}

TEST_F(PageGoOnlineV2Test, SystemNamesPerSection)
{
    // Network A (made active): names differing in case, numbers, and the document's name in other case.
    AddDevice("A1", 78, "show", adapterA, 1);
    AddDevice("A2", 78, "Show", adapterA, 2);
    AddDevice("A3", 78, "Stage 10", adapterA, 3);
    // Stage 2 is added after Stage 10 but expected before it: numbers inside names sort by value,
    // where plain text order would put "10" first. The next device announces the same name and
    // must not add a card.
    AddDevice("A4", 78, "Stage 2", adapterA, 4);
    AddDevice("A5", 78, "Stage 2", adapterA, 5);
    AddDevice("A6", 78, "SHOW", adapterA, 6);
    // Network B: the document's exact name, and another.
    AddDevice("B1", 78, "Tour", adapterB, 11);
    AddDevice("B2", 78, "Main", adapterB, 12);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));

    struct Case
    {
        const char* what;
        // "-" is needed as a mark of its own because an empty string is a valid document name,
        // tested by the last case.
        juce::String document; // "-" for none
        juce::StringArray first, other;
    };
    // The six devices of network A announce five different spellings. "Show" is one of them, so it
    // moves to the front and the count stays five; "Festival" is not, so the first section has
    // six. "Main" is announced on B only, so it is added in front on A while B's own list stays as
    // it was.
    const Case cases[] = {
        { "no document", "-", { "show", "Show", "SHOW", "Stage 2", "Stage 10" }, { "Main", "Tour" } },
        { "document without devices goes first",
          "Festival",
          { "Festival", "show", "Show", "SHOW", "Stage 2", "Stage 10" },
          { "Main", "Tour" } },
        { "exact name adds no second card, other case does",
          "Show",
          { "Show", "show", "SHOW", "Stage 2", "Stage 10" },
          { "Main", "Tour" } },
        { "other sections show the name only when announced there",
          "Main",
          { "Main", "show", "Show", "SHOW", "Stage 2", "Stage 10" },
          { "Main", "Tour" } },
        { "an empty name is a card too",
          "",
          { "", "show", "Show", "SHOW", "Stage 2", "Stage 10" },
          { "Main", "Tour" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShowPage(c.document == "-" ? nullptr : MakeDocument(c.document));
        const auto& sections = m_Page->GetDiscoveredOnlineSystems().GetSections();
        ASSERT_EQ(sections.size(), 2);
        // Names that differ only in case sort next to each other: compare as sets of equal-key neighbours.
        auto first = sections[0]->GetSystemNames();
        EXPECT_EQ(first.size(), c.first.size()) << first.joinIntoString("|");
        // This loop checks the order and ignores case; the next one looks for each exact spelling.
        // Together with the size they allow no missing, extra or doubled name. Should the size be
        // wrong, JUCE answers an index out of range with an empty string, so the loop fails
        // without crashing.
        for (int i = 0; i < c.first.size(); ++i)
            EXPECT_TRUE(first[i].equalsIgnoreCase(c.first[i])) << i << ": " << first.joinIntoString("|");
        for (const auto& name : c.first)
            EXPECT_TRUE(first.contains(name, false)) << name;
        // No two names on network B differ only in case, so here the order can be compared
        // exactly.
        EXPECT_EQ(sections[1]->GetSystemNames(), c.other);

        // Only the document's card of the first section is current.
        for (int s = 0; s < 2; ++s)
            for (auto* card : Cards(*sections[s]))
                EXPECT_EQ(card->IsCurrent(), s == 0 && c.document != "-" && card->GetSystemName() == c.document)
                    << s << " " << card->GetSystemName();
    }
}

TEST_F(PageGoOnlineV2Test, CardTitlesAndDeviceCounts)
{
    AddDevice("A1", 78, "Show", adapterA, 1, 0x11);
    AddDevice("A2", 78, "Show", adapterA, 2, 0x11);
    AddDevice("A3", 78, "Show", adapterA, 3, 0x11);
    AddDevice("A4", 78, "factory default configuration", adapterA, 4);
    AddDevice("A5", 78, "Tour", adapterA, 5);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    auto document = MakeDocument("Show");
    ShowPage(document);

    auto* show = FindCard(0, "Show");
    auto* factory = FindCard(0, "factory default configuration");
    auto* tour = FindCard(0, "Tour");
    ASSERT_TRUE(show != nullptr && factory != nullptr && tour != nullptr);
    // Only the title is in capitals; the cards above were found by the names as announced.
    EXPECT_EQ(show->GetList().m_TitleBar.m_Title, "CURRENT SYSTEM - SHOW");
    EXPECT_EQ(show->GetList().m_TitleBar.m_SecondText, "3 devices");
    EXPECT_EQ(factory->GetList().m_TitleBar.m_Title, "FACTORY DEFAULT - FACTORY DEFAULT CONFIGURATION");
    EXPECT_EQ(tour->GetList().m_TitleBar.m_Title, "TOUR");
    EXPECT_EQ(tour->GetList().m_TitleBar.m_SecondText, "1 device");

    // The factory default never becomes CURRENT SYSTEM, even when it is the open document.
    ShowPage(MakeDocument("factory default configuration"));
    // Showing another document may replace the cards, so the card is looked up again and the
    // earlier pointer is not used.
    factory = FindCard(0, "factory default configuration");
    ASSERT_NE(factory, nullptr);
    // The card does count as current; the factory default title simply takes precedence over the
    // CURRENT SYSTEM one.
    EXPECT_TRUE(factory->IsCurrent());
    EXPECT_EQ(factory->GetList().m_TitleBar.m_Title, "FACTORY DEFAULT - FACTORY DEFAULT CONFIGURATION");
}

TEST_F(PageGoOnlineV2Test, BulkEditTwiceReturnsEverySectionToOffAndSurvivesRebuilds)
{
    AddDevice("A1", 78, "Show", adapterA, 1);
    AddDevice("B1", 78, "Tour", adapterB, 2);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    ShowPage(MakeDocument("Show"));
    // This reference is used across a rebuild: the list component stays, and with it the bulk edit
    // state, while its sections are built again.
    auto& list = m_Page->GetDiscoveredOnlineSystems();

    list.OnTitleBar_ButtonClick(PGO2_DiscoveredOnlineSystems::BulkEditButtonId);
    EXPECT_TRUE(list.IsBulkEdit());
    // The mode and the button's toggle are separate states and have to change together on each
    // click.
    EXPECT_TRUE(list.GetTitleBar().GetButtonToggleState(PGO2_DiscoveredOnlineSystems::BulkEditButtonId));
    Rebuild();
    EXPECT_TRUE(list.IsBulkEdit());

    list.OnTitleBar_ButtonClick(PGO2_DiscoveredOnlineSystems::BulkEditButtonId);
    EXPECT_FALSE(list.IsBulkEdit());
    EXPECT_FALSE(list.GetTitleBar().GetButtonToggleState(PGO2_DiscoveredOnlineSystems::BulkEditButtonId));
}

TEST_F(PageGoOnlineV2Test, SnapshotOfTwoNetworksAndThreeSystems)
{
    AddDevice("Beltpack 1", 78, "Show", adapterA, 1);
    AddDevice("Speaker 2", 77, "Show", adapterA, 2, 0x1234);
    AddDevice("Desk 3", 80, "Tour", adapterB, 3);
    AddDevice("Beltpack 4", 78, "Rehearsal", adapterB, 4);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    LayOut(1220, 700);
    ShowPage(MakeDocument("Show"));
    m_Page->setBounds(0, 0, 1220, 700);
    // The loop runs for a moment so that pending layout and repaint work is done before the
    // picture is taken.
    m_Loop.RunFor(200);

    const auto& sections = m_Page->GetDiscoveredOnlineSystems().GetSections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0]->GetSystemNames(), juce::StringArray { "Show" });
    // Tour was added first, so this order comes from sorting. The open document's name is missing
    // here because no device on this network announces it.
    EXPECT_EQ(sections[1]->GetSystemNames(), (juce::StringArray { "Rehearsal", "Tour" }));
    EXPECT_GT(sections[0]->getHeight(), 0);

    const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("online-systems-page.png");
    // A JUCE file stream opened on an existing file appends to it, so the picture of the last run
    // has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}
/** No device anywhere: the open system's card under a line naming the interfaces searched, with the way to the
    preferences always at hand (screenshots/tool/online-no-device.png); the first device found replaces it. */
TEST_F(PageGoOnlineV2Test, WithoutADeviceTheSystemAndTheSearchedInterfacesShow)
{
    CNM::NetworkInterface sim;
    sim.m_Name = "tarvik-sim0";
    sim.m_Address = CNM::IPAddress(10, 77, 9, 1);
    sim.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    sim.m_Network = CNM::IPAddress(10, 77, 9, 0);
    CNM::NetworkInterfaceList searched;
    searched.Add(sim);
    // The interfaces are put in before the page is shown, because the section's title is made from
    // them when it is built.
    m_Model->GetEngine().GetInterfaces() = searched;
    const auto fullName = NetworkModelDevice::TextFromDevice(sim.GetAdapterFullName());
    ASSERT_TRUE(fullName.startsWith("tarvik-sim0")) << fullName;

    LayOut(1220, 700);
    ShowPage(MakeDocument("Show"));
    m_Page->setBounds(0, 0, 1220, 700);
    const auto& sections = m_Page->GetDiscoveredOnlineSystems().GetSections();
    // There is no network to group by, yet one section is still built to carry the search line and
    // the document's card.
    ASSERT_EQ(sections.size(), 1);
    auto& section = *sections[0];
    EXPECT_EQ(section.m_TitleBar.m_Title, "No device found. Searched on: " + fullName);
    EXPECT_EQ(section.GetSystemNames(), juce::StringArray { "Show" });
    ASSERT_NE(FindCard(0, "Show"), nullptr);
    EXPECT_TRUE(FindCard(0, "Show")->IsCurrent());

    // PREFERENCES shows without the mouse over the bar, stays when it leaves, and opens the preferences.
    ASSERT_EQ(section.m_TitleBar.m_Buttons.size(), 1);
    auto* preferences = section.m_TitleBar.m_Buttons[0];
    EXPECT_TRUE(preferences->isVisible());
    // Leaving the bar is what normally hides the button, so both calls are needed to show that it
    // stays here.
    section.OnTitleBar_MouseEnter();
    section.OnTitleBar_MouseExit();
    EXPECT_TRUE(preferences->isVisible());
    // The recorder must exist before the click, or it could miss the message.
    shelltest::Recorder recorder({ MainMenuMessage_ShowPreferences::TypeId });
    section.m_TitleBar.buttonClicked(preferences);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return recorder.seen.size() == 1; }));

    m_Loop.RunFor(200);
    const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("online-no-device.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));

    // A device found: its network's section instead, whose button shows only under the mouse again.
    AddDevice("BP-1", 78, "Show", adapterA, 1);
    Regroup();
    Rebuild();
    // `sections` refers to the list's own array and so shows the new build. `section` belonged to
    // the build before and must not be used from here on.
    ASSERT_EQ(sections.size(), 1);
    EXPECT_TRUE(sections[0]->m_TitleBar.m_Title.startsWith("Network ")) << sections[0]->m_TitleBar.m_Title;
    EXPECT_FALSE(sections[0]->IsPreferencesAlwaysShown());
    EXPECT_FALSE(sections[0]->m_TitleBar.m_Buttons[0]->isVisible());
}

} // namespace
