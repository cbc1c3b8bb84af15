// The support form's geographic data: the build-time generator on small inputs read back by GeoDataSet, the
// built-in block, and damaged blocks that must read safely.
#include "hub/support/GeoDataSet.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace
{
/** Writes a block as the generator does; each test damages it as it needs. */
struct BlockWriter
{
    // One country of the block. The order of the records matters: the reader's ids count them from
    // 1, and the first record's offset field always begins at byte 4, right behind the four-byte
    // count.
    struct Record
    {
        juce::String name;
        juce::String region;
        juce::StringArray cities; // empty: offset 0
    };

    // An offset points forward to a list whose position is unknown while the records are written,
    // so each record first gets a zero that is patched at the end. For the records of
    // DamagedBlocksReadSafely, which take 23, 23 and 22 bytes, the first list starts at 4 + 68 =
    // 72. Without end markers one list runs straight into the next.
    static juce::MemoryBlock Write(const std::vector<Record>& records, bool withEndMarkers = true)
    {
        juce::MemoryOutputStream out;
        out.writeInt((int) records.size());
        juce::Array<juce::int64> offsetAt;
        for (const auto& record : records)
        {
            // Taken before the eight-byte zero moves the stream on, because PatchOffset needs the
            // start of the field.
            offsetAt.add(out.getPosition());
            out.writeInt64(0);
            out.writeString(record.name);
            out.writeString(record.region);
        }
        juce::MemoryBlock block;
        juce::Array<juce::int64> offsets;
        for (const auto& record : records)
        {
            // Zero can stand for "no cities" because byte 0 belongs to the count, so no list can
            // start there.
            offsets.add(record.cities.isEmpty() ? 0 : out.getPosition());
            for (const auto& city : record.cities)
                out.writeString(city);
            if (! record.cities.isEmpty() && withEndMarkers)
                out.writeString(GeoDataSet::EndOfList);
        }
        block = out.getMemoryBlock();
        // Both arrays got one entry per record in the same order, so index i means the same
        // country in each.
        for (int i = 0; i < (int) records.size(); ++i)
            PatchOffset(block, (size_t) offsetAt[i], offsets[i]);
        return block;
    }

    // Lowest byte first, as writeInt64 stores it: 72 becomes the byte 72 and seven zeros, -8
    // becomes 0xf8 and seven times 0xff. The eight bytes from "at" must lie inside the block.
    static void PatchOffset(juce::MemoryBlock& block, size_t at, juce::int64 value)
    {
        for (size_t i = 0; i < 8; ++i)
            block[at + i] = (char) ((juce::uint64) value >> (8 * i) & 0xff);
    }
};

// Takes one level only, in list order: regions or letters from the list itself, countries or
// cities from a header's children.
juce::StringArray Texts(const juce::ReferenceCountedArray<KDropdownListItem>& items)
{
    juce::StringArray texts;
    for (auto* item : items)
        texts.add(item->displayText);
    return texts;
}

// The match is exact, case included, and looks at this level only. The pointer is borrowed, so the
// list has to outlive it.
KDropdownListItem* Find(const juce::ReferenceCountedArray<KDropdownListItem>& items, const juce::String& text)
{
    for (auto* item : items)
        if (item->displayText == text)
            return item;
    return nullptr;
}
} // namespace

TEST(GeoDataSetTest, GeneratorOutputReadsBackGroupedAndSorted)
{
    testsupport::TempFolder folder("hub-geo");
    // The position in this array gives the id: Delta 1, Alpha 2, Isle 5. Alpha's common name must
    // win over its formal one, and No Zone Land has no line in the zone table, hence neither
    // region nor cities.
    const auto countries = folder.WriteFile("iso.json", R"({"3166-1": [
        {"alpha_2": "DE", "name": "Delta"},
        {"alpha_2": "AL", "name": "Alpha, Republic of", "common_name": "Alpha"},
        {"alpha_2": "NZ", "name": "No Zone Land"},
        {"alpha_2": "OC", "name": "Ocean Rock"},
        {"alpha_2": "IS", "name": "Isle"},
        {"alpha_2": "AQ", "name": "Antarctica"}]})");
    // The last part of a zone becomes the city, so the three-part Buenos_Aires zone checks that
    // the middle part is dropped. "Atlantic" does not settle a region: Reykjavik is expected in
    // Europe, Nowhere in none. Alpha's cities stand in reverse order to tell file order from
    // sorted order.
    const auto zones = folder.WriteFile("zone.tab", "# comment line\n"
                                                    "DE\t+0000\tAmerica/Springfield\n"
                                                    "AL\t+0000\tEurope/Zebra_Town\tmain\n"
                                                    "DE\t+0000\tAmerica/Argentina/Buenos_Aires\n"
                                                    "DE\t+0000\tAmerica/Other/Springfield\n"
                                                    "AL\t+0000\tEurope/apple\n"
                                                    "OC\t+0000\tAtlantic/Nowhere\n"
                                                    "IS\t+0000\tAtlantic/Reykjavik\n"
                                                    "AQ\t+0000\tAntarctica/Casey\n");
    const auto bin = folder / "geo.bin";
    const auto cpp = folder / "geo.cpp";
    juce::ChildProcess generator;
    ASSERT_TRUE(generator.start(
        juce::StringArray { HUB_MAKE_GEO_DATA, countries.string(), zones.string(), bin.string(), cpp.string() }));
    // The exit code and the two output files mean something only once the process has ended. After
    // 30 seconds the wait gives up and the test stops here.
    ASSERT_TRUE(generator.waitForProcessToFinish(30000));
    ASSERT_EQ(generator.getExitCode(), 0u);
    EXPECT_TRUE(juce::File(cpp.string()).loadFileAsString().contains("BuiltInGeoData"));

    juce::MemoryBlock block;
    ASSERT_TRUE(juce::File(bin.string()).loadFileAsData(block));
    GeoDataSet geo(block.getData(), block.getSize());

    const auto records = geo.ReadCountries();
    ASSERT_EQ(records.size(), 6);
    // Ocean Rock has cities but no region, so the two are checked independently of each other.
    const struct
    {
        const char* name;
        const char* region;
        bool hasCities;
    } expected[] = { { "Delta", "Americas", true }, { "Alpha", "Europe", true }, { "No Zone Land", "", false },
                     { "Ocean Rock", "", true },    { "Isle", "Europe", true },  { "Antarctica", "Polar", true } };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(records[i].name, expected[i].name);
        EXPECT_EQ(records[i].region, expected[i].region);
        EXPECT_EQ(records[i].cityListOffset != 0, expected[i].hasCities);
    }
    // Cities in file order, repeats kept, underscores as spaces.
    EXPECT_EQ(geo.ReadCities("Delta"), juce::StringArray({ "Springfield", "Buenos Aires", "Springfield" }));
    EXPECT_EQ(geo.ReadCities("Alpha"), juce::StringArray({ "Zebra Town", "apple" }));

    // Countries without a region are absent; regions and countries in natural order; ids by record.
    auto list = geo.BuildCountryList();
    EXPECT_EQ(Texts(*list), juce::StringArray({ "Americas", "Europe", "Polar" }));
    auto* europe = Find(*list, "Europe");
    ASSERT_NE(europe, nullptr);
    EXPECT_EQ(europe->id, -1);
    EXPECT_TRUE(europe->isHeader);
    EXPECT_EQ(Texts(europe->children), juce::StringArray({ "Alpha", "Isle" }));
    EXPECT_EQ(europe->children[0]->id, 2);
    // Isle is second within Europe but the fifth record, and the id follows the record.
    EXPECT_EQ(europe->children[1]->id, 5);

    // Cities under their initial letter, the repeated name twice with its own running id.
    auto cities = geo.BuildCityList("Delta");
    EXPECT_EQ(Texts(*cities), juce::StringArray({ "B", "S" }));
    auto* s = Find(*cities, "S");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->children.size(), 2);
    EXPECT_EQ(s->children[0]->id, 1);
    // Ids are given in file order before the sorting: Springfield 1, Buenos Aires 2, Springfield
    // 3. Both entries under "S" therefore keep distinct ids.
    EXPECT_EQ(s->children[1]->id, 3);
    // By character code "Z" (90) would come before "a" (97), so this order shows that case is
    // ignored in sorting while the header keeps the city's own letter.
    EXPECT_EQ(Texts(*geo.BuildCityList("Alpha")), juce::StringArray({ "a", "Z" }));
}

TEST(GeoDataSetTest, BuiltInBlockHoldsTheWorld)
{
    GeoDataSet geo;
    const auto records = geo.ReadCountries();
    // A lower bound, so the built-in data may gain a country without breaking the test.
    EXPECT_GE(records.size(), 240);

    auto list = geo.BuildCountryList();
    EXPECT_EQ(Texts(*list), juce::StringArray({ "Africa", "Americas", "Asia", "Europe", "Oceania", "Polar" }));
    int listed = 0;
    for (auto* region : *list)
        listed += region->children.size();
    int withRegion = 0;
    for (const auto& record : records)
        withRegion += record.region.isNotEmpty() ? 1 : 0;
    // A country with a region that is lost or listed twice would make the two sums differ.
    EXPECT_EQ(listed, withRegion);
    EXPECT_EQ(records.size() - withRegion, 2); // two uninhabited territories without a time zone

    ASSERT_NE(Find(*list, "Polar"), nullptr);
    EXPECT_NE(Find(Find(*list, "Polar")->children, "Antarctica"), nullptr);
    ASSERT_NE(Find(*list, "Europe"), nullptr);
    EXPECT_NE(Find(Find(*list, "Europe")->children, "France"), nullptr);
    EXPECT_TRUE(geo.ReadCities("France").contains("Paris"));
    EXPECT_TRUE(geo.ReadCities("Japan").contains("Tokyo"));
    EXPECT_TRUE(geo.ReadCities("Atlantis").isEmpty());
}

// Each case builds its own block, reads the countries and the cities of "Item 10", the first
// record, and then builds both lists from the same bytes.
TEST(GeoDataSetTest, DamagedBlocksReadSafely)
{
    using Record = BlockWriter::Record;
    const std::vector<Record> records = { { "Item 10", "Europe", { "Zed", "alpha" } },
                                          { "No List", "Europe", {} },
                                          { "Item 9", "Europe", { "Solo" } } };
    const auto good = BlockWriter::Write(records);

    struct Case
    {
        const char* name;
        // Called when its case runs. The functions that damage "good" work on a copy, so no damage
        // reaches the next case.
        std::function<juce::MemoryBlock()> block;
        int countries; // -1: at least the three records, whatever the city lists read as
        juce::StringArray citiesOfItem10;
    };
    const Case cases[] = {
        { "intact", [&] { return good; }, 3, { "Zed", "alpha" } },
        { "no end markers", [&] { return BlockWriter::Write(records, false); }, 3, { "Zed", "alpha", "Solo" } },
        { "offset past the end",
          [&] {
              auto block = good;
              // Byte 4 is the offset field of "Item 10". Its record still reads, so three
              // countries remain and only its cities are gone.
              BlockWriter::PatchOffset(block, 4, (juce::int64) block.getSize() + 100);
              return block;
          },
          3,
          {} },
        { "negative offset",
          [&] {
              auto block = good;
              BlockWriter::PatchOffset(block, 4, -8);
              return block;
          },
          3,
          {} },
        { "cut inside the last city",
          [&] {
              auto block = BlockWriter::Write({ { "Item 10", "Europe", { "Zed", "alpha" } } }, false);
              // The block has 37 bytes: 27 for count and record, 4 for "Zed", 6 for "alpha", each
              // with its closing zero. Cut to 35, it ends in "alph", and such an unended text must
              // be dropped, not returned in part.
              block.setSize(block.getSize() - 2);
              return block;
          },
          1,
          { "Zed" } },
        { "count beyond the records",
          [&] {
              auto block = good;
              // The lowest byte of the count turns 3 into 100. The reader then goes on past the
              // real records into the city lists, so only a minimum can be expected.
              block[0] = 100;
              return block;
          },
          -1,
          {} },
        { "negative count",
          [&] {
              auto block = good;
              // The highest byte of the count: 3 becomes 0x80000003, which is negative as an int.
              block[3] = (char) 0x80;
              return block;
          },
          0,
          {} },
        { "shorter than a count", [] { return juce::MemoryBlock(2); }, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto block = c.block();
        GeoDataSet geo(block.getData(), block.getSize());
        const auto countries = geo.ReadCountries();
        if (c.countries < 0)
        {
            EXPECT_GE(countries.size(), 3);
        }
        else
        {
            EXPECT_EQ(countries.size(), c.countries);
            EXPECT_EQ(geo.ReadCities("Item 10"), c.citiesOfItem10);
        }
        // The results are dropped on purpose: on a damaged block these calls only have to come
        // back without a crash.
        geo.BuildCountryList();
        geo.BuildCityList("Item 10");
    }

    // A country without a city list has an empty one; natural order puts "Item 9" before "Item 10".
    GeoDataSet geo(good.getData(), good.getSize());
    EXPECT_TRUE(geo.ReadCities("No List").isEmpty());
    EXPECT_TRUE(geo.BuildCityList("No List")->isEmpty());
    auto list = geo.BuildCountryList();
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(Texts((*list)[0]->children), juce::StringArray({ "Item 9", "Item 10", "No List" }));
}

// Traced by id: "b" gives 1, "a" goes in front for 2 1, the second "b" lands behind the first for
// 2 1 3, and "B" counts as equal to "b" and goes last.
TEST(GeoDataSetTest, EqualTextsGoAfterTheirEquals)
{
    juce::ReferenceCountedArray<KDropdownListItem> list;
    // Only the first entry names std::pair; the list takes its element type from it.
    for (auto [id, text] : { std::pair { 1, "b" }, { 2, "a" }, { 3, "b" }, { 4, "B" } })
    {
        auto* item = new KDropdownListItem(id, nullptr);
        item->displayText = text;
        // The array holds a reference to what is inserted, so the bare new needs no matching
        // delete.
        GeoDataSet::InsertSorted(list, item);
    }
    juce::Array<int> ids;
    for (auto* item : list)
        ids.add(item->id);
    EXPECT_EQ(ids, juce::Array<int>({ 2, 1, 3, 4 }));
}
