// The two firmware tasks on made-up devices, run by hand one pass at a time: who waits, who is sent what,
// how the transfers are followed, and when the tasks give up.

#include "scenarios/NMDST_UpdateFirmware.h"
#include "scenarios/NMDST_UpdateMandatoryFirmware.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/scenarios/ScenariosFixture.h"

namespace
{
using namespace scenariostest;
// Short names for what Run() returns. The two retry codes ask to be run again after that time;
// here the test calls Run() itself, so no time has to pass and a timeout is a number of runs.
constexpr int kNext = StateMachine_Task::RC_Done;
constexpr int kFailed = StateMachine_Task::RC_Failed;
constexpr int k200 = StateMachine_Task::RC_Retry200ms;
constexpr int k1000 = StateMachine_Task::RC_Retry1000ms;

class FirmwareUpdateTasksTest : public ScenariosTest
{
protected:
    FirmwareUpdateTasksTest()
    {
        auto access = std::make_unique<FakeDeviceAccess>();
        // The runner takes the access object over, so the plain pointer is taken before the move;
        // it and the task pointers below stay valid only as long as this runner.
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
        {
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_UpdateFirmware)
                update = dynamic_cast<NMDST_UpdateFirmware*>(t);
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_UpdateMandatoryFirmware)
                mandatory = dynamic_cast<NMDST_UpdateMandatoryFirmware*>(t);
        }
    }

    /** An image file of the type and version, loaded as the cache would. */
    FirmwareCacheFile::Ptr Image(const juce::String& name, juce::uint32 type, const char* version)
    {
        // Zeros apart from the two fields the tests need: version at 28, type at 32, lowest byte
        // first, so type 79 is 4F 00 00 00. A second image of the same name replaces the file.
        juce::MemoryBlock bytes(200, true);
        const auto value = KVersion(juce::String(version)).value;
        for (int i = 0; i < 4; ++i)
        {
            bytes[size_t(28 + i)] = char((value >> (8 * i)) & 0xFF);
            bytes[size_t(32 + i)] = char((type >> (8 * i)) & 0xFF);
        }
        const auto file = Folder().getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return new FirmwareCacheFile(file);
    }

    // Registers the device with the fake and in both lists of the runner: the devices to update
    // and those the reset wait deals with. The reference lets a test change the device's state
    // between runs.
    FakeDeviceAccess::Device& Add(const juce::String& name, int type, const char* version)
    {
        auto& device = devices->Add(name, type);
        device.firmwareVersion = KVersion(juce::String(version)).value;
        runner->m_DeviceIDs.add(device.id);
        runner->m_WaitDeviceIDs.add(device.id);
        return device;
    }

    /** Starts over with no devices (a new runner: the made-up devices cannot be removed one by one). */
    void TearDownDevices()
    {
        // The old runner goes first, and the access object that `devices` points to goes with it;
        // both are then replaced. This serves tests of the update task, the one task pointer
        // fetched again.
        runner.reset();
        auto access = std::make_unique<FakeDeviceAccess>();
        devices = access.get();
        runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        for (auto* t : runner->GetTasks())
            if (t->GetId() == NetworkModelDeviceScenarios::NMDSTTID_UpdateFirmware)
                update = dynamic_cast<NMDST_UpdateFirmware*>(t);
    }

    juce::StringArray Firmware() const
    {
        juce::StringArray sent;
        // The space in "firmware " belongs to the match. Journal lines such as "query version" and
        // "select devices page" are left out, and the order of sending is kept.
        for (const auto& line : devices->journal)
            if (line.startsWith("firmware "))
                sent.add(line);
        return sent;
    }

    FakeDeviceAccess* devices = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> runner;
    NMDST_UpdateFirmware* update = nullptr;
    NMDST_UpdateMandatoryFirmware* mandatory = nullptr;
};

TEST_F(FirmwareUpdateTasksTest, NoDeviceSendsNothingAndSkipsTheResetWait)
{
    for (StateMachine_Task* task : { (StateMachine_Task*) update, (StateMachine_Task*) mandatory })
    {
        // Cleared for each task, so the second one must set the flag itself and does not pass on
        // the first one's.
        runner->m_bSkipResetWait = false;
        EXPECT_EQ(task->Run(true), kNext) << task->GetName();
        EXPECT_TRUE(runner->m_bSkipResetWait);
    }
    EXPECT_TRUE(devices->questions.isEmpty());
}

TEST_F(FirmwareUpdateTasksTest, UpdateWaitsForVersionsSendsTheFittingImagesAndNamesTheFailures)
{
    auto& station = Add("Station <1>", 84, "0.0.0");
    station.versionReceived = false;
    auto& other = Add("Other", 77, "2.05.0030"); // newer than its image: the update task sends anyway
    auto& far = Add("Far", 80, "2.05.0006");
    far.accessible = false;
    runner->m_FirmwareFiles.add(nullptr); // the mandatory road may leave holes
    runner->m_FirmwareFiles.add(Image("kn5pw.bcd", 79, "2.05.0012"));
    runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
    runner->m_FirmwareFiles.add(Image("kt6.bcd", 80, "2.05.0012"));

    // Only the accessible device without a version is waited for, and asked again.
    EXPECT_EQ(update->Run(true), k1000);
    EXPECT_EQ(update->GetWaitingDevices(), juce::Array<CNM::InstanceID>({ station.id }));
    EXPECT_TRUE(devices->journal.contains("query version Station <1>"));
    station.versionReceived = true;
    EXPECT_EQ(update->Run(false), k1000);
    EXPECT_EQ(update->Run(false), k1000); // all versions in: sending in the next run
    EXPECT_TRUE(Firmware().isEmpty());
    EXPECT_EQ(update->Run(false), k1000);
    // The type-79 image goes to the type-84 station; the hole in the list is passed over, and Far
    // gets nothing although kt6.bcd would fit it.
    EXPECT_EQ(Firmware(), juce::StringArray({ "firmware kn5pw.bcd Station <1>", "firmware kn5p.bcd Other" }));
    EXPECT_FALSE(runner->m_bSkipResetWait);
    EXPECT_EQ(devices->progressTexts.joinIntoString("|"), "Uploading firmware...");

    station.status = KS_FirmwareFlashing;
    station.progress = 0.5f;
    other.status = KS_FirmwareFlashingSucceeded;
    EXPECT_EQ(update->Run(false), k1000);
    // 0.875 is the mean of 1.0 for Other, which is done, and 0.75 for Station, whose upload is
    // over and whose flashing is at 0.5.
    EXPECT_FLOAT_EQ(devices->lastProgress, 0.875f);
    EXPECT_EQ(devices->progressTexts[devices->progressTexts.size() - 1], "Flashing firmware...");
    EXPECT_EQ(update->GetStatusDescription(), "Pending devices(2), Progress: 87.5 % ");

    station.status = KS_FirmwareUploadFailed;
    EXPECT_EQ(update->Run(false), kNext);
    // The device name is escaped because the box text is html, where its angle brackets would
    // otherwise be read as a tag.
    EXPECT_EQ(devices->messages, juce::StringArray("2 Firmware update: Impossible to send the firmware file to these "
                                                   "devices:\nStation &lt;1&gt;"));
    // A device that answered with a failure has ended: named, restarted with the others, and the scenario goes on.
    EXPECT_EQ(runner->m_WaitDeviceIDs, juce::Array<CNM::InstanceID>({ station.id, other.id }));
    // Set when a device vanishes, as the next test shows; a failure that the device itself reports
    // leaves it alone.
    EXPECT_FALSE(runner->m_bDevicesFailed);
    EXPECT_EQ(runner->m_CompletionText, "Devices updated");
    EXPECT_FALSE(devices->progressShown);
}

TEST_F(FirmwareUpdateTasksTest, EverySentDeviceIsAccountedForWhenOneVanishes)
{
    // One device goes away at some point of its transfer; the other ends as the case says. Whatever happens,
    // the task ends naming every device that is not done, and only a clean run ends without a failure.
    enum Moment
    {
        DuringUpload,
        DuringFlashing,
        AfterSuccess
    };
    struct Case
    {
        const char* what;
        Moment vanishes;
        TarvikStatus otherEnds;
        int result;
        const char* named; // empty: no message
        bool failed;
    };
    // The task fails as a whole when no device got done, as in the third case; with one success it
    // moves on, and m_bDevicesFailed carries the loss. The third case also fixes the order of
    // names: the reported failure comes before the vanished device, although Gone was added first.
    // A device that vanishes after its success counts as done.
    const Case cases[] = {
        { "vanishes uploading, other fine", DuringUpload, KS_FirmwareFlashingSucceeded, kNext, "Gone", true },
        { "vanishes flashing, other fine", DuringFlashing, KS_FirmwareFlashingSucceeded, kNext, "Gone", true },
        { "vanishes uploading, other fails", DuringUpload, KS_FirmwareUploadFailed, kFailed, "Other, Gone", true },
        { "restarts after its success", AfterSuccess, KS_FirmwareFlashingSucceeded, kNext, "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new runner and a new fake per case, so messages, flags and devices of the last case
        // cannot leak into this one.
        TearDownDevices();
        auto& gone = Add("Gone", 77, "2.05.0006");
        auto& other = Add("Other", 84, "2.05.0006");
        runner->m_FirmwareFiles.clear();
        runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
        runner->m_FirmwareFiles.add(Image("kn5pw.bcd", 79, "2.05.0012"));
        // With all versions known, the first run only settles that, and the second sends.
        ASSERT_EQ(update->Run(true), k1000);
        ASSERT_EQ(update->Run(false), k1000);
        ASSERT_EQ(Firmware().size(), 2);

        gone.status = c.vanishes == DuringUpload     ? KS_UploadingFirmware
                      : c.vanishes == DuringFlashing ? KS_FirmwareFlashing
                                                     : KS_FirmwareFlashingSucceeded;
        gone.progress = 0.4f;
        other.status = KS_FirmwareFlashing;
        // One run while both are present, so the task has seen Gone in this status before it
        // disappears.
        EXPECT_EQ(update->Run(false), k1000);
        gone.present = false; // killed, or restarting by itself
        other.status = c.otherEnds;

        // How many runs the task waits for a vanished device is left open; the limit of 100 turns
        // an endless wait into a failed comparison, since `result` is then still k1000.
        int result = k1000, runs = 0;
        while (result == k1000 && runs++ < 100)
            result = update->Run(false);
        EXPECT_EQ(result, c.result);
        if (*c.named == 0)
        {
            EXPECT_TRUE(devices->messages.isEmpty()) << devices->messages.joinIntoString("|");
        }
        else
        {
            EXPECT_EQ(devices->messages,
                      juce::StringArray(juce::String("2 Firmware update: Impossible to send the firmware file to these "
                                                     "devices:\n")
                                        + c.named));
        }
        EXPECT_EQ(runner->m_bDevicesFailed, c.failed);
        EXPECT_FALSE(devices->progressShown);
    }
}

TEST_F(FirmwareUpdateTasksTest, StalledTransferIsNamedAndFailsTheScenario)
{
    auto& station = Add("Station", 77, "2.05.0006");
    runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
    EXPECT_EQ(update->Run(true), k1000);
    // Status and progress stay as set here for the rest of the test, so only the lack of change
    // can end the transfer.
    station.status = KS_UploadingFirmware;
    station.progress = 0.3f;
    // The first follow run sees the progress move; then 20 runs without a change, and the next gives up.
    for (int run = 1; run <= 20; ++run)
        ASSERT_EQ(update->Run(false), k1000) << run;
    // The only device is lost, so none is done and the task fails instead of moving on.
    EXPECT_EQ(update->Run(false), kFailed);
    EXPECT_EQ(devices->messages,
              juce::StringArray("2 Firmware update: Impossible to send the firmware file to these devices:\nStation"));
    EXPECT_FALSE(devices->progressShown);
}

TEST_F(FirmwareUpdateTasksTest, VersionsThatArriveOnTheLastCountedRunAreStillSentTo)
{
    auto& station = Add("Station", 77, "2.05.0006");
    station.versionReceived = false;
    runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
    runner->m_bSkipResetWait = false;
    EXPECT_EQ(update->Run(true), k1000);
    // Run(true) is run 1 and the loop makes runs 2 to 29, so the version arrives just before run
    // 30. The task must then still take its usual steps, settle and send, in place of giving up on
    // the count.
    for (int run = 2; run < 30; ++run)
        ASSERT_EQ(update->Run(false), k1000) << run;
    station.versionReceived = true;
    EXPECT_EQ(update->Run(false), k1000); // the 30th and last counted run hears the version
    EXPECT_EQ(update->Run(false), k1000); // all versions in
    EXPECT_TRUE(Firmware().isEmpty());
    EXPECT_EQ(update->Run(false), k1000);
    EXPECT_EQ(Firmware(), juce::StringArray("firmware kn5p.bcd Station"));
    EXPECT_FALSE(runner->m_bSkipResetWait);
}

TEST_F(FirmwareUpdateTasksTest, VersionsThatNeverArriveFailTheMandatoryUpdate)
{
    Add("Station", 77, "2.05.0006").versionReceived = false;
    runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
    EXPECT_EQ(mandatory->Run(true), k200);
    EXPECT_EQ(mandatory->GetStatusDescription(), "Devices waiting for version 11 dev waiting for version");
    // The first run is counted already. 150 runs of 200 ms make 30 s, the same span as the 30
    // counted runs of 1000 ms in the update task. The limit of 1000 only keeps the loop from
    // running forever.
    int runs = 1;
    while (mandatory->Run(false) == k200 && runs < 1000)
        ++runs;
    EXPECT_EQ(runs, 150);
    EXPECT_TRUE(Firmware().isEmpty());
    EXPECT_TRUE(devices->questions.isEmpty());
}

TEST_F(FirmwareUpdateTasksTest, MandatoryUpdateAsksOnceAndSendsOnlyToOlderDevices)
{
    const juce::String question =
        "1 Firmware Update Required [Cancel|Update]: Your device firmware must be updated to benefit from the "
        "enhanced functions of Tarvik.";
    struct Case
    {
        const char* what;
        juce::Array<int> answers;
        bool refuses;
        int result;
        juce::StringArray sent;
        juce::StringArray boxes;
        juce::StringArray pages;
        bool skipResetWait;
    };
    // Answer 1 sends; 0 and a box closed with -1 both fail the task and open the device page. When
    // the request is refused, the task ends with kNext but the reset wait is skipped, as no device
    // has taken an image. The line is still expected in `sent`, because the fake journals the
    // attempt.
    const Case cases[] = {
        { "update", { 1 }, false, k200, { "firmware kn5p.bcd Old" }, {}, {}, false },
        { "cancel", { 0 }, false, kFailed, {}, {}, { "select devices page" }, true },
        { "closed without a choice", { -1 }, false, kFailed, {}, {}, { "select devices page" }, true },
        { "update, but no request goes out",
          { 1 },
          true,
          kNext,
          { "firmware kn5p.bcd Old" },
          { "4 Firmware Update Required: The devices are not accessible due to their network configuration not "
            "compatible with the computer network settings.<br/><br/>Please fix the network configuration, or "
            "remove the devices from the current System by reseting to factory default configuration." },
          {},
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fake lives on from case to case. Its notes are cleared here, while clearing
        // m_DeviceIDs is what keeps the devices of earlier cases out of this one.
        devices->journal.clear();
        devices->questions.clear();
        devices->messages.clear();
        runner->m_DeviceIDs.clear();
        auto& old = Add("Old", 77, "2.05.0006");
        old.refusesFirmware = c.refuses;
        // Runs exactly the version of its image, so equal must not count as older.
        Add("Current", 78, "2.05.0006");
        Add("Unknown", 80, "0.0.0"); // never told a version: not "older"
        runner->m_FirmwareFiles.clear();
        runner->m_FirmwareFiles.add(Image("kl4.bcd", 78, "2.05.0006"));
        runner->m_FirmwareFiles.add(Image("kn5p.bcd", 77, "2.05.0012"));
        runner->m_FirmwareFiles.add(Image("kt6.bcd", 80, "2.05.0006"));
        devices->answers = c.answers;
        runner->m_bSkipResetWait = false;

        // No version is being waited for, so asking and sending both happen in this first run.
        EXPECT_EQ(mandatory->Run(true), c.result);
        ASSERT_EQ(devices->questions.size(), 1);
        EXPECT_TRUE(devices->questions[0].startsWith(question));
        EXPECT_EQ(Firmware(), c.sent);
        EXPECT_EQ(devices->messages, c.boxes);
        juce::StringArray pages;
        for (const auto& line : devices->journal)
            if (line == "select devices page")
                pages.add(line);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(runner->m_bSkipResetWait, c.skipResetWait);
    }
}

// The type-84 station is held against the type-79 image, the beltpack against its own. Both
// versions are equal to the image's, so the task is done in one run without a question, and the
// reset wait is skipped because nothing was sent.
TEST_F(FirmwareUpdateTasksTest, MandatoryUpdateWithEveryDeviceCurrentAsksNothing)
{
    Add("Station", 84, "2.05.0012");
    Add("Beltpack", 78, "2.05.0006");
    runner->m_FirmwareFiles.add(Image("kl4.bcd", 78, "2.05.0006"));
    runner->m_FirmwareFiles.add(Image("kn5pw.bcd", 79, "2.05.0012"));
    EXPECT_EQ(mandatory->Run(true), kNext);
    EXPECT_TRUE(devices->questions.isEmpty());
    EXPECT_TRUE(Firmware().isEmpty());
    EXPECT_TRUE(runner->m_bSkipResetWait);
}
} // namespace
