/*
 * Checks the message codec against fixed byte strings: messages are built and coded, byte strings
 * are decoded, and the results are compared. BlockOf, Decode and As lead from bytes to a typed
 * message, and CodedPayload leads back from a coded message to bytes. The golden vectors pair a
 * message with its bytes, while hand-written records cover cut fields, refused types, bad lengths
 * and neighbouring records in one buffer. Decode keeps its buffers in a static list, and chunk
 * replies reuse dropped storage, so some tests depend on exactly when a reply is destroyed.
 */
#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "tests/protocol/GoldenVectors.h"
#include "tests/protocol/HexBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace CNM;
using testhex::Bytes;
using testhex::Hex;

namespace
{
MemoryBlock BlockOf(const std::vector<uint8_t>& bytes)
{
    MemoryBlock b;
    b.append(bytes.data(), (int32_t) bytes.size());
    return b;
}

// Needs a message that has been serialized. The coded block begins with m_HeaderWords words of
// four bytes, which are left out here: after Serialize(7) the payload starts at byte 28, after
// Serialize(0) at byte 0.
std::vector<uint8_t> CodedPayload(BaseMsg& m)
{
    const auto& b = m.GetCodedBlock();
    const int skip = m.m_HeaderWords * 4;
    return std::vector<uint8_t>(b.getData() + skip, b.getData() + b.getSize());
}

// Null means that the decoder refused the bytes. positionOut is filled in that case too, so a test
// can see how far a refused record was read. The caller owns the returned message, but not the
// buffer behind it.
std::unique_ptr<BaseMsg> Decode(const std::vector<uint8_t>& bytes, int32_t* positionOut = nullptr)
{
    // Received descriptors view the buffer, so every buffer lives as long as the test program.
    static std::vector<std::unique_ptr<MemoryBlock>> buffers;
    // The list holds pointers, so when it grows only the pointers move. Blocks stored by value
    // would change their address and leave earlier messages viewing freed memory.
    buffers.push_back(std::make_unique<MemoryBlock>(BlockOf(bytes)));
    const auto& block = *buffers.back();
    int32_t position = 0;
    // The last argument is the number of bytes the message may use. Here that is the whole buffer;
    // tests with two records in one buffer call Deserialize themselves with a smaller number.
    std::unique_ptr<BaseMsg> m(MessageFactory::Deserialize(block, position, (int32_t) bytes.size()));
    if (positionOut != nullptr)
        *positionOut = position;
    return m;
}

// Gives null both for a refused message and for one of another class, so a single ASSERT_NE on the
// result covers both. The pointer is only borrowed and dies with the unique_ptr.
template <class M>
M* As(const std::unique_ptr<BaseMsg>& m)
{
    return dynamic_cast<M*>(m.get());
}
} // namespace

TEST(ProtocolCodec, GoldenVectorsCodeByteForByte)
{
    for (const auto& v : golden::AllVectors())
    {
        auto m = v.build();
        ASSERT_TRUE(m->Serialize(0)) << v.name;
        // Both sides are turned into hex text so that a mismatch prints as readable bytes.
        EXPECT_EQ(Hex(CodedPayload(*m)), Hex(Bytes(v.bytes))) << v.name;
    }
}

TEST(ProtocolCodec, HeaderSpaceIsLeftZeroInFront)
{
    // The room in front must not influence the payload: with 2 words the block is 8 bytes longer
    // than the vector, with 7 words it is 28 bytes longer, and the bytes after it stay the same.
    for (int words : { 2, 7 })
    {
        for (const auto& v : golden::AllVectors())
        {
            auto m = v.build();
            ASSERT_TRUE(m->Serialize(words)) << v.name;
            const auto& block = m->GetCodedBlock();
            ASSERT_EQ(block.getSize(), words * 4 + (int) Bytes(v.bytes).size()) << v.name;
            for (int i = 0; i < words * 4; ++i)
                ASSERT_EQ(block.getData()[i], 0) << v.name;
            EXPECT_EQ(Hex(CodedPayload(*m)), Hex(Bytes(v.bytes))) << v.name;
        }
    }
}

TEST(ProtocolCodec, EveryTypeRoundTrips)
{
    for (const auto& v : golden::AllVectors())
    {
        const auto bytes = Bytes(v.bytes);
        // Starts at -1 so that a position the decoder never wrote cannot pass for a real one.
        int32_t position = -1;
        auto decoded = Decode(bytes, &position);
        ASSERT_NE(decoded, nullptr) << v.name;
        auto original = v.build();
        EXPECT_EQ(decoded->GetType(), original->GetType()) << v.name;
        EXPECT_EQ(decoded->m_TypeWord, original->m_TypeWord) << v.name;
        EXPECT_EQ(decoded->m_Target, original->m_Target) << v.name;
        // The message's own length and the reader's position must both cover the whole vector; a
        // decoder that left trailing bytes unread would fail on the position.
        EXPECT_EQ(decoded->m_WireLength, (int32_t) bytes.size()) << v.name;
        EXPECT_EQ(position, (int32_t) bytes.size()) << v.name;

        if (auto* d = dynamic_cast<MsgDiscovery*>(decoded.get()))
        {
            // Received descriptors only view the buffer; code them again from a stable copy.
            static Array<ApplicationExtension_Descriptor> copies;
            // The list is static because the message keeps only a pointer to it, and Serialize
            // runs after this block has ended. Clearing it removes the descriptors of the previous
            // discovery vector.
            copies.clear();
            for (auto& r : d->m_ReceivedDescriptors)
            {
                ApplicationExtension_Descriptor c;
                c.name = r.name;
                c.data.AppendRaw(r.GetBytes(), r.GetLength());
                copies.add(c);
            }
            d->m_pSendDescriptors = &copies;
        }
        // Coding the decoded message again checks fields that have no comparison of their own:
        // whatever the decoder loses or alters shows up as a difference in the bytes.
        ASSERT_TRUE(decoded->Serialize(0)) << v.name;
        EXPECT_EQ(Hex(CodedPayload(*decoded)), Hex(bytes)) << v.name;
    }
}

TEST(ProtocolCodec, DecodedFieldsLandWhereTheyBelong)
{
    // Relies on the first golden vector being the discovery record. If the vectors are reordered,
    // the index has to follow.
    auto discovery = Decode(Bytes(golden::AllVectors()[0].bytes));
    auto* d = As<MsgDiscovery>(discovery);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_Version, 4);
    EXPECT_EQ(d->m_Identity.InstanceID.ToString(), "000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(d->m_Identity.SystemSubID, 0x22u);
    EXPECT_EQ(d->m_Identity.SystemID, 0x11u);
    EXPECT_EQ(d->m_Address, IPAddress(10, 0, 0, 7));
    EXPECT_EQ(d->m_TcpPort, 10210);
    EXPECT_EQ(d->m_Identity.InstanceName, "Controller");
    EXPECT_EQ(d->m_Identity.ModelName, "Tarvik");
    ASSERT_NE(d->GetApplicationExtensionDescriptorForReceiving("AB"), nullptr);
    EXPECT_EQ(d->GetApplicationExtensionDescriptorForReceiving("AB")->GetLength(), 2);
    // Descriptor names are looked up with regard to case, so "ab" must not find "AB".
    EXPECT_EQ(d->GetApplicationExtensionDescriptorForReceiving("ab"), nullptr);

    // The request number is 7, followed by a 64-bit little-endian value: 02 00 01 00 is the low
    // half, 0x00010002, and 03 00 00 00 is the high half, 3.
    auto version = Decode(Bytes("16 20 04 00 07 00 00 00 02 00 01 00 03 00 00 00"));
    ASSERT_NE(As<MsgVersionInfoReply>(version), nullptr);
    EXPECT_EQ(As<MsgVersionInfoReply>(version)->m_VersionInfo >> 32, 3u);
    EXPECT_EQ((uint32_t) As<MsgVersionInfoReply>(version)->m_VersionInfo, 0x00010002u);

    // The last field is the word 0x0005, so granted has to be recognised from a value other than
    // plain 1.
    auto granted = Decode(Bytes("0d 20 04 00 03 00 00 00 05 00"));
    ASSERT_NE(As<MsgControlAccessReply>(granted), nullptr);
    EXPECT_TRUE(As<MsgControlAccessReply>(granted)->m_Granted);

    // The record ends after four bytes, where the request number would start. That is accepted,
    // and the field reads as 0.
    auto shortQuery = Decode(Bytes("15 00 04 00"));
    ASSERT_NE(shortQuery, nullptr);
    EXPECT_EQ(shortQuery->GetType(), 21);
    EXPECT_EQ(shortQuery->m_RequestNumber, 0u);
    EXPECT_EQ(shortQuery->m_TypeWord, 0x4015); // the class's own word, not the wire's flags

    // The type word is 0x13f0. Its part 0x3f0 gives type 1008, and the 0x1000 bit does not count
    // towards the type.
    auto test = Decode(Bytes("f0 13 04 00"));
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->GetType(), 1008);

    // The length 7 covers the six letters and the terminator. The bytes end there, so m_Kind has
    // nothing to read and comes out as 0.
    auto ext = Decode(Bytes("00 04 04 00 07 00 00 00 'SCEEXT' 00"));
    ASSERT_NE(As<BaseApplicationExtensionMsg>(ext), nullptr);
    EXPECT_EQ(As<BaseApplicationExtensionMsg>(ext)->m_Kind, 0u);
}

TEST(ProtocolCodec, ParamUpdateSkipsBadItemsAndStopsAtTheEnd)
{
    // The type word 0x0006 and its companion word are followed by sixteen source bytes; the item
    // count comes after them.
    const std::string source = "06 00 04 00 ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee ";
    const std::string item1 = "41 f0 01 00 01 00 00 00 00 00 00 00 05 00 00 00 02 00 00 00 'a' 00 ";
    const std::string item3 = "41 f0 01 00 03 00 00 00 00 00 00 00 06 00 00 00 02 00 00 00 'c' 00";
    // The count says three, but 99 99 stands where the second item should begin. The decoder has
    // to step over those two bytes and find item3 behind them, which leaves two values, the second
    // with key 3.
    auto m = Decode(Bytes(source + "03 00 00 00 " + item1 + "99 99 " + item3));
    auto* update = As<MsgParamUpdate>(m);
    ASSERT_NE(update, nullptr);
    ASSERT_EQ(update->m_Values.size(), 2);
    EXPECT_EQ(update->m_Values[0]->m_Text, "a");
    EXPECT_EQ(update->m_Values[1]->m_Key, 3u);
    EXPECT_TRUE(update->m_Values[1]->m_Valid);

    // A count far beyond the bytes must end as soon as the bytes do.
    const auto start = std::chrono::steady_clock::now();
    auto huge = Decode(Bytes(source + "ff ff ff ff " + item1));
    ASSERT_NE(As<MsgParamUpdate>(huge), nullptr);
    // The count reads as 4294967295, yet only one item is present. The message is still accepted
    // with the item that could be read.
    EXPECT_EQ(As<MsgParamUpdate>(huge)->m_Values.size(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ProtocolCodec, DecoderRefusals)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The sixteen bytes of an instance ID. Together with identityWords and afterAddress they form
    // a valid discovery record up to its descriptor count, so the cases built on all three fail in
    // the descriptors and not earlier.
    const std::string id16 = "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f ";
    const std::string identityWords = "03 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 08 00 00 00 ";
    // Strings carry a length that includes the terminator: 9 for the eight characters of the
    // address, 2 for 'C', and 1 for an empty string. The bytes e2 27 are port 0x27e2, which is
    // 10210.
    const std::string afterAddress =
        "09 00 00 00 '10.0.0.7' 00 e2 27 02 00 00 00 'C' 00 01 00 00 00 00 01 00 00 00 00 01 00 00 00 00 00 00 00 00 ";
    // Many of these records promise more than they bring: "param text cut" announces 5 bytes and
    // holds 2, and "descriptor name missing" counts two descriptors and holds one. Others use the
    // sign: a chunk length of 00 00 00 80 is negative as int32_t, and ff ff ff ff is -1. A length
    // check must therefore reject negative values as well as values beyond the remaining bytes.
    const Case cases[] = {
        { "empty", "" },
        { "three bytes", "15 40 04" },
        { "type 29", "1d 00 04 00" },
        { "type 1009", "f1 03 04 00" },
        { "type 1023", "ff 03 04 00" },
        { "type 0", "00 00 04 00" },
        { "target cut short", "01 80 00 01 02 03 04 05 06 07 08 09" },
        { "discovery without id", "01 00 04 00 00 01 02" },
        { "discovery ends after id", "01 00 04 00 " + id16 },
        { "discovery string cut", "01 00 04 00 " + id16 + identityWords + "09 00 00 00 '10.0'" },
        { "descriptor of 0x10000",
          "01 00 04 00 " + id16 + identityWords + afterAddress + "01 00 02 00 00 00 'X' 00 00 00 01 00" },
        { "descriptor past the end",
          "01 00 04 00 " + id16 + identityWords + afterAddress + "01 00 02 00 00 00 'X' 00 05 00 00 00 01 02" },
        { "descriptor name missing",
          "01 00 04 00 " + id16 + identityWords + afterAddress + "02 00 02 00 00 00 'X' 00 00 00 00 00" },
        { "changed without bytes", "04 00 04 00 01 02 03" },
        { "param update no source", "06 00 04 00 01 02" },
        { "description block cut", "03 20 04 00 00 00 01 00 00 00 09 00 00 00 01" },
        { "chunk length negative", "11 20 04 00 01 00 00 00 02 00 00 00 00 00 00 00 00 00 00 80 01 02" },
        { "gps text count negative", "18 00 04 00 01 00 00 00 ff ff ff ff 'x' 00" },
        { "gps text past end", "18 00 04 00 01 00 00 00 10 00 00 00 'x' 00" },
        { "auth name missing", "0b 20 04 00 01 00 00 00" },
        { "param text cut", "05 00 04 00 01 00 00 00 02 00 00 00 01 00 00 00 05 00 00 00 'ab'" },
        { "extension tag cut", "00 04 04 00 07 00 00 00 'SCE'" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(Bytes(c.bytes)), nullptr) << c.name;

    // The same descriptor at the largest allowed length is accepted.
    std::string big = "01 00 04 00 " + id16 + identityWords + afterAddress + "01 00 02 00 00 00 'X' 00 ff ff 00 00";
    auto bytes = Bytes(big);
    // Adds the data that the length ff ff 00 00 announces, 0xFFFF or 65535 bytes. One more,
    // 0x10000, is the refused case in the table above.
    bytes.resize(bytes.size() + 0xFFFF, 0x5a);
    auto accepted = Decode(bytes);
    ASSERT_NE(As<MsgDiscovery>(accepted), nullptr);
    EXPECT_EQ(As<MsgDiscovery>(accepted)->GetApplicationExtensionDescriptorForReceiving("X")->GetLength(), 0xFFFF);
}

TEST(ProtocolCodec, ChunkRepliesDecodedOneAfterAnotherKeepTheirOwnBytes)
{
    // A thread reuses the storage of the chunk reply it dropped last: replies of every size, decoded in
    // turn, some kept while the next is decoded, must each hold exactly their own bytes.
    auto coded = [](int32_t length, uint8_t seed) {
        // The length is stored as the offset and the seed as the file ID, so a kept reply can
        // later be checked from its own fields, without a separate list of what it should hold.
        MsgFileChunkReply reply;
        reply.m_FileID = seed;
        reply.m_Offset = (uint32_t) length;
        for (int32_t i = 0; i < length; ++i)
        {
            const auto b = (uint8_t) (seed + i);
            reply.m_Data.append(&b, 1);
        }
        // EXPECT is needed here because ASSERT returns without a value, which a lambda returning
        // bytes does not allow.
        EXPECT_TRUE(reply.Serialize(0));
        return CodedPayload(reply);
    };
    // A failing ASSERT leaves only this lambda; the calling test goes on with its next step.
    auto check = [](const MsgFileChunkReply& reply, int32_t length, uint8_t seed) {
        ASSERT_EQ(reply.m_Data.getSize(), length);
        EXPECT_EQ(reply.m_FileID, seed);
        for (int32_t i = 0; i < length; ++i)
            ASSERT_EQ(reply.m_Data.getData()[i], (uint8_t) (seed + i)) << "byte " << i << " of " << length;
    };

    std::unique_ptr<BaseMsg> kept;
    // Sizes go up and down on purpose: a short reply after a long one shows whether old bytes or
    // an old size survive, and a long one after a short one shows whether the storage grows.
    const int32_t lengths[] = { 960, 10, 0, 2000, 960, 70000, 5, 960 };
    uint8_t seed = 1;
    for (const int32_t length : lengths)
    {
        auto decoded = Decode(coded(length, seed));
        auto* reply = As<MsgFileChunkReply>(decoded);
        ASSERT_NE(reply, nullptr) << length;
        check(*reply, length, seed);
        // The reply kept from an earlier round is checked after the new decode, so storage shared
        // by mistake would show as overwritten bytes.
        if (kept != nullptr)
            check(*As<MsgFileChunkReply>(kept), (int32_t) As<MsgFileChunkReply>(kept)->m_Offset,
                  (uint8_t) As<MsgFileChunkReply>(kept)->m_FileID);
        // Seeds run 1, 8, 15, 22, 29, 36, 43, 50. Those divisible by 3 are 15 and 36, so the empty
        // reply is kept after the third round and the one of 70000 bytes after the sixth. In the
        // other rounds the reply is dropped when the round ends and its storage becomes free for
        // the next.
        if (seed % 3 == 0)
            kept = std::move(decoded);
        seed = (uint8_t) (seed + 7);
    }

    // A reply that fails to decode after one was dropped leaves nothing behind for the next one.
    EXPECT_EQ(Decode(Bytes("11 20 04 00 00 00 00 00 01 00 00 00 00 00 00 00 09 00 00 00 aa")), nullptr);
    auto empty = Decode(Bytes("11 20 04 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"));
    ASSERT_NE(As<MsgFileChunkReply>(empty), nullptr);
    EXPECT_EQ(As<MsgFileChunkReply>(empty)->m_Data.getSize(), 0);
}

TEST(ProtocolCodec, ChunkReplyWithRecycledStorageReadsOnlyItsOwnRecord)
{
    // A reply decoded and dropped leaves its storage, big enough for every block below, to the next one.
    Decode(Bytes("11 20 04 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 aa bb cc dd"));

    struct Case
    {
        const char* name;
        const char* bytes;
        int32_t ownLength; // the record's length; a version query follows it
        int32_t dataSize;  // -1: not decoded
        int32_t position;
    };
    // The fields take 20 bytes: two words, then request number, file ID, offset and data length. A
    // refused block leaves the position at 20, just behind its length. In the last case the file
    // ID has only two of its four bytes, so reading stops at 8 and the later fields are zero.
    const Case cases[] = {
        { "block ends the record", "11 20 04 00 01 00 00 00 02 00 00 00 03 00 00 00 02 00 00 00 aa bb", 22, 2, 22 },
        { "block runs into the next record", "11 20 04 00 01 00 00 00 02 00 00 00 03 00 00 00 03 00 00 00 aa bb", 22,
          -1, 20 },
        { "block length reads negative", "11 20 04 00 01 00 00 00 02 00 00 00 03 00 00 00 ff ff ff ff aa bb", 22, -1,
          20 },
        { "fields cut short read as zeros", "11 20 04 00 01 00 00 00 02 00", 10, 0, 8 },
    };
    for (const auto& c : cases)
    {
        // The following record supplies real bytes behind the end. A data length of 3 could be met
        // by taking its first byte, 0x15, so only the limit passed to Deserialize makes that case
        // fail.
        const auto bytes = Bytes(std::string(c.bytes) + " | 15 40 04 00 07 00 00 00");
        const auto block = BlockOf(bytes);
        int32_t position = 0;
        std::unique_ptr<BaseMsg> m(MessageFactory::Deserialize(block, position, c.ownLength));
        EXPECT_EQ(position, c.position) << c.name;
        if (c.dataSize < 0)
        {
            EXPECT_EQ(m, nullptr) << c.name;
            continue;
        }
        auto* reply = As<MsgFileChunkReply>(m);
        ASSERT_NE(reply, nullptr) << c.name;
        EXPECT_EQ(reply->m_Data.getSize(), c.dataSize) << c.name;
        // The request number is present in full in each decoded case, so it is checked even where
        // the file ID is cut.
        EXPECT_EQ(reply->m_QueryRequestNumber, 1u) << c.name;
        if (c.dataSize > 0)
        {
            EXPECT_EQ(reply->m_FileID, 2u) << c.name;
            EXPECT_EQ(reply->m_Offset, 3u) << c.name;
            EXPECT_EQ(reply->m_Data.getData()[c.dataSize - 1], 0xbb) << c.name;
        }
    }
}

TEST(ProtocolCodec, ServedChunkFramesDecodeWholeAndRefuseEveryCutInTheirBytes)
{
    // A served chunk is coded straight from the served file into its frame; the frame must be the one its own
    // copy codes, decode to the same reply, and a frame whose bytes end early anywhere in the data is refused.
    std::vector<uint8_t> served(Engine::kMaxChunkBytes * 3);
    for (size_t i = 0; i < served.size(); ++i)
        served[i] = (uint8_t) (i * 7 + 1);

    struct Case
    {
        const char* name;
        int32_t offset, length;
        bool targeted;
    };
    // The last case starts 600 bytes into the third chunk and is 600 bytes short of the maximum,
    // so it ends exactly at the end of the served bytes. Changing one of the two numbers alone
    // would move the read past the vector or away from its end.
    const Case cases[] = {
        { "largest chunk", Engine::kMaxChunkBytes, Engine::kMaxChunkBytes, false },
        { "largest chunk with a target", 0, Engine::kMaxChunkBytes, true },
        { "one byte short of the largest", 1, Engine::kMaxChunkBytes - 1, false },
        { "one byte", 2 * Engine::kMaxChunkBytes + 5, 1, false },
        { "last chunk of the file", 2 * Engine::kMaxChunkBytes + 600, Engine::kMaxChunkBytes - 600, true },
    };
    for (const auto& c : cases)
    {
        MsgFileChunkReply reply;
        reply.m_QueryRequestNumber = 0x01020304;
        reply.m_FileID = 9;
        reply.m_Offset = (uint32_t) c.offset;
        if (c.targeted)
            reply.m_Target = InstanceID::CreateRandom();
        // The data is passed straight in and m_Data stays empty, unlike the copy below, which goes
        // through m_Data and Framing::CodeFrame.
        ASSERT_TRUE(reply.CodeFrameFrom(served.data() + c.offset, c.length)) << c.name;
        const auto& frame = reply.GetCodedBlock();
        const std::vector<uint8_t> coded(frame.getData(), frame.getData() + frame.getSize());

        MsgFileChunkReply copy;
        copy.m_QueryRequestNumber = reply.m_QueryRequestNumber;
        copy.m_FileID = reply.m_FileID;
        copy.m_Offset = reply.m_Offset;
        // A random target differs from run to run, so it has to be taken over from the first reply
        // for the two frames to be equal.
        copy.m_Target = reply.m_Target;
        copy.m_Data.append(served.data() + c.offset, c.length);
        ASSERT_TRUE(Framing::CodeFrame(copy)) << c.name;
        EXPECT_EQ(Hex(std::vector<uint8_t>(copy.GetCodedBlock().getData(),
                                           copy.GetCodedBlock().getData() + copy.GetCodedBlock().getSize())),
                  Hex(coded))
            << c.name;

        // Deserialize counts from the position it is given, so the frame header is left out of the
        // length and skipped through the starting position.
        const int32_t payloadLength = (int32_t) coded.size() - Framing::kTCPHeaderSize;
        EXPECT_EQ(Hex(std::vector<uint8_t>(coded.begin(), coded.begin() + 4)), Hex(Bytes("d2 c2 b2 a2"))) << c.name;
        const auto block = BlockOf(coded);
        int32_t position = Framing::kTCPHeaderSize;
        std::unique_ptr<BaseMsg> whole(MessageFactory::Deserialize(block, position, payloadLength));
        auto* decoded = As<MsgFileChunkReply>(whole);
        ASSERT_NE(decoded, nullptr) << c.name;
        EXPECT_EQ(position, (int32_t) coded.size()) << c.name;
        EXPECT_EQ(decoded->m_Target, reply.m_Target) << c.name;
        EXPECT_EQ(decoded->m_QueryRequestNumber, 0x01020304u) << c.name;
        EXPECT_EQ(decoded->m_FileID, 9u) << c.name;
        EXPECT_EQ(decoded->m_Offset, (uint32_t) c.offset) << c.name;
        ASSERT_EQ(decoded->m_Data.getSize(), c.length) << c.name;
        EXPECT_EQ(std::memcmp(decoded->m_Data.getData(), served.data() + c.offset, (size_t) c.length), 0) << c.name;

        // Cut after the length field and before the last data byte: the block cannot fit. The whole reply is
        // dropped first, so that each cut one is read into the storage it leaves, which would hold all the bytes.
        whole.reset();
        // The payload length at which all fields but no data byte are present. For the one-byte
        // chunk this leaves a single cut to try.
        const int32_t dataStart = payloadLength - c.length;
        for (int32_t cut = dataStart; cut < payloadLength; ++cut)
        {
            // Deserialize moves the position forward even when it refuses, so it is set back
            // before each cut.
            position = Framing::kTCPHeaderSize;
            // The block still holds the complete frame and only the permitted length shrinks. A
            // decoder that looked at the block's size instead would accept these cuts.
            std::unique_ptr<BaseMsg> part(MessageFactory::Deserialize(block, position, cut));
            ASSERT_EQ(part, nullptr) << c.name << ", cut to " << cut << " of " << payloadLength;
        }
    }
}

TEST(ProtocolCodec, MissingTargetLeavesPositionAfterTypeWord)
{
    int32_t position = -1;
    EXPECT_EQ(Decode(Bytes("01 80 00 01 02 03 04 05 06 07 08 09"), &position), nullptr);
    // The type word 0x8001 calls for a sixteen-byte target, and only ten bytes follow. None of
    // them is consumed, so the position stays behind the two bytes of the type word.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Decode(Bytes("1d 00 04 00"), &position), nullptr);
    // An unknown type is refused at the same point, before the second word is read.
    EXPECT_EQ(position, 2);
}

TEST(ProtocolCodec, AMessageReadsOnlyItsOwnPayload)
{
    // Two records back to back: the first (a version query without its request number)
    // must not take the next record's bytes as its missing field.
    const auto bytes = Bytes("15 40 04 00 | 16 20 04 00 07 00 00 00");
    const auto block = BlockOf(bytes);
    int32_t position = 0;
    // Only four of the twelve bytes belong to this record. Reading on would give a request number
    // of 0x00042016, made from the neighbour's first four bytes.
    std::unique_ptr<BaseMsg> first(MessageFactory::Deserialize(block, position, 4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_RequestNumber, 0u);
    EXPECT_EQ(position, 4);
    // Continues from the position the first call left, 4, which is where the second record starts.
    std::unique_ptr<BaseMsg> second(MessageFactory::Deserialize(block, position, 8));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_RequestNumber, 7u);
}

TEST(ProtocolCodec, SeedCorpusMatchesTheGoldenVectors)
{
    // Seeds are mode byte 0 (one message) and the vector's bytes.
    // TARVIK_WRITE_CORPUS=1 rewrites them after a deliberate change of the vectors.
    const char* sourceDir = std::getenv("TARVIK_SOURCE_DIR");
    if (sourceDir == nullptr)
        GTEST_SKIP() << "TARVIK_SOURCE_DIR is not set";
    const auto folder = std::filesystem::path(sourceDir) / "tests/protocol/corpus/codec";
    const bool write = std::getenv("TARVIK_WRITE_CORPUS") != nullptr;
    for (const auto& v : golden::AllVectors())
    {
        auto bytes = Bytes(v.bytes);
        // Puts the mode byte in front, so a seed is one byte longer than its vector.
        bytes.insert(bytes.begin(), 0);
        const auto file = folder / ("golden_" + v.name);
        if (write)
        {
            std::filesystem::create_directories(folder);
            // The stream is a temporary: it is closed at the end of this statement, so the file is
            // complete on disk before it is opened for reading below.
            std::ofstream(file, std::ios::binary).write((const char*) bytes.data(), (std::streamsize) bytes.size());
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in.good()) << file;
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Hex(stored), Hex(bytes)) << v.name;
    }
}
