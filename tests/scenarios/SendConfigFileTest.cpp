#include "foundation/ThrottledNotificationManager.h"
#include "scenarios/MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline.h"
#include "scenarios/NMDST_SendConfigFileV2.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeConfigAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;
using Task = NMDST_SendConfigFileV2;
constexpr int kAgain = StateMachine_Task::RC_Retry1000ms;
constexpr int kNext = StateMachine_Task::RC_Done;
constexpr int kCancel = StateMachine_Task::RC_Failed;

/** Both sends of a runner on made-up devices with a saved document, run by hand one poll at a time. */
class SendConfigFileTest : public ScenariosTest
{
protected:
    SendConfigFileTest()
    {
        auto access = std::make_unique<FakeConfigAccess>();
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
        {
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_SendConfigFileV2)
                first = dynamic_cast<Task*>(t);
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_SendConfigFileV2_SecondRun)
                second = dynamic_cast<Task*>(t);
        }
        document = new SystemFile();
        document->m_SystemName = "Show";
        document->SaveToJSONFile(Folder().getChildFile("Show.rlns"), true);
        hash = document->GetNativeModel().conformanceHash;
        runner->m_pSystemFile = document;
    }

    ~SendConfigFileTest() override { runner.reset(); }

    /** Devices of the scenario, each announcing `deviceHash`. */
    void Devices(std::initializer_list<const char*> names, juce::uint32 deviceHash = 0x1234)
    {
        for (auto* name : names)
        {
            runner->m_DeviceIDs.add(devices->Add(name, 77).id);
            devices->X(name).configHash = deviceHash;
        }
    }

    /** The device took the document: it reports success and announces the document's hash. */
    void Took(const char* name)
    {
        devices->X(name).status = KS_SystemFileUploadSucceeded;
        devices->X(name).configHash = hash;
    }

    int Poll(Task* task, int times = 1)
    {
        int result = kAgain;
        for (int i = 0; i < times && result == kAgain; ++i)
            result = task->Run(false);
        return result;
    }

    ThrottledNotificationManager throttles; // the document's change notifications
    FakeConfigAccess* devices = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> runner;
    SystemFile::Ptr document;
    juce::uint32 hash = 0;
    Task* first = nullptr;
    Task* second = nullptr;
};

TEST_F(SendConfigFileTest, NamesAndNothingToDoWhenEveryDeviceHoldsTheDocument)
{
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), "NMDST_SendConfigFileV2");
    EXPECT_EQ(second->GetName(), "NMDSTTID_SendConfigFileV2_SecondRun");

    Devices({ "a", "b" }, hash);
    for (auto* task : { first, second })
    {
        devices->progressShown = true;
        EXPECT_EQ(task->Run(true), kNext);
        EXPECT_TRUE(task->GetItems().isEmpty());
        // Only the second send closes the overlay; the first leaves it to the tasks after it.
        EXPECT_EQ(devices->progressShown, task == first);
    }
    EXPECT_TRUE(devices->questions.isEmpty());
    EXPECT_TRUE(devices->journal.isEmpty());
}

TEST_F(SendConfigFileTest, OffersTheDocumentToDifferingReachableDevicesAndEndsWhenTheyHoldIt)
{
    Devices({ "a", "b", "c", "gone", "unreachable" });
    devices->X("b").configHash = hash;
    (*devices)["gone"].present = false;
    devices->X("unreachable").accessible = false;
    runner->m_bAskOnMismatch = false;

    ASSERT_EQ(first->Run(true), kAgain);
    EXPECT_EQ(first->GetItems().size(), 2);
    EXPECT_EQ(devices->journal.joinIntoString(","), "upload Show.rlns a,upload Show.rlns c");
    EXPECT_EQ(devices->progressTexts.joinIntoString(","), "Updating your system...");

    devices->X("a").status = KS_UploadingSystemFile;
    devices->X("a").progress = 0.5f;
    devices->X("c").status = KS_UploadingSystemFile;
    devices->X("c").progress = 0.25f;
    EXPECT_EQ(Poll(first), kAgain);
    EXPECT_FLOAT_EQ(devices->lastProgress, 0.375f);
    EXPECT_EQ(first->GetStatusDescription(), "Progress: 37.5% Done: 0 Waiting: 0 Retry: 0");

    Took("a");
    EXPECT_EQ(Poll(first), kAgain);
    EXPECT_EQ(first->GetStatusDescription(), "Progress: 62.5% Done: 1 Waiting: 0 Retry: 0");
    Took("c");
    EXPECT_EQ(Poll(first), kNext);
    EXPECT_TRUE(devices->progressShown);
    EXPECT_TRUE(devices->errors.isEmpty());
    EXPECT_EQ(devices->X("a").uploads, 1);
}

TEST_F(SendConfigFileTest, TheMismatchQuestionDecidesWhatHappens)
{
    struct Case
    {
        juce::uint32 devicesHash;
        int answer;
        int expectedResult;
        const char* expectedQuestion;
        const char* expectedMessages;
        int expectedUploads;
    };
    const Case cases[] = {
        { 0x1234, 0, kAgain, "Configuration mismatch: Overwrite|Load|Save", "", 1 },
        { 0x1234, 1, kCancel, "Configuration mismatch: Overwrite|Load|Save",
          "0x1003 MainMenuMessage_OverwriteLocalFileWithRemoteCopy", 0 },
        { 0x1234, 2, kCancel, "Configuration mismatch: Overwrite|Load|Save",
          "0x1004 MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog", 0 },
        { 0, 1, kCancel, "Configuration mismatch: Overwrite|Save",
          "0x1004 MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog", 0 },
        // Closed without an answer: the devices keep their configuration and the scenario ends.
        { 0x1234, -1, kCancel, "Configuration mismatch: Overwrite|Load|Save", "", 0 },
        { 0, -1, kCancel, "Configuration mismatch: Overwrite|Save", "", 0 },
    };
    int device = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.devicesHash) + " answer " + juce::String(c.answer));
        juce::uint32 loadedHash = 0;
        BusRecorder bus({ 0x1003, 0x1004 });
        bus.onMessage = [&](MessageBaseClass* m) {
            if (auto* load = dynamic_cast<MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline*>(m))
                loadedHash = load->m_ConfigHash;
        };
        devices->questions.clear();
        devices->answer = c.answer;
        devices->progressShown = true;
        runner->m_DeviceIDs.clear();
        // An unreachable device first: the hash offered for loading is the first reachable one's.
        const auto name = "d" + juce::String(++device);
        runner->m_DeviceIDs.add(devices->Add(name + "-off", 77).id);
        devices->X(name + "-off").configHash = 0x9999;
        devices->X(name + "-off").accessible = false;
        runner->m_DeviceIDs.add(devices->Add(name, 77).id);
        devices->X(name).configHash = c.devicesHash;

        EXPECT_EQ(first->Run(true), c.expectedResult);
        EXPECT_EQ(devices->questions.joinIntoString("|"), c.expectedQuestion);
        EXPECT_EQ(devices->X(name).uploads, c.expectedUploads);
        if (c.expectedResult == kCancel)
        {
            EXPECT_FALSE(devices->progressShown);
        }
        m_Loop.RunFor(50);
        EXPECT_EQ(bus.seen.joinIntoString(","), c.expectedMessages);
        if (c.answer == 1 && c.devicesHash != 0)
        {
            EXPECT_EQ(loadedHash, c.devicesHash);
        }
    }
    EXPECT_TRUE(devices->questionTexts[0].contains("<b>load</b>"));
    EXPECT_FALSE(devices->questionTexts[devices->questionTexts.size() - 1].contains("<b>load</b>"));

    // Started from the advanced network settings: no question, straight to the sends.
    runner->m_bAskOnMismatch = false;
    devices->questions.clear();
    EXPECT_EQ(first->Run(true), kAgain);
    EXPECT_TRUE(devices->questions.isEmpty());
    // The second send never asks.
    runner->m_bAskOnMismatch = true;
    EXPECT_EQ(second->Run(true), kAgain);
    EXPECT_TRUE(devices->questions.isEmpty());
}

TEST_F(SendConfigFileTest, IdleDevicesAreAskedAgainAndFailingOnesFiveTimesAtMost)
{
    Devices({ "idle", "refusing", "busy" });
    runner->m_bAskOnMismatch = false;
    devices->X("refusing").status = KS_SystemFileUploadFailed;
    ASSERT_EQ(second->Run(true), kAgain);

    // The busy device keeps the progress moving, so that the task does not give up meanwhile.
    devices->X("busy").status = KS_UploadingSystemFile;
    for (int poll = 1; poll <= 24; ++poll)
    {
        devices->X("busy").progress = float(poll) / 100.0f;
        ASSERT_EQ(Poll(second), kAgain);
    }
    // Idle: asked at the start, then again every 12 polls (11 waited, re-asked at the next).
    EXPECT_EQ(devices->X("idle").uploads, 3);
    // Failing: the first request and five more, one every second poll.
    EXPECT_EQ(devices->X("refusing").uploads, 6);
    EXPECT_EQ(devices->X("busy").uploads, 1);
}

TEST_F(SendConfigFileTest, GivingUpIsSilentInTheFirstSendAndNamesTheDevicesInTheSecond)
{
    Devices({ "<Desk & Co>", "Stuck", "Away", "Fine" });
    runner->m_bAskOnMismatch = false;
    for (auto* task : { first, second })
    {
        SCOPED_TRACE(task->GetName().toStdString());
        devices->errors.clear();
        devices->X("Away").accessible = true;
        devices->X("Fine").configHash = 0x1234;
        devices->X("Stuck").status = KS_UploadingSystemFile;
        devices->X("Stuck").progress = 0.5f;
        ASSERT_EQ(task->Run(true), kAgain);
        Took("Fine");
        // A device that drops off during the pass: the others carry on.
        devices->X("Away").accessible = false;
        // The progress moves at the first poll and then stays put: the eleventh poll with the same value ends it.
        EXPECT_EQ(Poll(task, 10), kAgain);
        const int result = Poll(task);
        if (task == first)
        {
            EXPECT_EQ(result, kNext);
            EXPECT_TRUE(devices->errors.isEmpty());
        }
        else
        {
            EXPECT_EQ(result, kCancel);
            ASSERT_EQ(devices->errors.size(), 1);
            EXPECT_EQ(devices->errors[0], "Configuration update: Impossible to send the system configuration file to "
                                          "these devices:\n&lt;Desk &amp; Co&gt;, Stuck, Away");
            EXPECT_FALSE(devices->progressShown);
        }
    }
    EXPECT_EQ(LogLines("Configuration not sent to all devices").size(), 2);
}

TEST_F(SendConfigFileTest, TheSecondSendGivesUpAtOnceWhenNoDeviceCanBeReached)
{
    Devices({ "a", "b" });
    ASSERT_EQ(second->Run(true), kAgain);
    devices->X("a").accessible = false;
    (*devices)["b"].present = false;
    EXPECT_EQ(Poll(second), kCancel);
    ASSERT_EQ(devices->errors.size(), 1);
    EXPECT_TRUE(devices->errors[0].endsWith(":\na, b"));
}
} // namespace

namespace
{
TEST_F(SendConfigFileTest, TheSecondSendNamesEveryDeviceThatVanishedOrCannotBeReached)
{
    // A device of the scenario goes away during the first send; the second send must not end as if all were
    // done. A device that comes back holding the document is fine.
    struct Case
    {
        const char* what;
        bool present, accessible, tookDocument;
        int result;
        bool named;
    };
    const Case cases[] = {
        { "killed during the first send", false, true, false, kCancel, true },
        { "still there but out of reach", true, false, false, kCancel, true },
        { "back with the document", true, true, true, kNext, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        runner->m_DeviceIDs.clear();
        devices->errors.clear();
        const juce::String gone = juce::String(c.what) + " gone", desk = juce::String(c.what) + " desk";
        Devices({ desk.toRawUTF8() });
        runner->m_DeviceIDs.add(devices->Add(gone, 77).id);
        devices->X(gone).configHash = 0x1234;
        runner->m_bAskOnMismatch = false;

        ASSERT_EQ(first->Run(true), kAgain);
        Took(desk.toRawUTF8());
        (*devices)[gone].present = c.present;
        devices->X(gone).accessible = c.accessible;
        if (c.tookDocument)
            Took(gone.toRawUTF8());
        EXPECT_EQ(Poll(first), kNext); // the first send leaves the vanished device to the second

        const int start = second->Run(true);
        const int result = start == kNext ? kNext : Poll(second, 20);
        EXPECT_EQ(result, c.result);
        if (! c.named)
        {
            EXPECT_TRUE(devices->errors.isEmpty());
        }
        else
        {
            ASSERT_EQ(devices->errors.size(), 1);
            EXPECT_TRUE(devices->errors[0].endsWith(":\n" + gone)) << devices->errors[0];
        }
        EXPECT_FALSE(devices->progressShown);
        (*devices)[gone].present = false; // out of the next case
    }
}
} // namespace
