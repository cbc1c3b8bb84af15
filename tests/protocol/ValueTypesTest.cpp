/*
 * Pins down the value types that the protocol code is built on: ids, addresses, strings, growing
 * memory blocks, the byte coding of the serializer and its reader, counted references and clock
 * spans. Most tests run a table of inputs with exact expected results, many of them at limits such
 * as empty, negative, overlong or wrapping values. Nothing here needs a network or a thread, and
 * the tests share no state. The expected bytes fix the wire format, so a change to them means that
 * peers no longer understand each other.
 */
#include "protocol/CNMArray.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMSerializer.h"
#include "protocol/CNMString.h"
#include "protocol/CNMTime.h"
#include "tests/protocol/HexBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>

using namespace CNM;
using testhex::Bytes;

namespace
{
std::vector<uint8_t> Coded(const Serializer& s)
{
    const auto& b = s.GetBlock();
    return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize());
}
} // namespace

TEST(ProtocolValues, InstanceIdTextOrderAndRandomLayout)
{
    uint8_t raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = (uint8_t) i;
    // Each byte gives two lowercase hex digits, without separators and with leading zeros kept.
    EXPECT_EQ(InstanceID(raw).ToString(), "000102030405060708090a0b0c0d0e0f");
    EXPECT_TRUE(InstanceID().isNull());

    // Order is by bytes from byte 0, so byte 0 outweighs every later byte.
    uint8_t a[16] {}, b[16] {};
    a[0] = 1;
    b[15] = 0xFF;
    // Here b starts with 0 and a with 1, so b is smaller although its last byte is 0xFF.
    EXPECT_LT(InstanceID(b), InstanceID(a));

    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        const auto id = InstanceID::CreateRandom();
        // Random ids have the layout of a version 4 UUID: the high half of byte 6 is 4, and the
        // top two bits of byte 8 are 10, so that byte lies between 0x80 and 0xBF.
        EXPECT_EQ(id.m_Bytes[6] & 0xF0, 0x40);
        EXPECT_EQ(id.m_Bytes[8] & 0xC0, 0x80);
        seen.insert(id.ToString().std());
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(ProtocolValues, AddressParsingIsLenient)
{
    struct Case
    {
        const char* text;
        uint8_t a, b, c, d;
    };
    // Parsing never fails: missing places become 0, a fifth one is ignored, and characters that
    // are not digits are skipped. Leading zeros do not mean octal, so 020 is 20, and 300 wraps to
    // 300 - 256 = 44.
    const Case cases[] = {
        { "192.168.001.020", 192, 168, 1, 20 }, { "1.2.3", 1, 2, 3, 0 },      { "", 0, 0, 0, 0 },
        { "10.0.0.5.9", 10, 0, 0, 5 },          { "300.1.1.1", 44, 1, 1, 1 }, // 8-bit arithmetic wraps
        { " 10 .x0.0.7", 10, 0, 0, 7 },
    };
    for (const auto& c : cases)
    {
        const IPAddress ip(c.text);
        EXPECT_EQ(ip, IPAddress(c.a, c.b, c.c, c.d)) << c.text;
    }
    EXPECT_EQ(IPAddress(192, 168, 1, 20).toString(), "192.168.1.20");
    EXPECT_EQ((IPAddress("10.1.2.3") & IPAddress("255.255.0.0")).toString(), "10.1.0.0");
}

TEST(ProtocolValues, AddressTextOfEveryByteInEveryPlace)
{
    // The dotted form is built from a table; each byte value in each of the four places must read back.
    for (int value = 0; value < 256; ++value)
    {
        for (int place = 0; place < 4; ++place)
        {
            // The neighbours have one, two and three digits, so an error in the width of one place
            // would shift the others and be seen.
            uint8_t bytes[4] = { 1, 22, 133, 4 };
            bytes[place] = (uint8_t) value;
            const IPAddress ip(bytes);
            std::string expected;
            for (int i = 0; i < 4; ++i)
                expected += (i > 0 ? "." : "") + std::to_string(bytes[i]);
            ASSERT_EQ(ip.toString().std(), expected);
            // Reads the text back through the constructor that takes a length.
            ASSERT_EQ(IPAddress(expected.c_str(), (int32_t) expected.size()), ip) << expected;
        }
    }
    EXPECT_EQ(IPAddress(255, 255, 255, 255).toString(), "255.255.255.255");
    EXPECT_EQ(IPAddress().toString(), "0.0.0.0");
}

TEST(ProtocolValues, StringOperations)
{
    // The smallest int has no positive counterpart in its type, so a conversion that simply
    // negates first would overflow.
    EXPECT_EQ(String::_CreateFromInteger(INT_MIN), "-2147483648");
    EXPECT_EQ(String::_CreateFromInteger(42), "42");
    EXPECT_EQ("ab" + String("cd"), "abcd");
    // An empty search text is found at 0 even when the start lies past the end, whereas a real
    // text is then not found.
    EXPECT_EQ(String("abc").indexOf(5, ""), 0);
    EXPECT_EQ(String("abc").indexOf(10, "a"), -1);
    EXPECT_EQ(String("abcabc").indexOf(1, "a"), 3);
    // The number is a minimum width: shorter text is filled on the left, and longer text is never
    // cut.
    EXPECT_EQ(String("7").paddedLeft('0', 3), "007");
    EXPECT_EQ(String("1234").paddedLeft('0', 3), "1234");
}

TEST(ProtocolValues, CompareIgnoreCaseAndNatural)
{
    struct Case
    {
        const char* a;
        const char* b;
        int ignoreCase;
        int natural;
    };
    // The two orders differ at digits and spaces. For file9 and file10 the plain comparison sees 9
    // after 1, while the natural one sees 9 before 10. Equal numbers are still told apart by
    // leading zeros, so 007 comes before 7, but a run of spaces counts as one.
    const Case cases[] = {
        { "ABC", "abc", 0, 0 },
        { "ab", "abc", -1, -1 },
        { "abd", "abc", 1, 1 },
        { "file9", "file10", 1, -1 },
        { "Item 2", "Item 10", 1, -1 },
        { "007", "7", -1, -1 },
        { "a", "B", -1, -1 },
        { "abc", "abc1", -1, -1 },
        { "x 1", "x  1", 1, 0 },
        { "en2 Ethernet", "en10 Ethernet", 1, -1 },
        { "", "", 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(String(c.a).compareIgnoreCase(c.b), c.ignoreCase) << c.a << " / " << c.b;
        EXPECT_EQ(String(c.a).compareNatural(c.b), c.natural) << c.a << " / " << c.b;
        // Swapping the sides must flip the sign, since sorting with an order that contradicts
        // itself is undefined.
        EXPECT_EQ(String(c.b).compareNatural(c.a), -c.natural) << c.b << " / " << c.a;
    }
    // Bytes from 0x80 compare as signed, so they sort before plain punctuation.
    EXPECT_EQ(String("\xC3").compareNatural("-"), -1);
}

TEST(ProtocolValues, MemoryBlockGrowsInSteps)
{
    MemoryBlock block(64);
    std::vector<uint8_t> data(100, 7);
    ASSERT_TRUE(block.append(data.data(), 100));
    // Capacity grows in multiples of the step given to the constructor: 100 bytes need two steps
    // of 64.
    EXPECT_EQ(block.getCapacity(), 128);
    EXPECT_EQ(block.getSize(), 100);
    EXPECT_EQ(block.getPosition(), 100);

    // 28 more bytes would still have fitted. The 29th makes 129 and forces a third step, to 192.
    ASSERT_TRUE(block.append(data.data(), 29));
    EXPECT_EQ(block.getCapacity(), 192);

    // A reset to less than the capacity keeps the memory but clears it: byte 5 held a 7 before and
    // is read here beyond the size, within the capacity.
    ASSERT_TRUE(block.reset(10));
    EXPECT_EQ(block.getCapacity(), 192);
    EXPECT_EQ(block.getSize(), 0);
    EXPECT_EQ(block.getData()[5], 0);

    // Adding nothing succeeds, but a null source or a negative count is refused.
    EXPECT_TRUE(block.append(data.data(), 0));
    EXPECT_FALSE(block.append(nullptr, 3));
    EXPECT_FALSE(block.append(data.data(), -1));
    EXPECT_FALSE(block.reset(-5));

    MemoryBlock copy;
    copy = block;
    // A copy takes over the capacity as well as the content.
    EXPECT_EQ(copy.getCapacity(), 192);
    EXPECT_EQ(copy.getSize(), block.getSize());
}

TEST(ProtocolValues, MemoryBlockAssignAndClaim)
{
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t) i;

    // Assigning into an empty block takes exactly what it needs; a smaller assign keeps the room.
    MemoryBlock block(64);
    ASSERT_TRUE(block.assign(data.data(), 100));
    // Unlike append, assign does not round up to the step of 64, which would have given 128.
    EXPECT_EQ(block.getCapacity(), 100);
    EXPECT_EQ(block.getSize(), 100);
    EXPECT_EQ(block.getPosition(), 100);
    // Starting one byte later makes the content differ from the first assign, so old bytes left in
    // place would be noticed.
    ASSERT_TRUE(block.assign(data.data() + 1, 40));
    EXPECT_EQ(block.getCapacity(), 100);
    EXPECT_EQ(block.getSize(), 40);
    EXPECT_EQ(std::vector<uint8_t>(block.getData(), block.getData() + 40),
              std::vector<uint8_t>(data.begin() + 1, data.begin() + 41));
    ASSERT_TRUE(block.assign(data.data(), 0));
    EXPECT_EQ(block.getSize(), 0);
    EXPECT_FALSE(block.assign(nullptr, 3));
    EXPECT_FALSE(block.assign(data.data(), -1));

    // A claim sits after what is there, grows the block and keeps its content.
    ASSERT_TRUE(block.assign(data.data(), 90));
    // 90 + 50 = 140 exceeds the capacity of 100, so the block has to grow first. The pointer leads
    // into the block itself and should be used before anything else makes it grow.
    uint8_t* room = block.claim(50);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room, block.getData() + 90);
    std::memcpy(room, data.data() + 200, 50);
    EXPECT_EQ(block.getSize(), 140);
    EXPECT_EQ(block.getPosition(), 140);
    EXPECT_EQ(block.getData()[89], 89);
    // The last claimed byte comes from data[249], which holds 249.
    EXPECT_EQ(block.getData()[139], 249);
    EXPECT_EQ(block.claim(0), nullptr);
    EXPECT_EQ(block.claim(-4), nullptr);
    // 140 plus the largest int32 would overflow, so the claim must be refused before the new size
    // is used. A refused claim leaves the size alone.
    EXPECT_EQ(block.claim(INT32_MAX), nullptr);
    EXPECT_EQ(block.getSize(), 140);

    MemoryBlock other;
    other.swap(block);
    // The other block was default constructed and had no memory, which is what this one holds
    // after the swap.
    EXPECT_EQ(block.getCapacity(), 0);
    EXPECT_EQ(other.getSize(), 140);
    EXPECT_EQ(other.getData()[139], 249);
}

TEST(ProtocolValues, WriterCoding)
{
    struct Case
    {
        const char* name;
        std::function<void(Serializer&)> write;
        const char* bytes;
    };
    // Numbers are written with the low byte first. The count before a string includes its closing
    // zero, so ab has count 3 and an empty text has count 1; a block has a plain count and no
    // closing zero.
    const Case cases[] = {
        { "u8", [](Serializer& s) { s.AppendU8(0xAB); }, "ab" },
        { "u16", [](Serializer& s) { s.AppendU16(0x1234); }, "34 12" },
        { "u32", [](Serializer& s) { s.AppendU32(0x12345678); }, "78 56 34 12" },
        { "string ab", [](Serializer& s) { s.AppendString("ab"); }, "03 00 00 00 61 62 00" },
        { "empty text", [](Serializer& s) { s.AppendString(""); }, "01 00 00 00 00" },
        { "cut at zero", [](Serializer& s) { s.AppendString(String("a\0b", 3)); }, "02 00 00 00 61 00" },
        { "block",
          [](Serializer& s) {
              const uint8_t b[] = { 9, 8 };
              s.AppendBlock(b, 2);
          },
          "02 00 00 00 09 08" },
    };
    for (const auto& c : cases)
    {
        Serializer s;
        c.write(s);
        // Compared as hex text so that a failure shows readable bytes.
        EXPECT_EQ(testhex::Hex(Coded(s)), testhex::Hex(Bytes(c.bytes))) << c.name;
    }
}

TEST(ProtocolValues, ReaderAtShortBuffers)
{
    {
        // Three parts: a string of only its closing zero, a string with count 0, and a remainder
        // too short for a count.
        const auto b = Bytes("01 00 00 00 00 | 00 00 00 00 | 03 00 00");
        Deserializer r(b.data(), (int32_t) b.size());
        String s("x");
        EXPECT_TRUE(r.PopString(s));
        EXPECT_EQ(s, "");
        EXPECT_EQ(r.GetPosition(), 5);
        EXPECT_TRUE(r.PopString(s)); // count 0: nothing more consumed
        EXPECT_EQ(r.GetPosition(), 9);
        EXPECT_EQ(r.PopU32(), 0u); // 3 bytes left: 0, position kept
        EXPECT_EQ(r.GetPosition(), 9);
        EXPECT_FALSE(r.PopString(s)); // fewer than 4 bytes
    }
    {
        // The count asks for 9 bytes and only 3 follow. The count itself stays consumed, which
        // leaves the position at 4.
        const auto b = Bytes("09 00 00 00 'abc'");
        Deserializer r(b.data(), (int32_t) b.size());
        String s;
        EXPECT_FALSE(r.PopString(s));
        EXPECT_EQ(r.GetPosition(), 4);
    }
    {
        // Counts and lengths that read negative never fit and never move outside the view.
        const auto b = Bytes("ff ff ff ff 'abc' 00");
        Deserializer r(b.data(), (int32_t) b.size());
        String s;
        EXPECT_FALSE(r.PopString(s));
        // A new reader, because the failed PopString may already have moved the first one.
        Deserializer r2(b.data(), (int32_t) b.size());
        MemoryBlock m;
        EXPECT_FALSE(r2.PopBlock(m));
    }
    {
        // An empty block is valid, while the second claims 5 bytes and has only 2.
        const auto b = Bytes("00 00 00 00 | 05 00 00 00 01 02");
        Deserializer r(b.data(), (int32_t) b.size());
        MemoryBlock m;
        EXPECT_TRUE(r.PopBlock(m));
        EXPECT_EQ(m.getSize(), 0);
        EXPECT_FALSE(r.PopBlock(m));
    }
}

TEST(ProtocolValues, ReferenceCountedArrayReleasesElements)
{
    struct Counted : ReferenceCountedObject
    {
        explicit Counted(int& d) : deleted(d) {}
        ~Counted() override { ++deleted; }
        // A reference to the counter of the test, which outlives the array, so deletions can still
        // be counted after the objects are gone.
        int& deleted;
    };
    int deleted = 0;
    {
        ReferenceCountedArray<Counted> array;
        array.add(new Counted(deleted));
        array.add(new Counted(deleted));
        // Holds the first element beyond clear(): only the second is deleted there, and the first
        // follows when this pointer leaves the scope.
        ReferenceCountedObjectPointer<Counted> kept = array[0];
        array.clear();
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(kept->getReferenceCount(), 1);
    }
    EXPECT_EQ(deleted, 2);
}

// A timer reads the clock, then waits on the lock while a reply stores a later request time: that
// earlier "now" must not read as 49 days later (it failed a running download at once).
TEST(ProtocolValues, ClockSpansCountAStaleNowAsNoTimeAndSurviveTheWrap)
{
    struct Case
    {
        uint32_t now, since, span;
        bool more;
    };
    // The span must be exceeded, not just reached: 2000 ms is not more than 2000, but 2001 is. In
    // the stale case 3000 - 3005 would be 4294967291 as an unsigned number, so it has to be taken
    // as a time before the start.
    const Case cases[] = {
        { 5000, 3000, 2000, false },        { 5001, 3000, 2000, true }, { 3000, 3005, 2000, false }, // stale now
        { 1500, 0xFFFFFC00u, 2000, true },  // across the wrap: 2524 ms
        { 500, 0xFFFFFC00u, 2000, false },  // across the wrap: 1524 ms
        { 0xFFFFFFF0u, 0x10, 2000, false }, // since just after the wrap, now just before: stale
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedMoreThan(c.now, c.since, c.span), c.more) << c.now << " " << c.since;
}
