/*
 * Exercises values held by id in a collection, their validity, comparison and hashes, and the
 * helpers that append members to a JSON document. Values are created with new and handed to the
 * collection, which deletes them and reports text changes through a virtual callback. The hash
 * tests compare with exact numbers, so a change to the mixing formula or to a kind's seed fails
 * here. The JSON tests compare the whole serialised text, which also fixes the member order.
 */
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "foundation/KJSONUtils.h"
#include "foundation/KV_Collection.h"
#include "foundation/KV_Int.h"
#include "foundation/KV_SDP.h"
#include "foundation/KV_String.h"

namespace
{

/** A collection that records what it was told, as a configuration item would. */
struct RecordingCollection : public KV_Collection
{
    // Only pointers are kept here. The values belong to the collection, so the list is useful only
    // while the collection lives.
    void OnValueCollectionModified(KV_Base* value) override { modified.push_back(value); }
    std::vector<KV_Base*> modified;
};

/** Counts its own destruction, to see the collection delete what it owns. */
struct CountedString : public KV_String
{
    CountedString(int id, std::vector<int>& log) : KV_String(id, "x"), deaths(log) {}
    // The base part is still intact while this destructor runs, so the id can still be read.
    ~CountedString() override { deaths.push_back(m_iID); }
    std::vector<int>& deaths;
};

// The plain writer adds no white space, so a document can be compared as a single string.
std::string compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

} // namespace

TEST(KVCollection, SetReportsOnlyRealTextChanges)
{
    RecordingCollection items;
    auto* name = new KV_String(1, "Alpha");
    auto* sdp = new KV_SDP(2);
    auto* gain = new KV_Int(3, 10, 0, 251);
    // Adding hands over ownership and sets the value's m_pOwner. The local pointers stay usable
    // until the collection goes.
    items.AddValue(name);
    items.AddValue(sdp);
    items.AddValue(gain);

    EXPECT_EQ(name->m_pOwner, &items);

    items.Set(1, "Alpha");   // same text: silent
    items.Set(3, "42");      // integer value: ignored
    items.Set(99, "nobody"); // unknown id: ignored
    EXPECT_TRUE(items.modified.empty());
    EXPECT_EQ(gain->m_iValue, 10);

    items.Set(1, "alpha"); // case differs: a change
    items.Set(2, "v=0");
    ASSERT_EQ(items.modified.size(), 2u);
    EXPECT_EQ(items.modified[0], name);
    EXPECT_EQ(items.modified[1], sdp);
    EXPECT_EQ(name->m_sText, "alpha");
    EXPECT_EQ(sdp->m_sText, "v=0");
}

TEST(KVCollection, LaterValueTakesOverIdAndAllAreDeletedLastFirst)
{
    std::vector<int> deaths;
    {
        // The inner scope ends the collection while the deaths log is still alive to receive the
        // entries.
        KV_Collection items;
        auto* first = new CountedString(7, deaths);
        auto* second = new CountedString(7, deaths);
        items.AddValue(first);
        items.AddValue(new CountedString(8, deaths));
        items.AddValue(second);

        EXPECT_EQ(items.GetValue(7), second);
        // The first value with id 7 can no longer be found by id, but it stays in the list and is
        // still owned.
        EXPECT_EQ(items.GetValues().size(), 3);
        EXPECT_EQ(items.GetValue(5), nullptr);
    }
    // Three entries show that the hidden first value is deleted too, and that none is deleted
    // twice.
    EXPECT_EQ(deaths, (std::vector<int> { 7, 8, 7 }));
}

TEST(KVValues, RangeValidityAndCompare)
{
    struct Case
    {
        int value;
        bool valid;
    };
    // The upper bound is exclusive: with 0 and 251, the value 250 is valid and 251 is not.
    for (auto c : { Case { 0, true }, Case { 250, true }, Case { 251, false }, Case { -1, false } })
    {
        KV_Int v(1, c.value, 0, 251);
        EXPECT_EQ(v.IsValid(), c.valid) << c.value;
    }

    KV_Int a(1, 5, 0, 10), b(2, 5, -100, 100), c(3, 6, 0, 10);
    // s3 differs from s1 only in case, which is enough to make them unequal. A value without text
    // is not valid.
    KV_String s1(4, "Name"), s2(5, "Name"), s3(6, "name"), empty(7);
    KV_SDP sdp(8, "Name");

    EXPECT_TRUE(a.Compare(&b)); // bounds are not part of the value
    EXPECT_FALSE(a.Compare(&c));
    EXPECT_TRUE(s1.Compare(&s2));
    EXPECT_FALSE(s1.Compare(&s3));
    EXPECT_FALSE(s1.Compare(&a));
    EXPECT_FALSE(a.Compare(&s1));
    EXPECT_FALSE(s1.Compare(&sdp)); // same text, different kind
    EXPECT_FALSE(sdp.Compare(&s1));
    EXPECT_TRUE(s1.IsValid());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(KV_SDP(9).IsValid());
}

TEST(KVValues, HashesMixKindAndValue)
{
    // The formula is seed ^ (value + 0x9E3779B9 + (seed << 6) + (seed >> 2)). Integers use seed 0,
    // so 5 is simply added to the constant.
    EXPECT_EQ(KV_Int(1, 5, 0, 251).GetValueHash(), 0x9E3779BEu);
    // An empty text hashes to 0. With seed 2 the sum is 0x9E3779B9 + 128 = 0x9E377A39, and the xor
    // with 2 gives 0x9E377A3B.
    EXPECT_EQ(KV_String(1).GetValueHash(), 0x9E377A3Bu);

    // "Ab": 31 * 65 + 98 = 2113; the SDP kind (seed 1) mixes in differently.
    EXPECT_EQ(KV_String::TextHash("Ab"), 2113u);
    // With seed 1 the shifts give 1 << 6 = 64 and 1 >> 2 = 0, the last two terms here.
    EXPECT_EQ(KV_SDP(1, "Ab").GetValueHash(), 1u ^ (2113u + 0x9E3779B9u + 64u + 0u));

    // Hashing is over code points, not bytes, and wraps before the reduction.
    EXPECT_EQ(KV_String::TextHash(juce::String(juce::CharPointer_UTF8("\xc3\xa9"))), 0xE9u);
    // The expected value is worked out independently: h wraps at 32 bits and is reduced modulo
    // 0x7FFFFFFF once, at the end. Reducing after each character would give another number.
    uint32_t h = 0;
    for (char ch : std::string("a long text whose hash wraps around"))
        h = 31u * h + (uint32_t) (unsigned char) ch;
    EXPECT_EQ(KV_String::TextHash("a long text whose hash wraps around"), h % 0x7FFFFFFFu);

    // A negative integer hashes as its two's complement bits.
    EXPECT_EQ(KV_Int(1, -1, -5, 5).GetValueHash(), 0u ^ (0xFFFFFFFFu + 0x9E3779B9u));
}

TEST(JSONUtils, MembersAreAppendedInOrderWithCopiedValues)
{
    using KJSONUtils::JSONUtils;
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();

    {
        std::string transient = "copied";
        char buffer[] = "also copied";
        JSONUtils::addMember(doc, "s", buffer, alloc);
        JSONUtils::addMember(doc, "b", true, alloc);
        // 4000000000 does not fit a signed 32-bit integer, so it shows that the unsigned type is
        // kept.
        JSONUtils::addMember(doc, "u", (uint32_t) 4000000000u, alloc);
        JSONUtils::addMember(doc, "i", (int32_t) -7, alloc);
        JSONUtils::addMember(doc, "t", transient, alloc);
        JSONUtils::addMember(doc, "ip", KIP::FromIP32(0xEFFF0A01), alloc);
        JSONUtils::addMember(doc, "v", std::vector<std::string> { "a", "", "c" }, alloc);
        // Both members named "i" appear in the output. A lookup by name finds the first one, -7.
        JSONUtils::addMember(doc, "i", (int32_t) 1, alloc); // no check for an existing name
        // The returned reference points into the parent's member storage, which can move when the
        // parent grows. Fill the new object before adding the next member to doc; the same goes
        // for the array below.
        auto& obj = JSONUtils::addObject(doc, "o", alloc);
        JSONUtils::addMember(obj, "n", (int32_t) 0, alloc);
        auto& arr = JSONUtils::addArray(doc, "a", alloc);
        arr.PushBack(3, alloc);
        JSONUtils::addObject(doc, "e", alloc);

        // Overwrite the sources: the document must hold its own copies.
        transient.assign("xxxxxx");
        // Stopping one short of the end keeps the terminating zero, so buffer stays a proper
        // string.
        std::fill(std::begin(buffer), std::end(buffer) - 1, 'x');
    }

    EXPECT_EQ(compact(doc), R"({"s":"also copied","b":true,"u":4000000000,"i":-7,"t":"copied","ip":"239.255.10.1",)"
                            R"("v":["a","","c"],"i":1,"o":{"n":0},"a":[3],"e":{}})");
    EXPECT_TRUE(doc["u"].IsUint());
    EXPECT_TRUE(doc["i"].IsInt());
}

TEST(JSONUtils, AddressIsAlwaysDottedDecimal)
{
    using KJSONUtils::JSONUtils;
    rapidjson::Document doc(rapidjson::kObjectType);
    // Even address 0 is written out as text, not as an empty string or null.
    JSONUtils::addMember(doc, "a", KIP::FromIP32(0), doc.GetAllocator());
    JSONUtils::addMember(doc, "b", KIP::FromIP32(0xFFFFFFFF), doc.GetAllocator());
    EXPECT_EQ(compact(doc), R"({"a":"0.0.0.0","b":"255.255.255.255"})");
}
