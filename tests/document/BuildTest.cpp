// Building the native model: the address plan, SDPs, the stamp decision and the document hash.
#include "tests/document/DocumentTestSupport.h"

#include <thread>

#include "model/config/KHash.h"
#include "model/native/DM_IOSettingRear.h"

using namespace documenttest;

namespace
{
// Folds the text into 32 bits as h = 31 * h + code point, starting from 0 and wrapping on
// overflow. It has to match the hash the build takes from the system name, or NameWithOctets finds
// wrong names. "AB" gives 31 * 65 + 66 = 2081.
juce::uint32 CodePointHash(const juce::String& text)
{
    juce::uint32 h = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        h = 31u * h + (juce::uint32) *p;
    return h;
}

/** A name whose derived third and fourth octets are the given ones. */
juce::String NameWithOctets(int third, int fourth)
{
    // There is no upper bound: the loop ends only when a name matches both octets. They allow
    // 65536 combinations, so tens of thousands of names may be tried.
    for (int i = 0;; ++i)
    {
        const auto name = "System " + juce::String(i);
        const auto h = CodePointHash(name);
        // For "Studio A" the hash 0x73ADF497 gives 0xF4 ^ 0x73 = 0x87 = 135 and 0x97 ^ 0xAD = 0x3A
        // = 58, hence the addresses ending in .135.58.
        if ((int) (((h >> 8) ^ (h >> 24)) & 0xFF) == third && (int) ((h ^ (h >> 16)) & 0xFF) == fourth)
            return name;
    }
}

// Reads the address from the built native channel, not from the document's item, so a test sees
// what the build carried over. A channel that is not a partyline gives an empty string; the index
// must lie within the list.
juce::String ChannelAddress(const SystemFile& document, int index)
{
    const auto& channels = document.GetNativeModel().channels;
    if (auto* partyline = dynamic_cast<const DM_Partyline*>(channels[(size_t) index].get()))
        return partyline->multicastAddress.ToString();
    return {};
}
} // namespace

class BuildTest : public DocumentTest
{
protected:
    // The base class constructor creates the timers, the bus and the working-mode monitor, so they
    // exist before this document, and this reference is released before they go.
    SystemFile::Ptr m_Document { new SystemFile() };
};

TEST_F(BuildTest, AddressPlanOfStudioA)
{
    EXPECT_EQ(CodePointHash("Studio A"), 0x73ADF497u);
    m_Document->m_SystemName = "Studio A";
    m_Document->SetSpeakerStationOption(SystemFile::UseAnalogInputs, false);
    m_Document->AddNewAsset(DT_Channel);
    m_Document->AddNewAsset(DT_Channel);
    m_Document->AddNewAsset(DT_PublicAddress);
    m_Document->AddNewAsset(DT_TTMGroup);
    m_Document->m_TTMGroups.GetItem(0)->m_TalkToAll = true;
    m_Document->AddNewAsset(DT_ProgramInput); // AES67: keeps its address, takes no number
    m_Document->m_ProgramSources.GetItem(0)->m_MulticastAddress = "239.99.0.1";
    m_Document->m_ProgramSources.GetItem(0)->Set(KProgramSource::ValueSDP, "v=0");
    m_Document->SetSpeakerStationOption(SystemFile::UseAnalogInputs, true);
    m_Document->AddNewAsset(DT_ProgramInput); // own device

    m_Document->BuildNativeDataModel(false);

    EXPECT_EQ(m_Document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.253.135.58");
    EXPECT_EQ(m_Document->m_Partylines.GetItem(1)->m_MulticastAddress, "239.252.135.58");
    EXPECT_EQ(m_Document->m_PublicAddresses.GetItem(0)->m_MulticastAddress, "239.30.135.58");
    EXPECT_EQ(m_Document->m_TTMGroups.GetItem(0)->m_MulticastAddress, "239.20.135.58");
    EXPECT_EQ(m_Document->m_ProgramSources.GetItem(0)->m_MulticastAddress, "239.99.0.1");
    // This source is second in the list but gets the first number, 0, because the AES67 source
    // before it used none up.
    EXPECT_EQ(m_Document->m_ProgramSources.GetItem(1)->m_MulticastAddress, "239.0.135.58");
    EXPECT_EQ(ChannelAddress(*m_Document, 0), "239.253.135.58");
    EXPECT_TRUE(m_Document->IsNativeModelUpToDate());
    EXPECT_EQ(m_Document->GetSanityCheckReport(), "");
}

TEST_F(BuildTest, TheReservedAddressIsSkipped)
{
    m_Document->m_SystemName = NameWithOctets(29, 2);
    for (int i = 0; i < 53; ++i)
        m_Document->m_Partylines.Add(new KPartyline(m_Document.get(), "PL " + juce::String(i)));
    m_Document->BuildNativeDataModel(false);

    const auto suffix = ".29.2";
    EXPECT_EQ(m_Document->m_Partylines.GetItem(50)->m_MulticastAddress, "239.203" + juce::String(suffix));
    EXPECT_EQ(m_Document->m_Partylines.GetItem(51)->m_MulticastAddress, "239.201" + juce::String(suffix));
    EXPECT_EQ(m_Document->m_Partylines.GetItem(52)->m_MulticastAddress, "239.200" + juce::String(suffix));
}

// TTM groups have ten numbers, 239.20 to 239.29. The eleventh finds none left and the assignment
// stops there instead of going on with the next kind, so the items not reached keep what they
// held.
TEST_F(BuildTest, AFullKindEndsTheWholeAssignment)
{
    m_Document->m_SystemName = "Main";
    for (int i = 0; i < 11; ++i)
        m_Document->m_TTMGroups.Add(new KTTMGroup(m_Document.get(), "T" + juce::String(i)));
    m_Document->AddNewAsset(DT_ProgramInput);
    m_Document->m_TTMGroups.GetItem(10)->m_MulticastAddress = "kept";
    m_Document->BuildNativeDataModel(false);
    EXPECT_TRUE(m_Document->m_TTMGroups.GetItem(9)->m_MulticastAddress.startsWith("239.29."));
    EXPECT_EQ(m_Document->m_TTMGroups.GetItem(10)->m_MulticastAddress, "kept");
    // Own-device program sources come after the groups: they are not reached.
    EXPECT_EQ(m_Document->m_ProgramSources.GetItem(0)->m_MulticastAddress, "");
}

TEST_F(BuildTest, ManualAssetAddressesAreNeverChanged)
{
    m_Document->m_SystemName = "Main";
    m_Document->AddNewAsset(DT_Channel);
    m_Document->m_Partylines.GetItem(0)->m_MulticastAddress = "239.160.1.1";
    m_Document->m_ManualIPForAssets = true;
    m_Document->BuildNativeDataModel(true);
    EXPECT_EQ(m_Document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.160.1.1");
}

// With this system name both hashes are a fixed constant, although a channel and a public address
// were added. The addresses are still derived from the name as usual.
TEST_F(BuildTest, FactoryDefaultInAnyLetterCase)
{
    m_Document->m_SystemName = "Factory Default Configuration";
    m_Document->AddNewAsset(DT_Channel);
    m_Document->AddNewAsset(DT_PublicAddress);
    m_Document->BuildNativeDataModel(false);

    EXPECT_EQ(m_Document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.253.187.201");
    EXPECT_EQ(m_Document->GetNativeModel().comparisonHash, SystemFile::factoryDefaultHash);
    EXPECT_EQ(m_Document->GetNativeModel().conformanceHash, SystemFile::factoryDefaultHash);
    EXPECT_TRUE(
        m_Document->m_PublicAddresses.GetItem(0)->m_SDP.contains("\r\ns=PA 1 (Factory Default Configuration)\r\n"));
}

// The bar in the internal name becomes a space in the stream name. The whole SDP is compared, so
// line order and the missing break at the end count too.
TEST_F(BuildTest, PublicAddressStreamNameAndSDP)
{
    m_Document->m_SystemName = "Main";
    // A negative domain passes into the ts-refclk line unchanged, while the clock-domain line
    // keeps its 0.
    m_Document->m_PTPDomain = -3;
    m_Document->m_PublicAddresses.Add(new KPublicAddress(m_Document.get(), "PA|1"));
    m_Document->BuildNativeDataModel(false);

    auto address = m_Document->m_PublicAddresses.GetItem(0);
    EXPECT_EQ(address->m_StreamName, "PA 1 (Main)");
    EXPECT_EQ(address->m_SDP,
              "v=0\r\no=- 5 0 IN IP4 0.0.0.0\r\ns=PA 1 (Main)\r\nt=0 0\r\na=clock-domain:PTPv2 0\r\n"
              "m=audio 5004 RTP/AVP 96\r\nc=IN IP4 "
                  + address->m_MulticastAddress
                  + "/1\r\na=rtpmap:96 L16/48000/1\r\na=recvonly\r\na=framecount:48\r\na=sync-time:0\r\n"
                    "a=ptime:1\r\na=ts-refclk:ptp=IEEE1588-2008:02-00-00-FF-FE-00-00-00:-3\r\n"
                    "a=mediaclk:direct=0");
}

TEST_F(BuildTest, LineBreaksInNamesCannotAddSDPLines)
{
    m_Document->m_SystemName = "Main\r\na=inject:1";
    m_Document->m_PublicAddresses.Add(new KPublicAddress(m_Document.get(), "PA\n1\r\nm=video"));
    m_Document->BuildNativeDataModel(false);

    const auto& sdp = m_Document->m_PublicAddresses.GetItem(0)->m_SDP;
    // Each of the two characters splits on its own, so a CR LF pair leaves an empty token between
    // lines. Counting the non-empty ones gives the 14 lines of the template.
    const auto lines = juce::StringArray::fromTokens(sdp, "\r\n", "");
    int nonEmpty = 0;
    for (auto& line : lines)
        nonEmpty += line.isNotEmpty() ? 1 : 0;
    EXPECT_EQ(nonEmpty, 14) << sdp;
    EXPECT_FALSE(sdp.contains("\na=inject")) << sdp;
    EXPECT_FALSE(sdp.contains("\nm=video")) << sdp;
    EXPECT_FALSE(m_Document->m_PublicAddresses.GetItem(0)->m_StreamName.containsAnyOf("\r\n"));
}

// The time stamp and the modified flag are decided separately: a forced build renews the stamp,
// yet the document stays unmodified as long as its hash is the same.
TEST_F(BuildTest, StampDecision)
{
    // A new empty system has no first asset address: new stamp, and modified because the hash was 0.
    SystemFile::Ptr fresh = new SystemFile();
    ASSERT_FALSE(fresh->IsModified());
    fresh->BuildNativeDataModel(false);
    EXPECT_NE(fresh->GetNativeModel().modificationTime, "");
    EXPECT_TRUE(fresh->IsModified());

    // An unchanged document whose first address is complete keeps its stamp, unless forced.
    m_Document->m_SystemName = "Main";
    m_Document->AddNewAsset(DT_Channel);
    const auto file = Folder().getChildFile("Main.rlns");
    ASSERT_TRUE(m_Document->SaveToJSONFile(file, false));

    SystemFile::Ptr loaded = new SystemFile();
    ASSERT_TRUE(loaded->LoadFromJSONFile(file, true));
    const auto stamp = loaded->GetNativeModel().modificationTime;
    const auto hash = loaded->GetNativeModel().comparisonHash;
    loaded->BuildNativeDataModel(false);
    EXPECT_EQ(loaded->GetNativeModel().modificationTime, stamp);
    EXPECT_EQ(loaded->GetNativeModel().comparisonHash, hash);
    EXPECT_FALSE(loaded->IsModified());

    // Lets the clock move on, as a stamp taken in the same tick would equal the old one.
    juce::Thread::sleep(5);
    loaded->BuildNativeDataModel(true);
    EXPECT_NE(loaded->GetNativeModel().modificationTime, stamp);
    EXPECT_EQ(loaded->GetNativeModel().comparisonHash, hash); // same content, same hash
    EXPECT_FALSE(loaded->IsModified());
}

TEST_F(BuildTest, DocumentHash)
{
    // An empty name gives mix (0x5EED, 0) after the first two steps.
    EXPECT_EQ(KHash::Mix(0x5EED, 0), 0x9E4F1259u);

    m_Document->m_SystemName = "Main";
    m_Document->AddNewAsset(DT_Channel);
    m_Document->BuildNativeDataModel(true);
    const auto hash = m_Document->GetNativeModel().comparisonHash;
    EXPECT_EQ(hash, m_Document->GetNativeModel().conformanceHash);
    // The limit is 2^27, so the hash of this document has to fit in 27 bits.
    EXPECT_LT(hash, 0x08000000u);

    // What counts and what does not.
    m_Document->m_UsingSpeakerStations = true;
    m_Document->AddNewIOSettingsFront(78);
    m_Document->BuildNativeDataModel(true);
    const auto withSetting = m_Document->GetNativeModel().comparisonHash;
    EXPECT_NE(withSetting, hash);
    // Renaming a fixed channel and creating a device-defaults entry must not count, so the hash
    // stays at the value taken just before.
    m_Document->m_FixedChannels.GetItem(0)->SetInternalName(m_Document.get(), "Kill");
    m_Document->GetDeviceDefaults(78);
    m_Document->BuildNativeDataModel(true);
    EXPECT_EQ(m_Document->GetNativeModel().comparisonHash, withSetting);
}

TEST_F(BuildTest, InterconnectsOnlyWithTheConnectOption)
{
    m_Document->SetUsingDevice(77, true);
    ASSERT_EQ(m_Document->m_InterconnectPatches.GetCount(), 1);
    m_Document->BuildNativeDataModel(false);
    EXPECT_TRUE(m_Document->GetNativeModel().interConnects.empty());

    m_Document->SetSpeakerStationOption(SystemFile::UseMorvekConnect2, true);
    m_Document->BuildNativeDataModel(false);
    EXPECT_EQ(m_Document->GetNativeModel().interConnects.size(), 1u);
    // Option 6 adds a patch only to a document without one.
    m_Document->SetSpeakerStationOption(SystemFile::UseMorvekConnect, true);
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetCount(), 1);
}

// Device defaults are created at the first request and handed out again after that. Types 84 and
// 77 share one entry, and the built model has four entries although the test requested only two
// different ones.
TEST_F(BuildTest, DeviceDefaultsAndTheWirelessOption)
{
    auto first = m_Document->GetDeviceDefaults(78);
    EXPECT_EQ(m_Document->GetDeviceDefaults(78), first);
    EXPECT_EQ(m_Document->m_DeviceDefaults.size(), 1);
    EXPECT_EQ(m_Document->GetDeviceDefaults(84), m_Document->GetDeviceDefaults(77));
    m_Document->BuildNativeDataModel(false);
    ASSERT_EQ(m_Document->GetNativeModel().deviceDefaults.size(), 4u);
    EXPECT_EQ(m_Document->GetNativeModel().deviceDefaults[0]->type, (uint32_t) DM_DK_BP);
    EXPECT_EQ(m_Document->GetNativeModel().deviceDefaults[3]->type, (uint32_t) DM_DK_WMBP);

    m_Document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    m_Document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    EXPECT_EQ(m_Document->GetRoleList(255)->GetCount(), 1);
    EXPECT_EQ(m_Document->GetIOSettingsFrontList(255)->GetCount(), 1);
    EXPECT_TRUE(m_Document->m_KWLANConfig.m_UsingKWLAN);
    m_Document->ClearModifiedFlag();
    m_Document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    EXPECT_TRUE(m_Document->IsModified());
}

TEST_F(BuildTest, RecordNumbersOfDocumentsOnTwoThreadsDoNotInterfere)
{
    // Two threads load and build documents at once; every model numbers its records from 0.
    for (int i = 0; i < 20; ++i)
        m_Document->m_Partylines.Add(new KPartyline(m_Document.get(), "PL " + juce::String(i)));
    m_Document->AddNewRole(78);
    const auto file = Folder().getChildFile("many.rlns");
    ASSERT_TRUE(m_Document->SaveToJSONFile(file, true));

    std::atomic<int> faults { 0 };
    // Captures by reference, so both threads must be joined before the test returns. Each round
    // has its own document; the shared file is only read.
    const auto work = [&] {
        for (int round = 0; round < 30; ++round)
        {
            SystemFile::Ptr document = new SystemFile();
            if (! document->LoadFromJSONFile(file, false))
                ++faults;
            // The first pass checks the model that loading produced, the second the one the first
            // pass rebuilt.
            for (int pass = 0; pass < 2; ++pass)
            {
                int expected = 0;
                // The type is tested first, so the expected number advances only at partylines.
                // With 20 of them the ids must run from 0 to 19 in order; a counter shared between
                // the threads would break the sequence.
                for (auto& channel : document->GetNativeModel().channels)
                    if (channel->type == DM_CT_Partyline && channel->id != expected++)
                        ++faults;
                document->BuildNativeDataModel(true);
            }
        }
    };
    std::thread first(work), second(work);
    first.join();
    second.join();
    EXPECT_EQ(faults.load(), 0);
}
