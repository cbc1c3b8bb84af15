/*
 * Pairs protocol messages with the exact bytes they must code to, as a table for tests to walk
 * through. An entry has a name, a function that builds the message with known field values, and
 * the expected bytes written as hex with quoted text. The table is built once, on first use, but
 * the messages are made later, when a caller runs an entry's function, so what those functions
 * refer to must outlive the building of the table. Changing an expected string means changing the
 * wire format that peers rely on.
 */
#include "tests/protocol/GoldenVectors.h"

#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"

using namespace CNM;

namespace golden
{

namespace
{
// Wraps a filler into a function that makes a fresh M on every call, so one test's use of a
// message cannot affect another's. M must be default constructible; messages built through a
// constructor with arguments use their own lambda instead.
template <class M, class F>
std::function<std::unique_ptr<BaseMsg>()> Make(F fill)
{
    // The filler is captured by value because it is usually a temporary that is gone by the time
    // the function runs.
    return [fill] {
        auto m = std::make_unique<M>();
        fill(*m);
        return std::unique_ptr<BaseMsg>(std::move(m));
    };
}

// Makes an ID whose 16 bytes count up from first, so a swapped or shifted byte shows in the coded
// result. Sequential(0) matches kIdBytes and Sequential(0xa0) matches kTargetBytes; the texts must
// change together with these calls.
InstanceID Sequential(uint8_t first)
{
    InstanceID id;
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = (uint8_t) (first + i);
    return id;
}

const char* kIdBytes = "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f";
const char* kTargetBytes = "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af";
} // namespace

const std::vector<Vector>& AllVectors()
{
    static const std::vector<Vector> vectors = [] {
        std::vector<Vector> v;

        // Static because the discovery messages keep just a pointer to this array and are built
        // after the lambda around it has returned; a local array would leave that pointer
        // dangling.
        static Array<ApplicationExtension_Descriptor> descriptors;
        if (descriptors.isEmpty())
        {
            ApplicationExtension_Descriptor rln;
            rln.name = "RLNEXT";
            descriptors.add(rln);
            // The first descriptor has no data and the second has two bytes, so the vector covers
            // both an empty and a filled block.
            ApplicationExtension_Descriptor two;
            two.name = "AB";
            const uint8_t bytes[] = { 1, 2 };
            two.data.AppendRaw(bytes, 2);
            descriptors.add(two);
        }

        // Shared by both discovery entries. The fields are set in a different order from the one
        // on the wire, where SystemSubID (22) comes before SystemID (11).
        auto discovery = [](MsgDiscovery& m) {
            m.m_Identity.InstanceID = Sequential(0);
            m.m_Identity.ApplicationKind = 3;
            m.m_Identity.ModelSubCode = 1;
            m.m_Identity.SystemSubID = 0x22;
            m.m_Identity.SystemID = 0x11;
            m.m_Identity.ManufacturerCode = 2;
            m.m_Identity.ModelCode = 8;
            m.m_Identity.InstanceName = "Controller";
            m.m_Identity.ManufacturerName = "Korvane";
            m.m_Identity.ModelName = "Tarvik";
            m.m_Address = IPAddress("10.0.0.7");
            m.m_TcpPort = 10210;
            m.m_pSendDescriptors = &descriptors;
        };
        const std::string discoveryPayload =
            std::string("04 00 ") + kIdBytes
            + " 03 00 00 00 | 01 00 00 00 | 22 00 00 00 | 11 00 00 00 | 02 00 00 00 | 08 00 00 00"
              " | 09 00 00 00 '10.0.0.7' 00 | e2 27"
              " | 0b 00 00 00 'Controller' 00 | 01 00 00 00 00 | 08 00 00 00 'Korvane' 00 | 07 00 00 00 'Tarvik' 00"
              " | 00 00 00 00 | 02 00 | 07 00 00 00 'RLNEXT' 00 00 00 00 00 | 03 00 00 00 'AB' 00 02 00 00 00 01 02";

        v.push_back({ "discovery", Make<MsgDiscovery>(discovery), "01 00 " + discoveryPayload });
        // A target sets 0x80 in the second byte and puts its 16 bytes between the first two bytes
        // and the rest. The payload itself is unchanged, so both entries can share one expected
        // string.
        v.push_back({ "discovery_target", Make<MsgDiscovery>([discovery](MsgDiscovery& m) {
                          discovery(m);
                          m.m_Target = Sequential(0xa0);
                      }),
                      std::string("01 80 ") + kTargetBytes + " " + discoveryPayload });
        // The second byte also tells queries from replies: queries carry 0x40 and replies 0x20,
        // while messages that are neither have neither bit.
        v.push_back({ "query_description", Make<MsgQueryDescription>([](auto& m) {
                          m.m_RequestNumber = 5;
                          m.m_FirstValue = 6;
                          m.m_SecondValue = 7;
                      }),
                      "02 40 04 00 05 00 00 00 06 00 00 00 07 00 00 00" });
        // The 16-bit value goes out before the request number, and the data is preceded by its
        // length, here 2. Unlike a string, raw data has no closing zero to count.
        v.push_back({ "description_reply", Make<MsgDescriptionReply>([](auto& m) {
                          m.m_Value16 = 0x0102;
                          m.m_RequestNumber = 5;
                          const uint8_t d[] = { 0xaa, 0xbb };
                          m.m_Description.append(d, 2);
                      }),
                      "03 20 04 00 02 01 05 00 00 00 02 00 00 00 aa bb" });
        v.push_back({ "description_changed", Make<MsgDescriptionChanged>([](auto& m) {
                          for (int i = 0; i < 16; ++i)
                              m.m_Bytes[i] = (uint8_t) i;
                      }),
                      std::string("04 00 04 00 ") + kIdBytes });
        // The word after the two key halves tells the receiver how to read the rest: 1 means a
        // string follows, 0 a 32-bit number, as in the next entry.
        v.push_back({ "param_change_text", Make<MsgParamChange>([](auto& m) {
                          m.m_KeyLow = 1;
                          m.m_KeyHigh = 2;
                          m.m_IsText = true;
                          m.m_Text = "x";
                      }),
                      "05 00 04 00 01 00 00 00 02 00 00 00 01 00 00 00 02 00 00 00 'x' 00" });
        v.push_back({ "param_change_number", Make<MsgParamChange>([](auto& m) {
                          m.m_KeyLow = 1;
                          m.m_KeyHigh = 2;
                          m.m_Value = 9;
                      }),
                      "05 00 04 00 01 00 00 00 02 00 00 00 00 00 00 00 09 00 00 00" });
        v.push_back({ "param_update", Make<MsgParamUpdate>([](auto& m) {
                          for (int i = 0; i < 16; ++i)
                              m.m_Source[i] = 0xee;
                          auto* p = new ParameterValue();
                          p->m_Kind = 3;
                          // The 64-bit key is coded low half first, so 0x10 comes before 0x20 in
                          // the bytes.
                          p->m_Key = 0x10 | (uint64_t(0x20) << 32);
                          p->m_Value = 7;
                          p->m_Text = "v";
                          m.m_Values.add(p);
                      }),
                      "06 00 04 00 ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee ee 01 00 00 00"
                      " 41 f0 03 00 10 00 00 00 20 00 00 00 07 00 00 00 02 00 00 00 'v' 00" });
        v.push_back({ "reclaim", Make<MsgReclaimParamValues>([](auto&) {}), "07 00 04 00" });
        v.push_back({ "query_resource", Make<MsgQueryResource>([](auto& m) {
                          m.m_RequestNumber = 2;
                          m.m_ResourceID = 9;
                      }),
                      "08 40 04 00 02 00 00 00 09 00 00 00" });
        // Two words of 1 stand before the single data byte although the filler sets just the data,
        // so the message's own code or defaults supply them.
        v.push_back({ "resource_reply", Make<MsgResourceReply>([](auto& m) {
                          m.m_RequestNumber = 2;
                          m.m_ResourceID = 9;
                          const uint8_t d[] = { 1 };
                          m.m_Data.append(d, 1);
                      }),
                      "09 20 04 00 02 00 00 00 09 00 00 00 01 00 00 00 01 00 00 00 01" });
        // The four different bytes of the challenge make the byte order visible: 0x11223344
        // becomes 44 33 22 11.
        v.push_back({ "query_auth", Make<MsgQueryAuthID>([](auto& m) {
                          m.m_RequestNumber = 2;
                          m.m_Challenge = 0x11223344;
                          m.m_KeyA = 5;
                          m.m_KeyB = 6;
                      }),
                      "0a 40 04 00 02 00 00 00 44 33 22 11 05 00 00 00 06 00 00 00" });
        v.push_back({ "auth_reply", [] { return std::unique_ptr<BaseMsg>(new MsgAuthIDReply(2, "n", 0x10)); },
                      "0b 20 04 00 02 00 00 00 02 00 00 00 'n' 00 10 00 00 00" });
        v.push_back({ "query_control", Make<MsgQueryControlAccess>([](auto& m) {
                          m.m_RequestNumber = 3;
                          m.m_FirstWord = 1;
                          m.m_SecondWord = 2;
                      }),
                      "0c 40 04 00 03 00 00 00 01 00 00 00 02 00 00 00" });
        // The granted flag takes two bytes here, while the text flag of a parameter change takes
        // four.
        v.push_back({ "control_reply", Make<MsgControlAccessReply>([](auto& m) {
                          m.m_RequestNumber = 3;
                          m.m_Granted = true;
                      }),
                      "0d 20 04 00 03 00 00 00 01 00" });
        // Query and target bits combine in the second byte: 0x40 | 0x80 = 0xc0. The parameter 257
        // is 0x101 and so fills two bytes with 01.
        v.push_back(
            { "query_file_info_target", Make<MsgQueryFileInfo>([](auto& m) {
                  m.m_Target = Sequential(0xa0);
                  m.m_RequestNumber = 4;
                  m.m_Form = 2;
                  m.m_FirstParameter = 257;
                  m.m_SecondParameter = 1;
              }),
              std::string("0e c0 ") + kTargetBytes + " 04 00 04 00 00 00 02 00 00 00 01 01 00 00 01 00 00 00" });
        // The size 50000 is 0xC350, coded as 50 c3 00 00.
        v.push_back({ "file_info_reply", Make<MsgFileInfoReply>([](auto& m) {
                          m.m_QueryRequestNumber = 4;
                          m.m_FileID = 0x55;
                          m.m_FileSize = 50000;
                      }),
                      "0f 20 04 00 04 00 00 00 55 00 00 00 50 c3 00 00" });
        v.push_back({ "query_file_chunk", Make<MsgQueryFileChunk>([](auto& m) {
                          m.m_RequestNumber = 6;
                          m.m_FileID = 0x55;
                          m.m_Offset = 960;
                      }),
                      "10 40 04 00 06 00 00 00 55 00 00 00 c0 03 00 00" });
        // The reply repeats the request number, file ID and offset of the query above, 960 =
        // 0x3C0, before the length and the data.
        v.push_back({ "file_chunk_reply", Make<MsgFileChunkReply>([](auto& m) {
                          m.m_QueryRequestNumber = 6;
                          m.m_FileID = 0x55;
                          m.m_Offset = 960;
                          const uint8_t d[] = { 0xde, 0xad };
                          m.m_Data.append(d, 2);
                      }),
                      "11 20 04 00 06 00 00 00 55 00 00 00 c0 03 00 00 02 00 00 00 de ad" });
        v.push_back({ "firmware_update", Make<MsgFirmwareUpdate>([](auto& m) {
                          m.m_ImageVersion = 1;
                          m.m_TargetModelCode = 2;
                          m.m_ImageLength = 3;
                          m.m_ImageCheck = 4;
                          m.m_FileID = 5;
                      }),
                      "12 00 04 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00" });
        v.push_back({ "reset", Make<MsgReset>([](auto&) {}), "13 00 04 00" });
        v.push_back({ "file_upload_request", Make<MsgFileUploadRequest>([](auto& m) {
                          m.m_Purpose = 1;
                          m.m_FileSize = 2;
                          m.m_ContentCheck = 3;
                          m.m_FileID = 4;
                      }),
                      "14 00 04 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00" });
        v.push_back({ "query_version", [] { return std::unique_ptr<BaseMsg>(new MsgQueryVersionInfo(7)); },
                      "15 40 04 00 07 00 00 00" });
        // The 64-bit value goes out as one little-endian number: 0x0000000300010002 gives 02 00 01
        // 00 and then 03 00 00 00.
        v.push_back({ "version_reply", Make<MsgVersionInfoReply>([](auto& m) {
                          m.m_RequestNumber = 7;
                          m.m_VersionInfo = 0x00010002ull | (3ull << 32);
                      }),
                      "16 20 04 00 07 00 00 00 02 00 01 00 03 00 00 00" });
        v.push_back({ "query_gps", Make<MsgQueryGeneralPurposeString>([](auto& m) {
                          m.m_RequestNumber = 8;
                          m.m_StringID = 0x8000104;
                      }),
                      "17 40 04 00 08 00 00 00 04 01 00 08" });
        v.push_back({ "gps", [] { return std::unique_ptr<BaseMsg>(new MsgGeneralPurposeString(0x8000001, "dev")); },
                      "18 00 04 00 01 00 00 08 04 00 00 00 'dev' 00" });
        // The text is left unset on purpose of the vector: it still takes five bytes, a length of
        // 1 and the closing zero.
        v.push_back({ "gps_reply", Make<MsgGeneralPurposeStringReply>([](auto& m) {
                          m.m_RequestNumber = 8;
                          m.m_StringID = 0x8000001;
                      }),
                      "19 20 04 00 08 00 00 00 01 00 00 08 01 00 00 00 00" });
        v.push_back({ "query_indexed_gps", Make<MsgQueryIndexedGeneralPurposeString>([](auto& m) {
                          m.m_RequestNumber = 9;
                          m.m_StringID = 1;
                          m.m_Index = 2;
                      }),
                      "1a 40 04 00 09 00 00 00 01 00 00 00 02 00 00 00" });
        v.push_back({ "indexed_gps",
                      [] { return std::unique_ptr<BaseMsg>(new MsgIndexedGeneralPurposeString(1, 2, "t")); },
                      "1b 00 04 00 01 00 00 00 02 00 00 00 02 00 00 00 't' 00" });
        v.push_back({ "indexed_gps_reply", Make<MsgIndexedGeneralPurposeStringReply>([](auto& m) {
                          m.m_RequestNumber = 9;
                          m.m_StringID = 1;
                          m.m_Index = 2;
                          m.m_Text = "t";
                      }),
                      "1c 20 04 00 09 00 00 00 01 00 00 00 02 00 00 00 02 00 00 00 't' 00" });
        // The first two bytes form one little-endian number, 0x03f0 here, so the type of this
        // message does not fit in the first byte alone.
        v.push_back({ "test", Make<MsgTest>([](auto& m) {
                          m.m_Value16 = 0x0102;
                          m.m_First = 3;
                          m.m_Second = 4;
                      }),
                      "f0 03 04 00 02 01 03 00 00 00 04 00 00 00" });
        // An extension message without a payload ends after its tag and kind. Extensions append
        // their own fields behind these bytes, as the take-control claim does with its three
        // strings.
        v.push_back({ "extension",
                      [] { return std::unique_ptr<BaseMsg>(new BaseApplicationExtensionMsg("SCEEXT", 1)); },
                      "00 04 04 00 07 00 00 00 'SCEEXT' 00 01 00 00 00" });
        return v;
    }();
    return vectors;
}

} // namespace golden
