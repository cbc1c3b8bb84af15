/*
 * Checks the default settings of four device kinds and the native records made from them. One test
 * serializes untouched defaults and compares the whole text, which fixes key names, key order and
 * built-in values. The other sets fields to chosen numbers, calls Create_DM_DeviceDefault and
 * casts the result to the concrete record to read them back. A new field therefore needs attention
 * in both tests: its default and key in the first, its copying in the second.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/config/KBeltpackDefault.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"
#include "model/native/DM_DeviceDefault.h"

using configtest::compact;
using configtest::RecordingDocument;
using configtest::written;

namespace
{
// Builds the text of 32 zero faders; the first has no leading comma, so the array holds 31 commas.
std::string zeros()
{
    std::string text = "[";
    for (int i = 0; i < 32; ++i)
        text += i == 0 ? "0" : ",0";
    return text + "]";
}
} // namespace

TEST(DeviceDefaults, BuiltInRecordsInTheDocumentsOrder)
{
    RecordingDocument document;
    const KDeviceDefaults::Ptr defaults[] = { new KBeltpackDefault(&document), new KSpeakerStationDefault(&document),
                                              new KWLANDefault(&document), new KWMBeltpackDefault(&document) };
    // Runs parallel to the array above: entry i is the device type expected from defaults[i], so
    // the two must be reordered together.
    const int deviceTypes[] = { 78, 77, 255, 80 };

    std::string all = "[";
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(defaults[i]->GetDeviceType(), deviceTypes[i]);
        all += (i == 0 ? "" : ",") + written(*defaults[i]->Create_DM_DeviceDefault());
    }
    all += "]";

    const auto faders = zeros();
    // The records differ in their keys as well as their values. The kwlan record has no master
    // volume and starts its sidetone at -63 instead of -12, and the screen flip appears for bp and
    // wmbp but not for spst.
    const auto expected =
        "["
        R"({"type":"bp","volMstOut":-12,"volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,"dspScrFlp":false,"volPLFds":)"
        + faders + "},"
        + R"({"type":"spst","volMstOutSpk":-12,"volMstOutHs":-12,"volMstOutExtSpk1":-12,"volMstOutExtSpk2":-12,"volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,"volPLFds":)"
        + faders + "}," + R"({"type":"kwlan","volSTFd":-63,"volPgmFd":-18,"volBzFd":-24,"volPLFds":)" + faders + "},"
        + R"({"type":"wmbp","volMstOutSpk":-12,"volMstOutHs":-12,"volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,"dspScrFlp":false,"volPLFds":)"
        + faders + "}]";
    EXPECT_EQ(all, compact(expected));
}

TEST(DeviceDefaults, EveryFieldIsCopied)
{
    RecordingDocument document;
    KSpeakerStationDefault station(&document);
    // Every fader gets its own value, from 0 - 40 = -40 to 31 - 40 = -9, so checking both ends
    // reveals a shifted or shortened copy.
    for (int i = 0; i < 32; ++i)
        station.m_PartylineFaders[(size_t) i] = i - 40;
    // The numbers 1 to 7 are all different, so two swapped fields cannot pass unnoticed.
    station.m_SpeakerMasterVolume = 1;
    station.m_HeadsetMasterVolume = 2;
    station.m_ExtSpeaker1MasterVolume = 3;
    station.m_ExtSpeaker2MasterVolume = 4;
    station.m_SidetoneFader = 5;
    station.m_ProgramFader = 6;
    station.m_BuzzerFader = 7;
    auto record = station.Create_DM_DeviceDefault();
    // The cast pointer only borrows the record; the smart pointer above still owns it.
    auto* spst = dynamic_cast<DM_DeviceDefault_SPST*>(record.get());
    ASSERT_NE(spst, nullptr);
    EXPECT_EQ(spst->partylineFaders[0], -40);
    EXPECT_EQ(spst->partylineFaders[31], -9);
    EXPECT_EQ(spst->masterOutputSpeaker, 1);
    EXPECT_EQ(spst->masterOutputHeadset, 2);
    EXPECT_EQ(spst->masterOutputExtSpeaker1, 3);
    EXPECT_EQ(spst->masterOutputExtSpeaker2, 4);
    EXPECT_EQ(spst->sidetoneFader, 5);
    EXPECT_EQ(spst->programFader, 6);
    EXPECT_EQ(spst->buzzerFader, 7);
    // A speaker station has no screen flip, so the key must be absent, not written as false.
    EXPECT_EQ(written(*record).find("dspScrFlp"), std::string::npos);

    KBeltpackDefault beltpack(&document);
    beltpack.m_ScreenFlipped = true;
    beltpack.m_MasterOutputVolume = -1;
    // Index 31 is the last fader and shows that the copy reaches the end of the array.
    beltpack.m_PartylineFaders[31] = 9;
    auto bp = beltpack.Create_DM_DeviceDefault();
    auto* bpRecord = dynamic_cast<DM_DeviceDefault_BP*>(bp.get());
    ASSERT_NE(bpRecord, nullptr);
    EXPECT_TRUE(bpRecord->screenFlipped);
    EXPECT_EQ(bpRecord->masterOutput, -1);
    EXPECT_EQ(bpRecord->partylineFaders[31], 9);

    KWMBeltpackDefault wall(&document);
    wall.m_ScreenFlipped = true;
    wall.m_HeadsetMasterVolume = -30;
    wall.m_PartylineFaders[5] = -5;
    // Here release takes the record away from its smart pointer, so the delete after the checks
    // has to free it.
    auto* wmbp = dynamic_cast<DM_DeviceDefault_WMBP*>(wall.Create_DM_DeviceDefault().release());
    ASSERT_NE(wmbp, nullptr);
    EXPECT_TRUE(wmbp->screenFlipped);
    EXPECT_EQ(wmbp->masterOutputHeadset, -30);
    EXPECT_EQ(wmbp->partylineFaders[5], -5);
    delete wmbp;

    KWLANDefault wireless(&document);
    // Differs from the built-in -63, so a record filled with defaults would fail the check.
    wireless.m_SidetoneFader = -1;
    wireless.m_PartylineFaders[0] = 3;
    auto kwlan = wireless.Create_DM_DeviceDefault();
    auto* kwlanRecord = dynamic_cast<DM_DeviceDefault_KWLAN*>(kwlan.get());
    ASSERT_NE(kwlanRecord, nullptr);
    EXPECT_EQ(kwlanRecord->sidetoneFader, -1);
    EXPECT_EQ(kwlanRecord->partylineFaders[0], 3);
}
