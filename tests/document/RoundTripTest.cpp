// Load and save cycles through rlnsconv (the tool's load and save path in a program of its own), the
// embedded factory default, and the sanity report of rlnsconv --check.
#include "tests/document/DocumentTestSupport.h"

#include "document/FactoryDefaultDocument.h"
#include "tests/document/FixtureDocuments.h"

using namespace documenttest;

namespace
{
struct Run
{
    int exitCode;
    juce::String output;
};

/** Runs rlnsconv; the output is its standard output, with its error output too when asked. */
Run RunConverter(const juce::StringArray& arguments, bool withErrors = true)
{
    juce::StringArray command { RLNSCONV_PATH };
    command.addArray(arguments);
    juce::ChildProcess process;
    const int streams =
        withErrors ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut;
    if (! process.start(command, streams))
        return { -1, "cannot start " + command[0] };
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return { (int) process.getExitCode(), output };
}
} // namespace

class RoundTripTest : public DocumentTest
{
protected:
    /** Converts the file twice (into two folders, keeping its name) and answers both outputs. */
    std::pair<juce::String, juce::String> ConvertTwice(const juce::File& in, const juce::String& tag = {})
    {
        const auto first = Folder().getChildFile("first" + tag).getChildFile(in.getFileName());
        const auto second = Folder().getChildFile("second" + tag).getChildFile(in.getFileName());
        first.getParentDirectory().createDirectory();
        second.getParentDirectory().createDirectory();

        auto run = RunConverter({ in.getFullPathName(), first.getFullPathName() });
        EXPECT_EQ(run.exitCode, 0) << run.output;
        run = RunConverter({ first.getFullPathName(), second.getFullPathName() });
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return { FileText(first), FileText(second) };
    }
};

TEST_F(RoundTripTest, FactoryDefaultIsByteStable)
{
    const auto file = Folder().getChildFile(FactoryDefaultDocument::GetFileName());
    file.replaceWithData(FactoryDefaultDocument::GetData(), FactoryDefaultDocument::GetSize());
    const auto original = FileText(file);

    const auto [first, second] = ConvertTwice(file);
    // Unchanged and with complete addresses: even the time stamp is kept.
    EXPECT_EQ(first, original);
    EXPECT_EQ(second, original);
}

TEST_F(RoundTripTest, LargeFixturesAreByteStable)
{
    const auto committed = FixtureFolder().getChildFile("large.rlns");
    ASSERT_TRUE(committed.existsAsFile());
    const auto [first, second] = ConvertTwice(committed);
    EXPECT_EQ(first, FileText(committed));
    EXPECT_EQ(second, first);

    // A document saved by this build, every list at its asset limit.
    auto document = MakeLargeDocument(32);
    const auto made = Folder().getChildFile("made").getChildFile("Large Fixture.rlns");
    made.getParentDirectory().createDirectory();
    ASSERT_TRUE(document->SaveToJSONFile(made, false));
    const auto [again, twice] = ConvertTwice(made);
    EXPECT_EQ(again, FileText(made));
    EXPECT_EQ(twice, again);
}

TEST_F(RoundTripTest, AForeignDocumentSettles)
{
    // Written elsewhere, in long keys and with its own names for the system channels: saving normalises it.
    // Its keys to "Silent" and "Mute" name no system channel of the document (those are always the
    // document's own three), so the first save writes them without a channel and the second drops them;
    // from then on load and save change nothing.
    const auto in = FixtureFolder().getChildFile("foreign.rlns");
    const auto [first, second] = ConvertTwice(in);
    EXPECT_NE(first, FileText(in));
    const auto [third, fourth] = ConvertTwice(Folder().getChildFile("second").getChildFile(in.getFileName()), "again");
    EXPECT_EQ(third, second);
    EXPECT_EQ(fourth, third);
}

TEST_F(RoundTripTest, LoadedDocumentsEqualTheirSource)
{
    auto document = MakeLargeDocument();
    const auto file = Folder().getChildFile("Large Fixture.rlns");
    ASSERT_TRUE(document->SaveToJSONFile(file, false));

    SystemFile::Ptr loaded = new SystemFile();
    ASSERT_TRUE(loaded->LoadFromJSONFile(file, true));
    const auto compareLists = [](auto& a, auto& b) {
        ASSERT_EQ(a.GetCount(), b.GetCount());
        for (int i = 0; i < a.GetCount(); ++i)
            EXPECT_TRUE(a.GetItem(i)->Compare(b.GetItem(i))) << a.GetItem(i)->GetInternalName();
    };
    compareLists(document->m_Partylines, loaded->m_Partylines);
    compareLists(document->m_ProgramSources, loaded->m_ProgramSources);
    compareLists(document->m_PublicAddresses, loaded->m_PublicAddresses);
    compareLists(document->m_ControlOutputs, loaded->m_ControlOutputs);
    // A group talking to all partylines is read back with the partylines the file lists for it.
    document->m_TTMGroups.GetItem(1)->m_Partylines = loaded->m_TTMGroups.GetItem(1)->m_Partylines;
    compareLists(document->m_TTMGroups, loaded->m_TTMGroups);
    compareLists(document->m_InterconnectPatches, loaded->m_InterconnectPatches);
    compareLists(document->m_KWLANConfig.m_Users, loaded->m_KWLANConfig.m_Users);
    // Roles are left out: keys read back from a file take the values the file format carries (a key without a
    // partyline has no IFB flag there), so they differ from keys that were never saved.
    for (int i = 0; i < document->GetRoleLists().size(); ++i)
        EXPECT_EQ(document->GetRoleLists()[i]->GetCount(), loaded->GetRoleLists()[i]->GetCount());
    for (int type : { 77, 78, 80, 255 })
        compareLists(*document->GetIOSettingsFrontList(type), *loaded->GetIOSettingsFrontList(type));
    for (int type : { 77, 80 })
        compareLists(*document->GetIOSettingsBackList(type), *loaded->GetIOSettingsBackList(type));
    EXPECT_EQ(loaded->GetNativeModel().comparisonHash, document->GetNativeModel().comparisonHash);
    EXPECT_EQ(loaded->GetNativeModel().modificationTime, document->GetNativeModel().modificationTime);
    EXPECT_EQ(loaded->GetSanityCheckReport(), "");
}

TEST_F(RoundTripTest, CheckPrintsTheSanityReport)
{
    auto run = RunConverter({ "--check", FixtureFolder().getChildFile("broken.rlns").getFullPathName() }, false);
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = juce::StringArray::fromLines(run.output.trimEnd());
    ASSERT_EQ(lines.size(), 10) << run.output;
    EXPECT_EQ(lines[0], "Channel(PL low) DM_ChannelType_Partyline, wrong multicast address 239.153.255.255");
    EXPECT_EQ(lines[4], "Channel(5) has wrong m_channelType 8");

    run = RunConverter({ "--check", FixtureFolder().getChildFile("large.rlns").getFullPathName() }, false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

TEST_F(RoundTripTest, FailuresGiveAMessageAndANonZeroStatus)
{
    const auto damaged = Folder().getChildFile("damaged.rlns");
    damaged.replaceWithText("{\"cfgName\":");
    auto run = RunConverter({ damaged.getFullPathName(), Folder().getChildFile("out.rlns").getFullPathName() });
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("not valid JSON")) << run.output;
    EXPECT_FALSE(Folder().getChildFile("out.rlns").exists());

    run =
        RunConverter({ FixtureFolder().getChildFile("large.rlns").getFullPathName(),
                       Folder().getChildFile("missing").getChildFile("x").getChildFile("out.rlns").getFullPathName() });
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("cannot save")) << run.output;

    run = RunConverter({ "only-one" });
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(RoundTripTest, EmbeddedFactoryDefault)
{
    const juce::String text(juce::CharPointer_UTF8(FactoryDefaultDocument::GetData()),
                            FactoryDefaultDocument::GetSize());
    EXPECT_TRUE(text.startsWith("{\"version\":33816576,\"cmpH\":1486584904,\"cnfH\":1486584904,"
                                "\"cfgName\":\"factory default configuration\""));
    EXPECT_EQ(text.indexOfAnyOf("\r\n"), -1);

    const auto file = Folder().getChildFile(FactoryDefaultDocument::GetFileName());
    file.replaceWithData(FactoryDefaultDocument::GetData(), FactoryDefaultDocument::GetSize());
    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONFile(file, true));
    EXPECT_TRUE(document->IsFactoryDefault());
    EXPECT_EQ(document->GetSanityCheckReport(), "");
    EXPECT_EQ(document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.253.187.201");
    EXPECT_TRUE(
        document->m_PublicAddresses.GetItem(0)->m_SDP.contains("\r\ns=PA 1 (factory default configuration)\r\n"));

    // Building it again, also forced, keeps the fixed hash.
    document->BuildNativeDataModel(true);
    EXPECT_EQ(document->GetNativeModel().comparisonHash, SystemFile::factoryDefaultHash);
    EXPECT_EQ(document->GetNativeModel().conformanceHash, SystemFile::factoryDefaultHash);
}

TEST_F(RoundTripTest, TheGeneratorStillMakesTheEmbeddedFactoryDefault)
{
    // Made in the working mode the generator runs in (no monitor: hard production, so beltpacks are on).
    m_Monitor.reset();
    auto made = FactoryDefaultDocument::Create();
    juce::MemoryBlock block;
    made->SaveToJSONString(block, true);
    const auto text = juce::String::fromUTF8(static_cast<const char*>(block.getData()), (int) block.getSize() - 1);
    const juce::String embedded(juce::CharPointer_UTF8(FactoryDefaultDocument::GetData()),
                                FactoryDefaultDocument::GetSize());
    EXPECT_EQ(WithoutTimeStamp(text), WithoutTimeStamp(embedded));
}

TEST_F(RoundTripTest, WriteFixturesWhenAsked)
{
    // DOCUMENT_WRITE_FIXTURES=1 document_files --gtest_filter=*WriteFixtures* makes tests/document/fixtures/large.rlns again.
    if (juce::SystemStats::getEnvironmentVariable("DOCUMENT_WRITE_FIXTURES", {}).isEmpty())
        GTEST_SKIP() << "set DOCUMENT_WRITE_FIXTURES to write the fixture documents";
    auto document = MakeLargeDocument(32);
    document->m_SystemName = "large";
    ASSERT_TRUE(document->SaveToJSONFile(FixtureFolder().getChildFile("large.rlns"), false));
}

TEST_F(RoundTripTest, ProgramSourcesKeepTheirChannel)
{
    struct Case
    {
        int type;
        int channel;
    };
    const Case cases[] = { { KProgramSource::TypeAES67, 5 },
                           { KProgramSource::TypeSAP, 17 },
                           { KProgramSource::TypeRavenna, 250 },
                           { KProgramSource::TypeKorvane, 9 } };

    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = "Channels";
    for (const auto& c : cases)
    {
        document->AddNewAsset(DT_ProgramInput);
        auto* source = document->m_ProgramSources.GetItem(document->m_ProgramSources.GetCount() - 1);
        source->SetProgramSourceType(document.get(), c.type);
        source->SetChannel(c.channel);
    }
    const auto file = Folder().getChildFile("Channels.rlns");
    ASSERT_TRUE(document->SaveToJSONFile(file, false));

    SystemFile::Ptr loaded = new SystemFile();
    ASSERT_TRUE(loaded->LoadFromJSONFile(file, false));
    ASSERT_EQ(loaded->m_ProgramSources.GetCount(), (int) std::size(cases));
    for (int i = 0; i < (int) std::size(cases); ++i)
    {
        auto* source = loaded->m_ProgramSources.GetItem(i);
        EXPECT_EQ(source->GetProgramSourceType(), cases[i].type);
        EXPECT_EQ(source->GetChannel(), cases[i].channel) << "type " << cases[i].type;
        EXPECT_TRUE(source->Compare(document->m_ProgramSources.GetItem(i)));
    }

    // Saved again unchanged, the file holds the same (the time stamp aside: there is no asset address).
    const auto again = Folder().getChildFile("again").getChildFile("Channels.rlns");
    again.getParentDirectory().createDirectory();
    ASSERT_TRUE(loaded->SaveToJSONFile(again, false));
    EXPECT_EQ(WithoutTimeStamp(FileText(again)), WithoutTimeStamp(FileText(file)));
}
