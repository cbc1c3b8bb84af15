// What the next build writes, computed without writing: it must agree with the build itself and must not
// let a name or an address text add lines to a stream description.
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/FixtureDocuments.h"

using namespace documenttest;

namespace
{
// Compute and Stored results are compared list against list, so both must fill them in the same
// order: partylines, public addresses, TTM groups, program sources. Stream names and SDPs have one
// entry per public address.
struct Expected
{
    juce::StringArray addresses;
    juce::StringArray streamNames;
    juce::StringArray sdps;
};

template <class List>
void AddAddresses(const SystemFile& document, const List& items, juce::StringArray& out)
{
    for (auto* item : items)
        out.add(document.ComputeMulticastAddress(*item));
}

// Takes a const document and asks the compute methods for each value, whereas Stored reads the
// fields. Comparing the two tells what the next build would write from what is there now.
Expected Compute(const SystemFile& document)
{
    Expected e;
    AddAddresses(document, document.m_Partylines, e.addresses);
    AddAddresses(document, document.m_PublicAddresses, e.addresses);
    AddAddresses(document, document.m_TTMGroups, e.addresses);
    AddAddresses(document, document.m_ProgramSources, e.addresses);
    for (auto* address : document.m_PublicAddresses)
    {
        const auto stream = document.ComputePublicAddressStream(*address);
        e.streamNames.add(stream.streamName);
        e.sdps.add(stream.sdp);
    }
    return e;
}

Expected Stored(const SystemFile& document)
{
    Expected e;
    for (auto* item : document.m_Partylines)
        e.addresses.add(item->m_MulticastAddress);
    for (auto* item : document.m_PublicAddresses)
        e.addresses.add(item->m_MulticastAddress);
    for (auto* item : document.m_TTMGroups)
        e.addresses.add(item->m_MulticastAddress);
    for (auto* item : document.m_ProgramSources)
        e.addresses.add(item->m_MulticastAddress);
    for (auto* address : document.m_PublicAddresses)
    {
        e.streamNames.add(address->m_StreamName);
        e.sdps.add(address->m_SDP);
    }
    return e;
}

// Splits at line feeds only, which gives one token more than there are breaks. The last SDP line
// has no break after it, so this is the number of lines.
int CountLines(const juce::String& sdp)
{
    return juce::StringArray::fromTokens(sdp, "\n", "").size();
}
} // namespace

class DerivedStreamTest : public DocumentTest
{
};

TEST_F(DerivedStreamTest, ComputationAndBuildAgreeInBothAddressModes)
{
    for (const bool manual : { false, true })
    {
        SCOPED_TRACE(manual ? "manual asset addresses" : "derived asset addresses");
        auto document = MakeLargeDocument();
        document->m_ManualIPForAssets = manual;
        document->m_PublicAddresses.GetItem(1)->m_MulticastAddress = "239.77.1.2";
        document->m_Partylines.GetItem(0)->m_MulticastAddress = "239.160.1.1";

        // Taken before computing, so the comparisons below can show that Compute left the stored
        // addresses and SDPs untouched.
        const auto before = Stored(*document);
        const auto computed = Compute(*document);
        // Computing writes nothing.
        EXPECT_EQ(Stored(*document).addresses, before.addresses);
        EXPECT_EQ(Stored(*document).sdps, before.sdps);

        document->BuildNativeDataModel(false);
        const auto built = Stored(*document);
        EXPECT_EQ(computed.addresses, built.addresses);
        EXPECT_EQ(computed.streamNames, built.streamNames);
        EXPECT_EQ(computed.sdps, built.sdps);
        ASSERT_EQ(built.sdps.size(), 2);
        if (manual)
            EXPECT_EQ(built.addresses[0], "239.160.1.1");
        else
            EXPECT_TRUE(built.addresses[0].startsWith("239.253."));

        // Once built, the computation still agrees (nothing left to derive or a same-valued derivation).
        const auto again = Compute(*document);
        EXPECT_EQ(again.addresses, built.addresses);
        EXPECT_EQ(again.sdps, built.sdps);
    }
}

// The address comes from the system name: Studio A gives the ending .135.58, and the first public
// address has 30 as its second octet. Domain 7 closes the ts-refclk line, while the clock-domain
// line stays at 0.
TEST_F(DerivedStreamTest, SDPIsTheTemplateWithNameAddressAndDomain)
{
    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = "Studio A";
    document->m_PTPDomain = 7;
    document->AddNewAsset(DT_PublicAddress);
    const auto& address = *document->m_PublicAddresses.GetItem(0);

    const auto stream = document->ComputePublicAddressStream(address);
    EXPECT_EQ(stream.multicastAddress, "239.30.135.58");
    EXPECT_EQ(stream.streamName, "PA 1 (Studio A)");
    EXPECT_EQ(stream.sdp, "v=0\r\no=- 5 0 IN IP4 0.0.0.0\r\ns=PA 1 (Studio A)\r\nt=0 0\r\na=clock-domain:PTPv2 0\r\n"
                          "m=audio 5004 RTP/AVP 96\r\nc=IN IP4 239.30.135.58/1\r\na=rtpmap:96 L16/48000/1\r\n"
                          "a=recvonly\r\na=framecount:48\r\na=sync-time:0\r\na=ptime:1\r\n"
                          "a=ts-refclk:ptp=IEEE1588-2008:02-00-00-FF-FE-00-00-00:7\r\na=mediaclk:direct=0");
    // The item's own SDP is still empty, as the computed one was only returned.
    EXPECT_TRUE(address.m_SDP.isEmpty());

    // A rename shows at once, without a build.
    document->m_SystemName = "Studio B";
    EXPECT_TRUE(document->ComputePublicAddressStream(address).sdp.contains("\r\ns=PA 1 (Studio B)\r\n"));
}

TEST_F(DerivedStreamTest, NamesAndAddressTextsAddNoSDPLine)
{
    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = "Line\r\na=injected:1";
    // In manual mode the address text is taken from the item. In derived mode it would be
    // replaced, and its line break would never reach the SDP.
    document->m_ManualIPForAssets = true;
    document->AddNewAsset(DT_PublicAddress);
    auto* address = document->m_PublicAddresses.GetItem(0);
    address->m_MulticastAddress = "239.1.2.3\r\na=evil:1";

    const auto stream = document->ComputePublicAddressStream(*address);
    // A document with ordinary names supplies the expected line count, so the check still holds
    // when the template gains or loses a line.
    const auto plain = SystemFile::Ptr(new SystemFile());
    plain->AddNewAsset(DT_PublicAddress);
    const int expectedLines = CountLines(plain->ComputePublicAddressStream(*plain->m_PublicAddresses.GetItem(0)).sdp);

    EXPECT_EQ(CountLines(stream.sdp), expectedLines);
    EXPECT_FALSE(stream.sdp.contains("\na=evil"));
    EXPECT_FALSE(stream.sdp.contains("\na=injected"));
    EXPECT_FALSE(stream.streamName.containsAnyOf("\r\n"));

    // The forced build must store exactly the computed text, so a line that the computation kept
    // out cannot come in through the build.
    document->BuildNativeDataModel(true);
    EXPECT_EQ(address->m_SDP, stream.sdp);
    EXPECT_EQ(CountLines(address->m_SDP), expectedLines);
}
