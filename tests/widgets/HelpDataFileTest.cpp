/*
 * Builds help files byte by byte, loads them and compares what the loader kept. Load wraps a blob
 * in an archive under a new name and passes it to LoadFile, which returns the number of alert
 * windows the load raised; that number is how the tests see success or failure. One HelpDataFile
 * serves a whole test, so each further load also shows that earlier contents are gone. The blob is
 * a magic word followed by chunks, and the list chunks hold typed records with their own lengths,
 * so damage can be planted at either level.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/widgets/HelpTestSupport.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/help/BuiltInHelpFile.h"

using namespace helptest;

namespace
{
// The failure report is an alert window: the atoms it needs exist before the first opens.
const auto* const s_Display = testsupport::X11TestDisplay();

class HelpDataFileTest : public widgetstest::ToolkitTest
{
protected:
    // Open alerts are closed and their messages delivered while the help file and the folder still
    // exist, so nothing is left over for the next test.
    ~HelpDataFileTest() override
    {
        DismissAlerts();
        m_Loop.RunFor(20);
    }

    /** Loads the blob from a fresh file; the number of failure alerts it raised. */
    int Load(const Bytes& blob, bool deflate = true, int entries = 1)
    {
        // The counter gives help1.khlp, help2.khlp and so on, so no load can see the file of an
        // earlier one.
        const auto file = juce::File(m_Folder.Path().string()).getChildFile("help" + juce::String(++m_Files) + ".khlp");
        WriteKhlp(file, blob, deflate, entries);
        return LoadFile(file);
    }

    int LoadFile(const juce::File& file)
    {
        // Alerts of the previous load are closed first, so the number returned belongs to this
        // load alone.
        DismissAlerts();
        m_Loop.RunFor(10);
        m_Help.load(file);
        // The alert opens through the message loop; counting without this run could miss it.
        m_Loop.RunFor(10);
        return AlertWindows().size();
    }

    // One string per item in the file's own order, such as "1000:HID_A", so a single comparison
    // covers ids, names, order and number.
    juce::StringArray ItemNames() const
    {
        juce::StringArray names;
        for (auto* item : m_Help.GetHelpItems())
            names.add(juce::String(item->id) + ":" + item->name);
        return names;
    }

    testsupport::TempFolder m_Folder { "help-file" };
    int m_Files = 0;
    // Kept across the loads of a test on purpose: contents that survive a reload show up as extra
    // entries.
    HelpDataFile m_Help;
};

// The chunks of a valid file without the magic word, which the callers put in front. The items are
// deliberately out of id order, with a record of a foreign type between them.
Bytes ValidBody()
{
    Bytes b;
    b.Raw(FileInfo("HelpIDs", "HelpOverlayIDs"));
    b.Raw(RecordChunk(HelpDataFile::Chunk_HelpItems, { { 3, HelpItem(2000, "HID_B", "bubble B", "overlay B") },
                                                       { 9, Bytes().Int(77) }, // another record type: skipped
                                                       { 3, HelpItem(1000, "HID_A", "bubble A", "overlay A") },
                                                       { 3, HelpItem(1500, "HID_M", "", "overlay M") } }));
    // The 0 among the ids is data to be kept, and the second overlay is deliberately empty.
    b.Raw(RecordChunk(HelpDataFile::Chunk_OverlayDescriptions,
                      { { 5, Overlay(0, "HOID_First", { 1000, 0, 2000 }) }, { 5, Overlay(9, "HOID_Empty", {}) } }));
    // Record type 7 carries a raster image with its byte count, type 8 an SVG as a string. The
    // image ids 1 and 2 are separate from the help ids.
    b.Raw(RecordChunk(
        HelpDataFile::Chunk_Images,
        { { 7, RasterImage(1, Png(8, 6, juce::Colours::red)) },
          { 8,
            Bytes().Int(2).Str(
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#00ff00"/></svg>)") } }));
    return b;
}
} // namespace

TEST_F(HelpDataFileTest, LoadsItemsOverlaysAndImagesFromStoredAndDeflatedArchives)
{
    for (bool deflate : { true, false })
    {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        // The foreign record in the body raises no alert: a record type the loader does not know
        // is skipped silently.
        EXPECT_EQ(Load(Magic().Raw(ValidBody()), deflate), 0);

        // Written as 2000, 1000, 1500 and expected in ascending order. On the second pass three
        // entries, not six, show that the reload replaced the first.
        EXPECT_EQ(ItemNames(), juce::StringArray({ "1000:HID_A", "1500:HID_M", "2000:HID_B" }));
        auto item = m_Help.FindHelpItem(2000);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->bubbleText, "bubble B");
        EXPECT_EQ(item->overlayText, "overlay B");
        EXPECT_EQ(m_Help.FindHelpItem(1234), nullptr);
        EXPECT_EQ(m_Help.GetHelpIdSetName(), "HelpIDs");
        EXPECT_EQ(m_Help.GetOverlayIdSetName(), "HelpOverlayIDs");

        auto overlay = m_Help.FindOverlayDescription(0);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->name, "HOID_First");
        EXPECT_EQ(overlay->helpIds, juce::Array<int>({ 1000, 0, 2000 }));
        ASSERT_NE(m_Help.FindOverlayDescription(9), nullptr);
        // An overlay without ids is still found, which sets it apart from an unknown one, for
        // which the look-up gives null.
        EXPECT_TRUE(m_Help.FindOverlayDescription(9)->helpIds.isEmpty());

        // Kind 0 is a raster image, kind 1 an SVG.
        EXPECT_EQ(m_Help.GetImageInfo(1).kind, 0);
        EXPECT_EQ(m_Help.GetImageInfo(2).kind, 1);
        EXPECT_EQ(m_Help.GetImages().GetPng(1).getWidth(), 8);
        auto picture = m_Help.Get("hres://2");
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->GetDrawable(), nullptr);
    }
}

TEST_F(HelpDataFileTest, AHelpFileHoldsNoneOfTheToolkitsPictures)
{
    // Its store starts empty rather than parsing the toolkit's pictures for every file and dropping them.
    HelpDataFile fresh;
    for (int id : { 2, 3, 8, 15, 16, 2049, 8193 })
    {
        SCOPED_TRACE(id);
        // A well-formed address gives a picture object even when the id is unknown; only the
        // missing drawable shows that there is nothing behind it.
        auto picture = fresh.Get("hres://" + juce::String(id));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetDrawable(), nullptr);
        EXPECT_FALSE(fresh.HasImageInfo(id));
    }
    EXPECT_FALSE(fresh.GetImages().GetPng(ImageResources::IMG_MouseCursor).isValid());
}

TEST_F(HelpDataFileTest, ImageSourcesAreLookedUpByTheirId)
{
    Bytes images;
    // The two widths, 4 for id 5 and 3 for id 12, tell the cases below which image was found.
    ASSERT_EQ(Load(Magic().Raw(RecordChunk(HelpDataFile::Chunk_Images,
                                           { { 7, RasterImage(5, Png(4, 4, juce::Colours::blue)) },
                                             { 7, RasterImage(12, Png(3, 3, juce::Colours::green)) } }))),
              0);
    struct Case
    {
        const char* source;
        int expectedWidth; // -1: no picture
    };
    // The scheme is matched in any case but must stand at the very start. The number may follow a
    // blank or a plus sign and ends at the first other character, so "12abc" finds image 12.
    // Without a number above zero the result is null.
    const Case cases[] = {
        { "hres://5", 4 },          { "HRES://5", 4 },   { "HrEs://12abc", 3 }, { "hres:// 12", 3 },
        { "hres://+5", 4 },         { "hres://", -1 },   { "hres://-5", -1 },   { "hres://0", -1 },
        { "/tmp/picture.png", -1 }, { "xhres://5", -1 }, { "hres:/5", -1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        auto picture = m_Help.Get(c.source);
        if (c.expectedWidth < 0)
        {
            EXPECT_EQ(picture, nullptr);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getWidth(), c.expectedWidth);
    }
    // An id without an image gives an empty picture; every look-up a new one.
    auto unknown = m_Help.Get("hres://99");
    ASSERT_NE(unknown, nullptr);
    // Both pictures live until the end of the statement, so the second cannot reuse the address of
    // the first.
    EXPECT_NE(m_Help.Get("hres://5").get(), m_Help.Get("hres://5").get());
}

TEST_F(HelpDataFileTest, LaterItemOfAnIdIsFoundAndTheFirstImageOfAnIdWins)
{
    ASSERT_EQ(
        Load(Magic()
                 .Raw(RecordChunk(HelpDataFile::Chunk_HelpItems, { { 3, HelpItem(7, "first", "one", "") },
                                                                   { 3, HelpItem(3, "low", "", "") },
                                                                   { 3, HelpItem(7, "second", "two", "") } }))
                 .Raw(RecordChunk(HelpDataFile::Chunk_Images, { { 7, RasterImage(4, Png(2, 2, juce::Colours::red)) },
                                                                { 8, Bytes().Int(4).Str("<svg/>") },
                                                                { 7, Bytes().Int(6).Int(3).Raw({ 1, 2, 3 }) } }))),
        0);
    // Items with the same id are both kept, in the order of the file.
    EXPECT_EQ(ItemNames(), juce::StringArray({ "3:low", "7:first", "7:second" }));
    // Of the two items with id 7, the look-up returns the one that came last.
    EXPECT_EQ(m_Help.FindHelpItem(7)->name, "second");
    // For images it is the other way round: the SVG that follows under id 4 does not replace the
    // PNG.
    EXPECT_EQ(m_Help.GetImageInfo(4).kind, 0);
    EXPECT_EQ(m_Help.GetImages().GetPng(4).getWidth(), 2);
    // A byte count of 1 to 4 stores an empty image under the id.
    EXPECT_TRUE(m_Help.HasImageInfo(6));
    EXPECT_FALSE(m_Help.GetImages().GetPng(6).isValid());
    // The empty image counts as present, yet it behaves like an unknown id: a picture object comes
    // back.
    EXPECT_NE(m_Help.Get("hres://6"), nullptr);
}

TEST_F(HelpDataFileTest, ShortFieldsAndShortStringsReadAsEmpty)
{
    // A first record shorter than it says (padding follows its fields), then a normal one.
    Bytes padded = Bytes().Int(1).Str("short");
    // The zeros read as empty strings for the missing fields. The next record must be found by the
    // stated length, not by where the fields ended.
    padded.data.resize(50, 0);
    // The last record's name claims 200 bytes, but the blob ends 4 bytes later.
    Bytes cutString = Bytes().Int(3).U16(200).Raw({ 'a', 'b', 'c', 'd' });
    Bytes blob = Magic().Raw(RecordChunk(HelpDataFile::Chunk_HelpItems,
                                         { { 3, padded }, { 3, HelpItem(2, "two", "b", "o") }, { 3, cutString } }));
    // Strings that are cut short are tolerated without a report; the last name comes out empty
    // rather than as "abcd".
    EXPECT_EQ(Load(blob), 0);
    EXPECT_EQ(ItemNames(), juce::StringArray({ "1:short", "2:two", "3:" }));
    EXPECT_EQ(m_Help.FindHelpItem(2)->bubbleText, "b");

    // Only the magic word: a valid, empty help file.
    EXPECT_EQ(Load(Magic()), 0);
    EXPECT_TRUE(m_Help.GetHelpItems().isEmpty());
}

TEST_F(HelpDataFileTest, DamagedFilesAreReportedAndKeepWhatWasReadBeforeTheDamage)
{
    const Bytes items = RecordChunk(HelpDataFile::Chunk_HelpItems, { { 3, HelpItem(1000, "A", "a", "a") } });
    const Bytes overlays = RecordChunk(HelpDataFile::Chunk_OverlayDescriptions, { { 5, Overlay(1, "O", { 1000 }) } });
    // Builds a chunk with two records, one good and one whose stated length is wrong. The chunk's
    // own length is right, so the loader can still find what follows it.
    auto listWith = [](int chunk, int type, std::int32_t length, const Bytes& content) {
        Bytes list;
        list.U16(2).Block(type, chunk == HelpDataFile::Chunk_HelpItems ? HelpItem(1, "kept", "", "") : Bytes().Int(1));
        list.BlockWithLength(type, length, content);
        return Bytes().Block(chunk, list);
    };
    const auto png = Png(2, 2, juce::Colours::red);

    // The items and the overlay flag state what must survive. The overlay chunk stands behind the
    // damage where a row has one, so the flag tells whether reading went on.
    struct Case
    {
        const char* what;
        Bytes blob;
        int entries;
        juce::StringArray items;
        bool overlay;
    };
    // A wrong chunk length ends the reading, as the start of the next chunk is then unknown. A
    // wrong record length costs that record, but later chunks are still read. An unknown chunk is
    // stepped over by its length and, unlike an unknown record, reported.
    const Case cases[] = {
        { "two entries", Magic().Raw(items), 2, {}, false },
        { "bad magic", Bytes().Int(0x4E78003C).Raw(items), 1, {}, false },
        { "empty blob", Bytes(), 1, {}, false },
        { "unknown chunk between good ones",
          Magic().Raw(items).Block(3, Bytes().Int(1).Int(2)).Raw(overlays),
          1,
          { "1000:A" },
          true },
        { "chunk with a negative length",
          Magic().Raw(items).BlockWithLength(4, -16, Bytes().Int(0)).Raw(overlays),
          1,
          { "1000:A" },
          false },
        { "chunk longer than the blob",
          Magic().Raw(items).BlockWithLength(4, 1000000, Bytes().Int(0)),
          1,
          { "1000:A" },
          false },
        { "chunk header cut short", Magic().Raw(items).Raw({ 4, 0 }), 1, { "1000:A" }, false },
        { "record with a negative length",
          Magic().Raw(listWith(HelpDataFile::Chunk_HelpItems, 3, -20, HelpItem(2, "lost", "", ""))).Raw(overlays),
          1,
          { "1:kept" },
          true },
        { "record longer than its chunk",
          Magic().Raw(listWith(HelpDataFile::Chunk_HelpItems, 3, 5000, HelpItem(2, "lost", "", ""))).Raw(overlays),
          1,
          { "1:kept" },
          true },
        { "image byte count beyond the record",
          Magic()
              .Raw(RecordChunk(HelpDataFile::Chunk_Images, { { 7, Bytes().Int(8).Int(2000000000).Raw(png) } }))
              .Raw(items),
          1,
          { "1000:A" },
          false },
        { "negative image byte count",
          Magic().Raw(RecordChunk(HelpDataFile::Chunk_Images, { { 7, Bytes().Int(8).Int(-5).Raw(png) } })).Raw(items),
          1,
          { "1000:A" },
          false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Exactly one alert per damaged file, also where reading continued after the damage.
        EXPECT_EQ(Load(c.blob, true, c.entries), 1);
        EXPECT_EQ(ItemNames(), c.items);
        EXPECT_EQ(m_Help.FindOverlayDescription(1) != nullptr, c.overlay);
        // Id 8 occurs only in the two rows with a wrong image byte count; there the image must not
        // be stored at all.
        EXPECT_FALSE(m_Help.HasImageInfo(8));
    }

    // Not a zip archive at all, or no file: reported, empty, and the file is still remembered.
    const auto notZip = juce::File(m_Folder.Path().string()).getChildFile("plain.khlp");
    notZip.replaceWithText("not a zip archive");
    EXPECT_EQ(LoadFile(notZip), 1);
    // The path is remembered even though the load failed.
    EXPECT_EQ(m_Help.GetSourceFile(), notZip);
    const auto missing = juce::File(m_Folder.Path().string()).getChildFile("missing.khlp");
    EXPECT_EQ(LoadFile(missing), 1);
    EXPECT_EQ(m_Help.GetSourceFile(), missing);
    // The last row of the table left an item in m_Help, so the empty list shows that a failed load
    // clears the old contents too.
    EXPECT_TRUE(m_Help.GetHelpItems().isEmpty());
}

TEST_F(HelpDataFileTest, AReloadReplacesEverythingAndIsAnnounced)
{
    // Counts notifications. The test asks only for more than none, so the loader is free to send
    // several for one load.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    m_Help.addChangeListener(&counter);

    ASSERT_EQ(Load(Magic().Raw(ValidBody())), 0);
    // Change messages normally arrive through the message loop, which LoadFile runs after loading.
    EXPECT_GT(counter.changes, 0);
    // This file has an items chunk and nothing else, so overlays, images and set names must vanish
    // although nothing replaces them.
    ASSERT_EQ(Load(Magic().Raw(RecordChunk(HelpDataFile::Chunk_HelpItems, { { 3, HelpItem(5, "only", "", "") } }))), 0);
    EXPECT_EQ(ItemNames(), juce::StringArray({ "5:only" }));
    EXPECT_EQ(m_Help.FindOverlayDescription(0), nullptr);
    EXPECT_FALSE(m_Help.HasImageInfo(1));
    EXPECT_EQ(m_Help.GetHelpIdSetName(), juce::String());
    // The toolkit's own pictures are not the help file's.
    EXPECT_EQ(m_Help.Get("hres://2")->GetDrawable(), nullptr);
    // The counter is a local and m_Help belongs to the fixture, so it has to be taken off the list
    // before it goes out of scope.
    m_Help.removeChangeListener(&counter);
}

TEST_F(HelpDataFileTest, BuiltInHelpFileLoadsWholeWithItsOverlayTable)
{
    const auto file = juce::File(m_Folder.Path().string()).getChildFile("Help.khlp");
    ASSERT_TRUE(file.replaceWithData(BuiltInHelpFile::data, BuiltInHelpFile::size));
    // No alert means that not a single chunk or record of the shipped file was found damaged or
    // unknown.
    EXPECT_EQ(LoadFile(file), 0);

    EXPECT_EQ(m_Help.GetHelpIdSetName(), "HelpIDs");
    EXPECT_GT(m_Help.GetHelpItems().size(), 50);
    for (auto* item : m_Help.GetHelpItems())
    {
        EXPECT_TRUE(item->name.startsWith("HID_")) << item->id;
        EXPECT_TRUE(item->bubbleText.isNotEmpty()) << item->id;
    }
    struct Row
    {
        int id;
        const char* name;
        juce::Array<int> ids;
    };
    // The ids are compared in order as well as by value, so reordering an overlay in the built-in
    // file fails here.
    const Row rows[] = {
        { 0, "HOID_SelectDevices", { 1000, 1004, 2000, 2003, 2010, 2020, 2040, 1002 } },
        { 1, "HOID_SystemAssets", { 1000, 1005, 3000, 3100, 1002 } },
        { 2, "HOID_SystemConfig", { 1000, 1006, 4005, 1002 } },
        { 3, "HOID_DeviceConfig", { 1000, 1007, 5000, 5100, 1002 } },
        { 4, "HOID_OnlineSystems", { 1000, 1008, 7001, 1002 } },
        { 5, "HOID_AdvancedNetworkSettings", { 8009, 8010, 8011, 8012, 8013, 1012 } },
        { 6, "HOID_Preferences", { 9001, 1012 } },
        { 7, "HOID_OpenSave", { 9901, 1012 } },
        { 8, "HOID_InitialHelp", { 1004, 1005, 1006, 1007, 1008, 1010, 1011 } },
        { 9, "HOID_SupportDialog", {} },
    };
    // An exact number: a new overlay in the built-in file needs a row here too.
    EXPECT_EQ(m_Help.GetOverlayDescriptions().size(), 10);
    for (auto& row : rows)
    {
        auto overlay = m_Help.FindOverlayDescription(row.id);
        ASSERT_NE(overlay, nullptr) << row.id;
        EXPECT_EQ(overlay->name, row.name);
        EXPECT_EQ(overlay->helpIds, row.ids);
        // Every widget an overlay annotates has an overlay text.
        for (int helpId : row.ids)
        {
            auto item = m_Help.FindHelpItem(helpId);
            // Stops at a missing item, since the next line reads through the pointer.
            ASSERT_NE(item, nullptr) << helpId;
            EXPECT_TRUE(item->overlayText.isNotEmpty()) << helpId;
        }
    }
    // The file's pictures have the ids 1 to 10, and both the recorded kind and the decoded image
    // are checked.
    for (int id = 1; id <= 10; ++id)
    {
        EXPECT_EQ(m_Help.GetImageInfo(id).kind, 0) << id;
        EXPECT_TRUE(m_Help.GetImages().GetPng(id).isValid()) << id;
    }
}
