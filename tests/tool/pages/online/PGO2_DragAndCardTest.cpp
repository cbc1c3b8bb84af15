// The device drag description, the drag image, MAKE CURRENT's choice of file and the message it posts, and the
// drop check of the current system's card.
#include "tests/tool/pages/online/OnlineFixture.h"

#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "tool/pages/online/PGO2_DragDescription.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace
{
using namespace onlinetest;

// Builds sixteen bytes that step by 17, wrapping modulo 256, then replaces the final one with
// last. Id(0, 1) gives 00, 11, 22 up to ee and then 01, which is why its text form below reads
// 00112233445566778899aabbccddee01.
CNM::InstanceID Id(uint8_t first, uint8_t last)
{
    CNM::InstanceID id;
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = (uint8_t) (first + i * 17);
    id.m_Bytes[15] = last;
    return id;
}

TEST(PGO2_DragDescriptionTest, RoundTripAndMalformedTexts)
{
    juce::Array<CNM::InstanceID> seven;
    // Both the first and the last byte differ between the seven ids (0, 3 up to 18 and a0 to a6),
    // so ids that are swapped or dropped on the way make the comparison fail.
    for (uint8_t i = 0; i < 7; ++i)
        seven.add(Id((uint8_t) (i * 3), (uint8_t) (0xa0 + i)));
    // This is -(2^62) - 1. It needs more than 32 bits, and a detour through a double would lose
    // its last digit, so it only survives if the text carries the full 64-bit integer.
    const juce::int64 negative = -4611686018427387905LL;

    struct Case
    {
        juce::int64 signature;
        juce::Array<CNM::InstanceID> ids;
    };
    // The last case has no ids at all: reading it must give an empty array, not an array with one
    // null id.
    const Case cases[] = { { 42, { Id(1, 0xff) } }, { negative, seven }, { 0, {} } };
    for (const auto& c : cases)
    {
        const auto text = PGO2_DragDescription::Write(c.signature, c.ids);
        PGO2_DragDescription read;
        ASSERT_TRUE(PGO2_DragDescription::Read(text, read)) << text;
        EXPECT_EQ(read.m_Signature, c.signature) << text;
        EXPECT_EQ(read.m_InstanceIDs, c.ids) << text;
    }
    // A round trip alone would still pass if Write and Read changed in the same way. The literal
    // text pins the separators, the signed decimal signature and the lower-case hex digits.
    EXPECT_EQ(PGO2_DragDescription::Write(negative, { Id(0, 1) }),
              "REMOTEAPP#PNWS#-4611686018427387905#IDS#00112233445566778899aabbccddee01");

    // Ids of the wrong length or with upper-case digits name no device.
    const juce::String good = "00112233445566778899aabbccddee01";
    struct IdCase
    {
        juce::String text;
        bool decodes;
    };
    // The variants have 31 digits, 33 digits, capitals, and the right length but a first character
    // that is no hex digit.
    const IdCase ids[] = { { good, true },
                           { good.dropLastCharacters(1), false },
                           { good + "0", false },
                           { good.toUpperCase(), false },
                           { "g0112233445566778899aabbccddee01", false } };
    for (const auto& c : ids)
    {
        PGO2_DragDescription read;
        // An id that cannot be decoded does not make Read fail. It keeps its place in the array as
        // a null id, so the size is 1 in each case and callers have to check isNull() themselves.
        ASSERT_TRUE(PGO2_DragDescription::Read("REMOTEAPP#PNWS#7#IDS#" + c.text, read));
        ASSERT_EQ(read.m_InstanceIDs.size(), 1);
        EXPECT_EQ(read.m_InstanceIDs[0] == Id(0, 1), c.decodes) << c.text;
        EXPECT_EQ(read.m_InstanceIDs[0].isNull(), ! c.decodes) << c.text;
    }

    // Fields 1, 2 and 4 must be exact; missing fields read as empty.
    for (const char* text : { "", "REMOTEAPP", "REMOTEAPP#PNWS#7", "remoteapp#PNWS#7#IDS#", "REMOTEAPP#PNWS#7#ids#",
                              "REMOTEAPP#pnws#7#IDS#", "X#REMOTEAPP#PNWS#7#IDS#" })
    {
        PGO2_DragDescription read;
        EXPECT_FALSE(PGO2_DragDescription::Read(text, read)) << text;
    }
    PGO2_DragDescription read;
    // Four fields are enough. The missing fifth one reads as an empty id list, whereas
    // "REMOTEAPP#PNWS#7" above is refused because its fourth field is not "IDS".
    ASSERT_TRUE(PGO2_DragDescription::Read("REMOTEAPP#PNWS#7#IDS", read));
    EXPECT_TRUE(read.m_InstanceIDs.isEmpty());
}

class PGO2_CardTest : public OnlineTest
{
protected:
    /** Records the open requests the card posts. */
    struct OpenRecorder : MessageHandler
    {
        // The base class is given the message type to listen for, so a recorder only sees open
        // requests made during its own lifetime.
        OpenRecorder() : MessageHandler({ MainMenuMessage_OpenFile::TypeId }) {}
        void OnMessage(MessageBaseClass* message) override
        {
            // Flattens a request to path, origin, select flag and ask flag, joined by "|". A local
            // file that asks first becomes "<path>|local|-|ask", so one string comparison checks
            // all four values.
            if (auto* open = dynamic_cast<MainMenuMessage_OpenFile*>(message))
                requests.add(open->m_FullPath + "|" + (open->m_RemoteCopy ? "remote" : "local") + "|"
                             + (open->m_ShowSelectDevicesPage ? "select" : "-") + "|"
                             + (open->m_AskFirst ? "ask" : "-"));
        }
        juce::StringArray requests;
    };

    /** Writes a library file of the system with that modification time. */
    juce::File WriteLibraryFile(const juce::String& name, juce::int64 time)
    {
        auto document = MakeDocument(name);
        const auto file = Library().getChildFile(SystemFile::GetLibraryFileNameForSystemName(name) + ".rlns");
        // The checks in this helper are EXPECT rather than ASSERT because the fatal macros of
        // GoogleTest only compile in functions that return void.
        EXPECT_TRUE(document->SaveToJSONFile(file, true));
        SystemFile::Ptr check = new SystemFile();
        EXPECT_TRUE(check->LoadFromJSONFile(file, false));
        // Rewrite the stored time: the save stamps the present.
        auto text = file.loadFileAsString();
        // The time is patched in the text of the saved file, so this relies on the exact spelling
        // of the key, with no space after the colon.
        const int start = text.indexOf("\"modTim\":\"");
        EXPECT_GE(start, 0);
        // The search text "modTim":" is 10 characters long with its quotes and colon, so this is
        // the first character of the value. The next quote ends it, and what lies between is
        // replaced.
        const int valueStart = start + 10;
        const int valueEnd = text.indexOfChar(valueStart, '"');
        text = text.substring(0, valueStart) + juce::Time(time).toISO8601(true) + text.substring(valueEnd);
        file.replaceWithText(text);
        // Loading again proves that the patched text is still a valid document and that the time
        // comes back to the exact millisecond. The MAKE CURRENT cases need that, as they differ by
        // a single millisecond.
        EXPECT_TRUE(check->LoadFromJSONFile(file, false));
        EXPECT_EQ(check->m_ModificationTime, time);
        return file;
    }

    /** Clicks MAKE CURRENT on the card and returns what it posted. */
    juce::StringArray ClickMakeCurrent(PGO2_System& card)
    {
        // The recorder has to exist before the click, and it has to outlive the loop run below,
        // because the request is posted and only arrives while the loop runs. A new one per click
        // keeps earlier requests out of the result.
        OpenRecorder recorder;
        card.OnTitleBar_ButtonClick(PGO2_System::MakeCurrentButtonId);
        m_Loop.RunFor(200);
        return recorder.requests;
    }
};

TEST_F(PGO2_CardTest, MakeCurrentChoosesBetweenLibraryFileAndRemoteCopy)
{
    const juce::int64 t = 1'700'000'000'000;
    const auto localShow = WriteLibraryFile("Show", t);
    // Only the path matters here: the test does not write this file, it checks that the decision
    // hands the path back.
    const auto remote = Folder().getChildFile("RemoteConfigCache").getChildFile("1a2b.rlns");

    // The age of the remote copy relative to t, the time that the open document and the valid
    // library files carry. None means that no cache item is passed.
    enum Remote
    {
        None,
        Newer,
        Equal,
        Older
    };
    struct Case
    {
        const char* document; // the open document's name
        const char* announced;
        Remote remote;
        // Only used when the announced name is not "Show": it selects whether that name's library
        // file is a valid document or plain text that fails to load.
        bool localLoads;
        const char* expected; // "" nothing to open, else "local" or "remote"
    };
    const Case cases[] = {
        // The system is open (exact name): only a newer remote copy is opened.
        { "Show", "Show", None, true, "" },
        { "Show", "Show", Newer, true, "remote" },
        { "Show", "Show", Equal, true, "" },
        { "Show", "Show", Older, true, "" },
        // Another letter case is another system: the library file of the announced name, unless a remote copy
        // is newer than it (or it does not load).
        { "Show", "SHOW", None, true, "local" },
        { "Show", "SHOW", Newer, true, "remote" },
        { "Show", "SHOW", Equal, true, "local" },
        { "Show", "SHOW", Older, true, "local" },
        { "Show", "SHOW", None, false, "local" },
        { "Show", "SHOW", Newer, false, "remote" },
        { "Show", "SHOW", Equal, false, "remote" },
        { "Show", "SHOW", Older, false, "remote" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.announced) + " remote " + juce::String((int) c.remote) + " loads "
                     + juce::String((int) c.localLoads));
        auto document = MakeDocument(c.document);
        // The open document gets the same time as the library file, so an Equal remote copy is
        // newer than neither of them.
        document->m_ModificationTime = t;
        // The announced name's library file: on this case-sensitive disk "SHOW.rlns", a file of its own.
        const auto local = Library().getChildFile(juce::String(c.announced) + ".rlns");
        if (juce::String(c.announced) != "Show")
        {
            if (c.localLoads)
                WriteLibraryFile(c.announced, t);
            else
                local.replaceWithText("not a document");
        }
        RSFCItem::Ptr item;
        if (c.remote != None)
        {
            item = new RSFCItem(m_Model->GetRemoteSystemFileCache(), 0x1a2b, c.announced, remote);
            // Newer is t + 1 ms, Older is t - 1 ms and Equal is t. The smallest possible step
            // shows that the comparison is strict: a copy of the same age does not win over a
            // library file that loads.
            item->m_ModificationTime = t + (c.remote == Newer ? 1 : c.remote == Older ? -1 : 0);
        }
        // For None the item is still empty, so the decision receives a null pointer and must cope
        // without a remote copy.
        const auto request = PGO2_System::DecideMakeCurrent(c.announced, document.get(), item.get());
        const juce::String expected = c.expected;
        EXPECT_EQ(request.open, expected.isNotEmpty());
        if (expected == "local")
        {
            EXPECT_EQ(request.file, local);
            EXPECT_FALSE(request.remoteCopy);
        }
        else if (expected == "remote")
        {
            EXPECT_EQ(request.file, remote);
            EXPECT_TRUE(request.remoteCopy);
        }
        // Each row starts from the same library. In the "Show" rows, local is the shared Show.rlns
        // itself, so deleting it here makes it necessary to write it again on the next line.
        local.deleteFile();
        WriteLibraryFile("Show", t);
    }
    // Comparing juce::File objects compares paths, not contents. This confirms that the helper's
    // name mapping leaves "Show" unchanged.
    EXPECT_EQ(localShow, Library().getChildFile("Show.rlns"));
}

TEST_F(PGO2_CardTest, MakeCurrentPostsTheOpenRequestWithTheAskFirstFlagAndActivatesTheNetwork)
{
    WriteLibraryFile("Tour", 1'700'000'000'000);
    // The first network holds only the open system. The second holds three: one with a library
    // file, one without, and one with the open system's own name. With adapterA active, adapterB
    // is section 1.
    AddDevice("A1", 78, "Show", adapterA, 1);
    AddDevice("B1", 78, "Tour", adapterB, 2);
    AddDevice("B2", 78, "Missing", adapterB, 3);
    AddDevice("B3", 78, "Show", adapterB, 4);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    ShowPage(MakeDocument("Show"));

    auto* tour = FindCard(1, "Tour");
    ASSERT_NE(tour, nullptr);
    EXPECT_TRUE(tour->GetList().m_TitleBar.m_Buttons[0]->isVisible());
    EXPECT_EQ(ClickMakeCurrent(*tour),
              juce::StringArray { Library().getChildFile("Tour.rlns").getFullPathName() + "|local|-|ask" });
    // Besides posting the request, the click makes the card's own network the active one, here
    // changing it from adapterA to adapterB.
    EXPECT_EQ(m_Model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature(), SignatureOf(adapterB));

    // A missing library file is still asked for: the shell's open handles the failure.
    auto* missing = FindCard(1, "Missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(ClickMakeCurrent(*missing),
              juce::StringArray { Library().getChildFile("Missing.rlns").getFullPathName() + "|local|-|ask" });

    // The open system's name in a section that is not first: no file, the page rebuilds with that network first.
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    ShowPage(m_Page->GetSystemFile());
    auto* show = FindCard(1, "Show");
    ASSERT_NE(show, nullptr);
    // Sharing the open document's name is not enough to be current; this card's network is not the
    // active one.
    EXPECT_FALSE(show->IsCurrent());
    // The page measures its rebuild delay on this test clock. It is set before the click so that
    // the delay counts from a known moment.
    m_Page->now = m_Now;
    EXPECT_TRUE(ClickMakeCurrent(*show).isEmpty());
    EXPECT_TRUE(m_Page->GetRebuildTimer().IsPending());
    // Moves the clock by exactly the delay and calls the timer callback by hand, so the rebuild
    // falls due without real waiting.
    m_Now += PageGoOnlineV2::RebuildDelayMs;
    m_Page->now = m_Now;
    m_Page->GetRebuildTimer().timerCallback();
    EXPECT_EQ(m_Page->GetDiscoveredOnlineSystems().GetSections()[0]->GetSignature(), SignatureOf(adapterB));
    Rebuild();
    ASSERT_NE(FindCard(0, "Show"), nullptr);
    EXPECT_TRUE(FindCard(0, "Show")->IsCurrent());
}

TEST_F(PGO2_CardTest, HostileAnnouncedNamesOpenOnlyFilesInsideTheLibrary)
{
    // The names cover steps to a parent folder, separators of both kinds, an absolute path, a
    // drive letter and an empty name.
    const char* names[] = { "../../x", "a/b", "", "..", "/etc/passwd", "C:\\x", "a\\..\\..\\b" };
    int i = 0;
    // Each device gets its own id, 1 to 7, so that the seven equally named devices stay separate
    // and each announced name yields a card.
    for (const char* name : names)
        AddDevice("D", 78, name, adapterA, (uint8_t) (++i));
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    ShowPage(MakeDocument("Show"));

    const auto library = TarvikSettings::GetLibraryFolder();
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        auto* card = FindCard(0, name);
        ASSERT_NE(card, nullptr);
        const auto posted = ClickMakeCurrent(*card);
        ASSERT_EQ(posted.size(), 1);
        // The recorded string starts with the full path, so everything before the first "|" is the
        // file that was asked for.
        const juce::File file(posted[0].upToFirstOccurrenceOf("|", false, false));
        // The parent must be the library folder itself, so a subfolder fails as well: "a/b" used
        // unchanged would have "a" as its parent.
        EXPECT_EQ(file.getParentDirectory(), library) << file.getFullPathName();
        EXPECT_TRUE(file.getFileName().endsWith(".rlns"));
    }
}

TEST_F(PGO2_CardTest, UpdateSystemShowsOnlyWhileADeviceAnnouncesAnotherConfiguration)
{
    auto document = MakeDocument("Show");
    // The hash is read from the native model on the next line, so the model has to be built first.
    document->BuildNativeDataModel(true);
    const auto hash = document->GetNativeModel().conformanceHash;
    AddDevice("A1", 78, "Show", adapterA, 1, hash);
    AddDevice("A2", 78, "Show", adapterA, 2, hash);
    Regroup();
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(SignatureOf(adapterA));
    ShowPage(document);
    // Looks the card up on every call instead of keeping a pointer, since Rebuild() may replace
    // the cards between the two checks.
    const auto updateVisible = [&] {
        auto* card = FindCard(0, "Show");
        return card != nullptr && card->GetList().m_TitleBar.m_Buttons[1]->isVisible();
    };
    EXPECT_FALSE(updateVisible());
    // A single device whose hash differs by one is enough to show the button, even though the two
    // others still match the document.
    AddDevice("A3", 78, "Show", adapterA, 3, hash + 1);
    Regroup();
    Rebuild();
    EXPECT_TRUE(updateVisible());
}

/** The current system's card and a drag description of devices. */
class PGO2_DropTest : public PGO2_CardTest
{
protected:
    juce::var Description(juce::int64 signature, std::initializer_list<NetworkModelDevice*> devices)
    {
        juce::Array<CNM::InstanceID> ids;
        // Order and duplicates are kept, which the refusal test uses to name the same device
        // twice.
        for (auto* d : devices)
            ids.add(d->GetInstanceID());
        return PGO2_DragDescription::Write(signature, ids);
    }

    // Asking is more than a query: the card stores the devices it would accept as its pending
    // drop, or prepares a warning text and image, and it may save the document on the way.
    bool Interested(PGO2_System& card, const juce::var& description)
    {
        return card.isInterestedInDragSource({ description, nullptr, { 10, 10 } });
    }
};

TEST_F(PGO2_DropTest, DevicesWithoutSettingsInTheDocumentRefuseTheWholeDrag)
{
    auto beltpack = AddDevice("BP", 78, "Other", adapterA, 1);
    auto desk = AddDevice("Desk", 80, "Other", adapterA, 2);
    auto station = AddDevice("KN", 77, "Other", adapterA, 3);
    auto foreign = AddDevice("Far", 78, "Other", adapterB, 4);
    Regroup();
    const auto a = SignatureOf(adapterA);
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(a);
    ShowPage(MakeDocument("Show"));
    auto* card = FindCard(0, "Show");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->IsCurrent());
    auto& list = m_Page->GetDiscoveredOnlineSystems();
    // Ending a drag clears what the card remembered about it. Each check below ends its drag this
    // way so that the next one starts without an old warning or pending drop.
    const juce::DragAndDropTarget::SourceDetails ended { {}, nullptr, {} };

    EXPECT_TRUE(Interested(*card, Description(a, { beltpack.get() })));
    EXPECT_EQ(card->GetPendingDrop().size(), 1);
    EXPECT_FALSE(card->GetWarningImage().isValid());
    list.dragOperationEnded(ended);

    // The beltpack was accepted alone a moment ago, but one device without settings is enough to
    // refuse them all, so the pending drop must be empty rather than reduced to the beltpack.
    EXPECT_FALSE(Interested(*card, Description(a, { beltpack.get(), desk.get(), station.get(), desk.get() })));
    EXPECT_TRUE(card->GetPendingDrop().isEmpty());
    // The text names models, not devices, in the order of the drag. The desk is in the drag twice
    // but its model appears once.
    EXPECT_EQ(card->GetWarningText(), "THE CURRENT SYSTEM DOES NOT CONTAIN SETTINGS FOR KT6,KN5");
    EXPECT_TRUE(card->GetWarningImage().isValid());
    list.dragOperationEnded(ended);

    // From another network, malformed, or naming no online device: refused without a message.
    for (const auto& description :
         { Description(SignatureOf(adapterB), { foreign.get() }), Description(a + 1, { beltpack.get() }),
           juce::var("REMOTEAPP#PNWS#" + juce::String(a) + "#IDS#" + juce::String("0").paddedLeft('0', 32)),
           juce::var("garbage") })
    {
        EXPECT_FALSE(Interested(*card, description)) << description.toString();
        EXPECT_TRUE(card->GetWarningText().isEmpty());
        list.dragOperationEnded(ended);
    }

    // A card that is not current takes nothing.
    AddDevice("BP2", 78, "Tour", adapterA, 5);
    Regroup();
    Rebuild();
    auto* tour = FindCard(0, "Tour");
    ASSERT_NE(tour, nullptr);
    // The same description was accepted by the "Show" card, so the refusal can only come from the
    // card not being the current one.
    EXPECT_FALSE(Interested(*tour, Description(a, { beltpack.get() })));

    // Two model numbers may share one text, as 79 and 84 do, and a number that is not known, such
    // as 3, gives "Unknown" instead of an empty text.
    EXPECT_EQ(PGO2_System::GetModelText(79), "KN5PW");
    EXPECT_EQ(PGO2_System::GetModelText(84), "KN5PW");
    EXPECT_EQ(PGO2_System::GetModelText(255), "KWLAN");
    EXPECT_EQ(PGO2_System::GetModelText(78), "KL4");
    EXPECT_EQ(PGO2_System::GetModelText(3), "Unknown");
}

TEST_F(PGO2_DropTest, AFailingSaveIsTriedOncePerDragNotAtEveryMouseMove)
{
    auto beltpack = AddDevice("BP", 78, "Other", adapterA, 1);
    auto second = AddDevice("BP 2", 78, "Other", adapterA, 2);
    Regroup();
    const auto a = SignatureOf(adapterA);
    m_Model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(a);
    auto document = MakeDocument("Show");
    // Saves once while the disk still cooperates, so that the document has its file in the library
    // before the failure is set up.
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    ShowPage(document);
    auto* card = FindCard(0, "Show");
    ASSERT_NE(card, nullptr);

    // The disk refuses the save: the backup's place is taken by a folder (root ignores file modes).
    const auto backup = Library().getChildFile("Show.bak");
    backup.deleteFile();
    // Creating the entry also creates the folder around it. The folder must not be empty, because
    // a plain delete could remove an empty one and the save would then succeed.
    ASSERT_TRUE(backup.getChildFile("keep").create().wasOk());
    // Starts from an unmodified document, so the modified flag found after a refused drag was set
    // by the drag itself.
    document->SetModifiedFlag(false);

    // Every attempt writes a temporary copy of the document beside its file: count their creations.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch starts after the files above were made, so those are not counted. IN_CREATE
    // reports new names directly in the library folder, not writes to existing files.
    ASSERT_GE(inotify_add_watch(watch, Library().getFullPathName().toRawUTF8(), IN_CREATE), 0);
    // Each call empties the event queue, so it returns the attempts since the previous call. That
    // is why both drags expect 1 rather than 1 and then 2.
    const auto attempts = [&] {
        int count = 0;
        // The buffer is read through inotify_event pointers below and therefore needs that type's
        // alignment.
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const auto n = read(watch, buffer, sizeof(buffer));
            if (n <= 0)
                return count;
            for (char* p = buffer; p < buffer + n;)
            {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->len > 0 && juce::String(event->name).endsWith(".rlns"))
                    ++count;
                // Events vary in size: len is the length of the name after the header, including
                // its padding, and it is 0 when there is no name.
                p += sizeof(inotify_event) + event->len;
            }
        }
    };

    auto& list = m_Page->GetDiscoveredOnlineSystems();
    const auto description = Description(a, { beltpack.get(), second.get() });
    for (int drag = 1; drag <= 2; ++drag)
    {
        SCOPED_TRACE(drag);
        // 25 moves, then leaving the card and coming back, make 26 questions in one drag, yet only
        // one save may be tried. The card has to remember the failure until the drag ends, not
        // just until the pointer leaves it.
        for (int move = 0; move < 25; ++move)
            EXPECT_FALSE(Interested(*card, description));
        EXPECT_EQ(card->GetWarningText(), "THE CURRENT SYSTEM DOES NOT CONTAIN SETTINGS FOR KL4");
        card->itemDragExit({ description, nullptr, {} });
        EXPECT_FALSE(Interested(*card, description));
        EXPECT_EQ(attempts(), 1);
        // The failed save must leave the document marked as modified, otherwise the change would
        // look stored although it is not on disk.
        EXPECT_TRUE(document->IsModified());
        // Only this clears the remembered failure, so the second drag tries once more.
        list.dragOperationEnded({ description, nullptr, {} });
    }

    // Once the disk takes it again, the next drag saves and is accepted.
    backup.deleteRecursively();
    // The description is the same one that was refused twice, so acceptance here depends on the
    // save alone.
    EXPECT_TRUE(Interested(*card, description));
    EXPECT_FALSE(document->IsModified());
    close(watch);
}
} // namespace
