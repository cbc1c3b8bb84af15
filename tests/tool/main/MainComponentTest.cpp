// The main component in the test's process, over the shell's services in a temporary folder: the C export of the
// open document, the online page with a document another instance controls, the deadline of the online page's
// collecting, and the window title per working mode, advanced mode and help file.
#include "document/SystemFileMessages.h"
#include "scenarios/FirmwareUpdater.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/main/MainComponent.h"
#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "tool/pages/PageBase.h"
#include "widgets/help/BuiltInHelpFile.h"
#include "widgets/look/KLayoutManager.h"

#include "tests/support/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace
{
// Before main, so that the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

const juce::String kVersion = TARVIK_VERSION_TEXT;

/** The main component on a millisecond counter the test moves once it has set it; the real one until then. */
class ClockedMainComponent : public MainComponent
{
public:
    std::optional<juce::uint32> now;

protected:
    juce::uint32 _GetMillisecondCounter() const override
    {
        return now.has_value() ? *now : MainComponent::_GetMillisecondCounter();
    }
};

class MainComponentTest : public shelltest::ShellTest
{
protected:
    explicit MainComponentTest(WorkingMode mode = WM_Development) : shelltest::ShellTest(mode)
    {
        testsupport::X11TestDisplay();
        QuestionAsker::SetInstance(&m_Asker);
        m_pMain = std::make_unique<ClockedMainComponent>();
        QuestionAsker::SetInstance(&m_Asker); // the component installs its own asker
        ProgressOverlay::Hide();
    }

    ~MainComponentTest() override { m_pMain.reset(); }

    SystemFile::Ptr Document() { return m_pMain->GetMultiTarvikManager()->GetSystemFile(); }

    /** Announces the document as its changes do, and lets the component take it in. */
    void AnnounceDocument()
    {
        SystemFileMessage_OnChange change(Document().get());
        m_pMain->OnMessage(&change);
    }

    ClockedMainComponent& Clocked() { return static_cast<ClockedMainComponent&>(*m_pMain); }

    /** The logged lines whose event field is `event`. */
    int CountLogLines(const juce::String& event)
    {
        m_Logger->Flush(5000);
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines(m_Logger->getLogFile().loadFileAsString()))
            n += line.contains(";" + event + ";") ? 1 : 0;
        return n;
    }

    /** Whether the timer that asks for the online page again is armed. */
    static bool IsRetryArmed()
    {
        auto* timers = SharedTimerManager::m_pSTMInstance;
        for (int i = 0; timers != nullptr && i < timers->GetNumTimers(); ++i)
        {
            const auto info = timers->GetInfo(i);
            if (info.name == "GoToOnlineTabTimer")
                return info.armed != 0;
        }
        return false;
    }

    shelltest::Asker m_Asker;
    std::unique_ptr<MainComponent> m_pMain;
};

/** The document's text without its time of writing, which differs between any two writes. */
juce::String WithoutModificationTime(const juce::String& json)
{
    const int at = json.indexOf("\"modTim\":\"");
    if (at < 0)
        return json;
    const int end = json.indexOf(at + 10, "\"");
    return json.substring(0, at) + json.substring(end + 1);
}

/** Runs a shell command; its standard output. */
juce::String RunShell(const juce::String& command)
{
    juce::ChildProcess process;
    if (! process.start(juce::StringArray { "/bin/sh", "-c", command }))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return output;
}
} // namespace

TEST_F(MainComponentTest, TheCExportIsACopyNamedAsTheFactoryDefaultAndTheOpenDocumentStaysAsItWas)
{
    auto document = Document();
    ASSERT_NE(document, nullptr);
    document->m_SystemName = "Show \"North\" \\ stage";
    document->AddNewAsset(DT_Channel);
    document->SetModifiedFlag(false);
    const int partylines = document->m_Partylines.GetCount();

    const auto folder = Folder().getChildFile("export");
    folder.createDirectory();
    const auto file = folder.getChildFile("DefaultDataModel.c");
    file.replaceWithText("previous export");

    m_pMain->_ExportToCFile(file);

    EXPECT_EQ(folder.getChildFile("DefaultDataModel.bak").loadFileAsString(), "previous export");
    EXPECT_EQ(m_Settings.getUserSettings()->getValue(TarvikSettings::Keys::ExportCFile), file.getFullPathName());
    EXPECT_EQ(document->m_SystemName, "Show \"North\" \\ stage") << "the export renamed the open document";
    EXPECT_TRUE(document->IsModified()) << "the export cleared the document's unsaved changes";

    // The system compiler builds the file; the array's bytes are a document named as the factory default.
    folder.getChildFile("DefaultDataModel.h")
        .replaceWithText("#include <stdint.h>\nextern const char g_jsonDefaultDataModel[];\n"
                         "extern const uint32_t g_jsonDefaultDataModelSize;\n");
    folder.getChildFile("dump.c").replaceWithText(
        "#include <stdio.h>\n#include \"DefaultDataModel.h\"\n"
        "int main(void) { fwrite(g_jsonDefaultDataModel, 1, g_jsonDefaultDataModelSize - 1, stdout); return 0; }\n");
    const auto dump = folder.getChildFile("dump");
    const auto compiler = RunShell("cd '" + folder.getFullPathName()
                                   + "' && cc -std=c99 -Wall -Werror -o dump dump.c "
                                     "DefaultDataModel.c 2>&1");
    ASSERT_TRUE(dump.existsAsFile()) << compiler;
    const auto bytes = RunShell("'" + dump.getFullPathName() + "'");
    juce::MemoryBlock block(bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());

    SystemFile::Ptr exported(new SystemFile());
    ASSERT_TRUE(exported->LoadFromJSONText(block)) << exported->GetLastLoadError();
    EXPECT_EQ(exported->m_SystemName, "factory default configuration");
    EXPECT_EQ(exported->m_Partylines.GetCount(), partylines);

    // The same bytes as the document's own JSON under that name.
    juce::MemoryBlock own;
    document->SaveToJSONString(own, false);
    SystemFile::Ptr copy(new SystemFile());
    own.setSize(own.getSize() - 1);
    ASSERT_TRUE(copy->LoadFromJSONText(own));
    copy->m_SystemName = "factory default configuration";
    juce::MemoryBlock expected;
    copy->SaveToJSONString(expected, false);
    expected.setSize(expected.getSize() - 1);
    EXPECT_EQ(WithoutModificationTime(block.toString()), WithoutModificationTime(expected.toString()));
}

TEST_F(MainComponentTest, ADocumentAnotherInstanceControlsStillReachesTheOnlinePage)
{
    auto document = Document();
    ASSERT_NE(document, nullptr);
    document->m_SystemName = "Show";
    document->SetModifiedFlag(false);
    document->m_ControlledElsewhere = true; // its save is refused

    m_pMain->_SelectPage(PageID_OnlineSystems);
    EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_OnlineSystems);
    EXPECT_TRUE(m_Asker.asked.isEmpty()) << m_Asker.asked.joinIntoString("\n");

    // A document of this instance that cannot be saved keeps the page where it was.
    m_pMain->_SelectPage(PageID_SelectDevices);
    document->m_ControlledElsewhere = false;
    document->m_SystemName = SystemFile::factoryDefaultName;
    document->SetModifiedFlag(false);
    m_pMain->_SelectPage(PageID_OnlineSystems);
    EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_SelectDevices);
}

TEST_F(MainComponentTest, CollectingTheOnlinePagesInformationGivesUpAtItsDeadlineAndShowsThePage)
{
    auto document = Document();
    ASSERT_NE(document, nullptr);
    document->m_SystemName = "Show";
    document->SetModifiedFlag(false);
    auto* overlay = ProgressOverlay::m_pInstance;
    ASSERT_NE(overlay, nullptr);

    // Information that never comes: the firmware folder's rescan is due, and no timer runs in this test to do it.
    auto& cache = m_pMain->GetFirmwareUpdater()->GetCache();
    cache.Rebuild();
    ASSERT_TRUE(cache.IsRescanPending());

    const auto expectWaiting = [&](juce::uint32 at) {
        SCOPED_TRACE(at);
        Clocked().now = at;
        m_pMain->_SelectPage(PageID_OnlineSystems); // as the retry timer asks
        EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_SelectDevices);
        EXPECT_TRUE(overlay->IsShown());
        EXPECT_EQ(overlay->GetText(), MainComponent::Texts::Collecting);
        EXPECT_TRUE(IsRetryArmed());
    };

    // Every ask before the deadline waits: the deadline counts from the first ask, not from the latest retry.
    const juce::uint32 start = 100000;
    const juce::uint32 deadline = start + (juce::uint32) MainComponent::OnlinePageCollectDeadlineMs;
    for (juce::uint32 at = start; at < deadline; at += 1000)
        expectWaiting(at);
    expectWaiting(deadline - 1);
    EXPECT_EQ(CountLogLines(MainComponent::Texts::CollectingTimedOut), 0);

    // At the deadline the page shows with what has arrived, though the rescan is still due.
    Clocked().now = deadline;
    m_pMain->_SelectPage(PageID_OnlineSystems);
    EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_OnlineSystems);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_TRUE(cache.IsRescanPending());
    EXPECT_EQ(CountLogLines(MainComponent::Texts::CollectingTimedOut), 1);
    EXPECT_TRUE(m_Asker.asked.isEmpty()) << m_Asker.asked.joinIntoString("\n");

    // The next visit has a deadline of its own: long after the first one it still waits for the information,
    // and once the rescan is done the page shows at once, without giving up.
    m_pMain->_SelectPage(PageID_SelectDevices);
    const juce::uint32 later = deadline + 60000;
    expectWaiting(later);
    expectWaiting(later + (juce::uint32) MainComponent::OnlinePageCollectDeadlineMs - 1);
    // The rescan's turn comes, as the timers give it: the single shot is disarmed, then called.
    cache.stop();
    cache.sharedTimerCallback();
    for (int i = 0; i < 1000 && (cache.IsRescanPending() || cache.IsRescanRunning()); ++i)
        juce::Thread::sleep(10);
    ASSERT_FALSE(cache.IsRescanPending() || cache.IsRescanRunning());
    m_pMain->_SelectPage(PageID_OnlineSystems);
    EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_OnlineSystems);
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(CountLogLines(MainComponent::Texts::CollectingTimedOut), 1);
}

TEST_F(MainComponentTest, TheTitleFollowsTheWorkingModeTheAdvancedModeAndTheHelpFile)
{
    auto document = Document();
    ASSERT_NE(document, nullptr);
    document->m_SystemName = "Show";
    document->m_ManualIPForDevices = true;
    document->ClearModifiedFlag();

    struct Case
    {
        WorkingMode mode;
        bool advanced;
        const char* ending;
    };
    const Case cases[] = {
        { WM_HardProduction, true, " " },
        { WM_Production, false, " " },
        { WM_Test, true, "    [Testing Mode]" },
        { WM_Development, false, "    [Development Mode]" },
        { WM_AppCoding, false, "    [Coding Mode]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((int) c.mode);
        SetWorkingMode(c.mode);
        m_Settings.getUserSettings()->setValue(TarvikSettings::Keys::AdvancedMode, c.advanced);
        AnnounceDocument();
        EXPECT_EQ(m_pMain->GetFullWindowTitle(), "Show - TARVIK " + kVersion + c.ending);
    }

    // Advanced mode in development shows the document's key and the devices' addressing.
    SetWorkingMode(WM_Development);
    m_Settings.getUserSettings()->setValue(TarvikSettings::Keys::AdvancedMode, true);
    AnnounceDocument();
    const auto title = m_pMain->GetFullWindowTitle();
    EXPECT_TRUE(title.startsWith("Show   SysKey:")) << title;
    EXPECT_TRUE(title.contains("   DevMode:Fixed IP - TARVIK ")) << title;

    // A custom help file is named at the end; one that has gone is forgotten.
    const auto custom = Folder().getChildFile("Custom.khlp");
    custom.replaceWithData(BuiltInHelpFile::data, BuiltInHelpFile::size);
    m_Settings.getUserSettings()->setValue(TarvikSettings::Keys::HelpDataFile, custom.getFullPathName());
    m_pMain->_ReloadHelpFile();
    EXPECT_TRUE(m_pMain->GetFullWindowTitle().endsWith("    [Development Mode] - Custom help file Custom.khlp"))
        << m_pMain->GetFullWindowTitle();

    custom.deleteFile();
    m_pMain->_ReloadHelpFile();
    EXPECT_TRUE(m_Settings.getUserSettings()->getValue(TarvikSettings::Keys::HelpDataFile).isEmpty());
    EXPECT_TRUE(m_pMain->GetFullWindowTitle().endsWith("    [Development Mode]")) << m_pMain->GetFullWindowTitle();
    // The built-in help went into the development mode's help folder.
    EXPECT_TRUE(MainComponent::GetDefaultHelpFile().existsAsFile());
    EXPECT_EQ(MainComponent::GetDefaultHelpFile().getParentDirectory().getFileName(), "Help_Dev");
}

TEST_F(MainComponentTest, AFailedOpenLeavesTheDocumentAndThePageBehindAsTheyWere)
{
    SystemFile::Ptr show(new SystemFile());
    show->m_SystemName = "Show";
    show->AddNewAsset(DT_Channel);
    const auto good = Library().getChildFile("Show.rlns");
    ASSERT_TRUE(show->SaveToJSONFile(good, true));
    m_pMain->GetMultiTarvikManager()->OpenFile(good, false, true);
    m_Loop.RunFor(300); // the page request of the open
    m_pMain->_SelectPage(PageID_SystemAssets);
    ASSERT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_SystemAssets);
    const auto document = Document();

    const auto empty = Library().getChildFile("empty.rlns");
    ASSERT_TRUE(empty.replaceWithText(""));
    const auto pipe = Library().getChildFile("pipe.rlns");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto remote = TarvikSettings::GetRemoteConfigurationCacheDirectory().getChildFile("1a.rlns");
    remote.getParentDirectory().createDirectory();
    ASSERT_TRUE(remote.replaceWithText("[1, 2]"));
    struct Case
    {
        juce::File file;
        bool remote;
    };
    for (const auto& c : { Case { Library().getChildFile("missing.rlns"), false }, Case { empty, false },
                           Case { pipe, false }, Case { remote, true } })
    {
        SCOPED_TRACE(c.file.getFileName());
        m_Asker.asked.clear();
        // As the chooser's LOAD asks for it.
        MessageQueue::QueueMessage(new MainMenuMessage_OpenFile(c.file.getFullPathName(), c.remote, true, false));
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Asker.asked.size() == 1; }));
        EXPECT_TRUE(m_Asker.asked[0].startsWith("2|Open file|")) << m_Asker.asked[0];
        m_Loop.RunFor(300);
        EXPECT_EQ(Document(), document);
        EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_SystemAssets) << "the page behind stays";
    }
}

// A window-sized image per page is kept only while something moves over the pages or with them: at rest the pages
// paint directly, and the image comes back for the next overlay.
TEST_F(MainComponentTest, PagesKeepAnImageOfTheirOwnOnlyWhileSomethingMoves)
{
    std::vector<PageBase*> pages;
    for (auto* child : m_pMain->getChildren())
        if (auto* page = dynamic_cast<PageBase*>(child))
            pages.push_back(page);
    ASSERT_EQ(pages.size(), 5u);
    const auto buffered = [&] {
        int n = 0;
        for (auto* page : pages)
            n += page->getCachedComponentImage() != nullptr ? 1 : 0;
        return n;
    };
    auto* animator = &KLayoutManager::GetDefault()->m_Animator;
    const auto settled = [&] { return ! animator->isAnimating() && buffered() == 0; };
    ASSERT_TRUE(m_Loop.RunUntil(settled, 10000)) << buffered() << " buffered";

    ProgressOverlay::Show(2, "Collecting", -1.0f);
    EXPECT_EQ(buffered(), 5);
    ProgressOverlay::Hide();
    EXPECT_TRUE(m_Loop.RunUntil(settled, 10000)) << buffered() << " buffered";

    // Another page, shown and painted at rest, keeps none either.
    m_pMain->_SelectPage(PageID_SystemConfiguration);
    EXPECT_EQ(m_pMain->GetCurrentPageID(), (int) PageID_SystemConfiguration);
    m_pMain->setBounds(0, 0, 1220, 870);
    auto snapshot = m_pMain->createComponentSnapshot(m_pMain->getLocalBounds());
    EXPECT_FALSE(snapshot.isNull());
    EXPECT_EQ(buffered(), 0);
}
