/*
 * Checks the front I/O settings of each device type, from construction to native record. The
 * device type passed to the constructor decides the item type, the set of microphones and the
 * shape of the record. Wireless users are kept as plain names, so usage search, rename and
 * deletion work on strings, and the names are resolved against a user list when the record is
 * created. Comparison and hash are tested side by side because they do not cover the same fields.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/native/DM_IOSetting.h"

using configtest::compact;
using configtest::RecordingDocument;
using configtest::written;

namespace
{
// Holds the microphone values that vary by kind; release time, threshold and output limit are the
// same for every kind and are checked directly in the loop.
struct MicValues
{
    int kind;
    bool electret, bandpassFilter, inputLimiter;
    int gain;
};
} // namespace

TEST(FrontSettings, MicrophonesByDeviceType)
{
    RecordingDocument document;
    const MicValues headset { 25, false, true, true, 46 }, gooseneck { 26, true, true, true, 40 },
        wireless { 27, false, true, false, 42 };
    struct Case
    {
        int deviceType, dataType;
        std::vector<MicValues> mics;
    };
    // Device types 77, 79 and 84 share item type 11, while 80 has the same microphones under item
    // type 10. Type 81 has none, which is valid and not an error.
    const Case cases[] = {
        { 77, 11, { headset, gooseneck } },
        { 79, 11, { headset, gooseneck } },
        { 84, 11, { headset, gooseneck } },
        { 80, 10, { headset, gooseneck } },
        { 78, 9, { headset } },
        { 255, 12, { wireless } },
        { 81, 24, {} },
    };
    for (const auto& c : cases)
    {
        KIOSettingsFront setting(&document, c.deviceType, "F");
        EXPECT_EQ(setting.GetItemType(), c.dataType) << c.deviceType;
        // Stops the test on a size mismatch, since the loop below indexes the expected list by the
        // position in the setting.
        ASSERT_EQ(setting.m_Mics.size(), (int) c.mics.size()) << c.deviceType;
        for (int i = 0; i < setting.m_Mics.size(); ++i)
        {
            const auto* mic = setting.m_Mics[i].get();
            const auto& want = c.mics[(size_t) i];
            EXPECT_EQ(mic->m_MicKind, want.kind);
            EXPECT_EQ(mic->m_Electret, want.electret);
            EXPECT_EQ(mic->m_BandpassFilter, want.bandpassFilter);
            EXPECT_EQ(mic->m_InputLimiter, want.inputLimiter);
            EXPECT_EQ(mic->m_Gain, want.gain);
            EXPECT_EQ(mic->m_VOXReleaseTime, 500);
            EXPECT_EQ(mic->m_VOXThreshold, -64);
            EXPECT_EQ(mic->m_OutputLimit, 0);
        }
    }
}

TEST(FrontSettings, WirelessUsers)
{
    RecordingDocument document;
    KIOSettingsFront setting(&document, DeviceType_KWLAN, "APP|IO");
    setting.m_KWLANUsers = { "A", "B", "A" };

    juce::StringArray usages;
    // "A" stands in the list twice but gives one usage line, and the same name asked for as a
    // channel gives none.
    setting.FindUsage(DT_WirelessUser, "A", usages);
    setting.FindUsage(DT_Channel, "A", usages);
    EXPECT_EQ(usages, juce::StringArray("I/O Settings 'APP IO', Wireless user"));

    setting.ChangeInternalName(DT_WirelessUser, "B", "C");
    EXPECT_EQ(setting.m_KWLANUsers, juce::StringArray({ "A", "C", "A" }));
    setting.AssetDeleted(DT_Channel, "A");
    // Removes both entries named "A"; the channel deletion before it left them alone.
    setting.AssetDeleted(DT_WirelessUser, "A");
    EXPECT_EQ(setting.m_KWLANUsers, juce::StringArray("C"));
    // This setting does not mark the document on a rename or deletion, unlike an interconnect
    // patch, whose tests count one mark per changed line.
    EXPECT_EQ(document.modifiedCount, 0);
}

TEST(FrontSettings, ComparisonAndHash)
{
    RecordingDocument document;
    KIOSettingsFront a(&document, 77, "F"), b(&document, 77, "F");
    // User names enter the hash but not the comparison here, so two settings can compare equal and
    // still hash differently.
    b.m_KWLANUsers = { "A" };
    EXPECT_TRUE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());

    b.m_KWLANUsers.clear();
    EXPECT_EQ(a.GetHash(), b.GetHash());
    b.m_Mics[1]->m_OutputLimit = 3;
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());
    b.m_Mics[1]->m_OutputLimit = 0;
    // The default flag counts in both the comparison and the hash.
    b.SetDefault(true);
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());

    // Types 77 and 80 start with the same microphones, so the device type itself must make the
    // content differ.
    KIOSettingsFront c(&document, 80, "F");
    EXPECT_FALSE(a.CompareDLBICustomContent(&c));
}

TEST(FrontSettings, NativeRecords)
{
    RecordingDocument document;
    // "bob" is listed twice on purpose, to show what a repeated native name does to the wireless
    // record below.
    DM_KWLANUserList users;
    for (auto name : { "bob", "ann", "bob" })
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { name, "" }));

    // The blocks take the microphone of their kind, wherever it stands in the array.
    KIOSettingsFront station(&document, 77, "SPST F IO Setting");
    station.m_Mics.swap(0, 1);
    // After the swap index 1 is the headset, so the gain of 50 belongs in the first block and the
    // limit of -6 in the second.
    station.m_Mics[1]->m_Gain = 50;
    station.m_Mics[0]->m_OutputLimit = -6;
    const auto headset = R"({"bpFlt":true,"inLim":true,"gain":50,"VOXRT":500,"VOXThd":-64,"outlim":0,"el":false})";
    const auto gooseneck = R"({"bpFlt":true,"inLim":true,"gain":40,"VOXRT":500,"VOXThd":-64,"outlim":-6,"el":true})";
    EXPECT_EQ(written(*station.Create_DM_IOSetting(&document, users)),
              compact(std::string(R"({"type":"spstF","name":"SPST F IO Setting","mics":[)") + headset + "," + gooseneck
                      + "]}"));
    // Without a document no record is made.
    EXPECT_EQ(station.Create_DM_IOSetting(nullptr, users), nullptr);

    KIOSettingsFront wall(&document, 80, "W");
    // Compares the first 33 characters, which end right after the "mics" key, because the block
    // contents are covered above.
    EXPECT_EQ(written(*wall.Create_DM_IOSetting(&document, users)).substr(0, 33),
              R"({"type":"wmbpF","name":"W","mics")");

    // A beltpack has one microphone and writes it as a single "mic" object instead of a "mics"
    // array.
    KIOSettingsFront beltpack(&document, 78, "BP IO Setting");
    beltpack.m_Mics[0]->m_VOXThreshold = -50;
    EXPECT_EQ(
        written(*beltpack.Create_DM_IOSetting(&document, users)),
        R"({"type":"bp","name":"BP IO Setting","mic":{"bpFlt":true,"inLim":true,"gain":46,"VOXRT":500,"VOXThd":-50,"outlim":0,"el":false}})");

    KIOSettingsFront wireless(&document, 255, "APP IO Setting");
    // The setting's order leads: "ann" matches once, "nobody" matches nothing and is dropped, and
    // "bob" matches both native entries, giving ann, bob, bob.
    wireless.m_KWLANUsers = { "ann", "nobody", "bob" };
    EXPECT_EQ(
        written(*wireless.Create_DM_IOSetting(&document, users)),
        R"({"type":"kwlan","name":"APP IO Setting","mic":{"bpFlt":true,"inLim":false,"gain":42,"VOXRT":500,"VOXThd":-64,"outlim":0,"el":false},"users":["ann","bob","bob"]})");

    // A device type without microphones has no native record either.
    EXPECT_EQ(KIOSettingsFront(&document, 81, "X").Create_DM_IOSetting(&document, users), nullptr);
}
