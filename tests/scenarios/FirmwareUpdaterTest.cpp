// The firmware updater over a firmware cache made in the test, with made-up devices and a scripted user: which
// images go to which devices on each road, and the texts the user reads on the way.

#include "foundation/MessageHandler.h"
#include "foundation/TarvikSettings.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/scenarios/ScenariosFixture.h"
#include "tests/support/WorkingModeMarker.h"

namespace
{
using namespace scenariostest;

// A fixed moment in milliseconds, so that the file times and the dates expected in the texts come
// from the same number. An image aged 30 minutes lies 30 * 60000 = 1800000 ms earlier, at
// 1699998200000.
constexpr juce::int64 kBaseTime = 1700000000000;

struct Image
{
    const char* name;
    juce::uint32 type;
    const char* version;
    int ageMinutes; // how long before kBaseTime the file was written
};

// 79 and 84 share the one newest-per-model entry, which the newer type-84 image takes.
const Image kImages[] = {
    { "kn5p_12.bcd", 77, "2.05.0012", 30 },    { "kn5p_30.bcd", 77, "2.05.0030", 20 },
    { "kl4_06.bcd", 78, "2.05.0006", 30 },     { "kl4_12.bcd", 78, "2.05.0012", 10 },
    { "kn5pw_12.bcd", 79, "2.05.0012", 30 },   { "kn5pw84_20.bcd", 84, "2.05.0020", 5 },
    { "kt6_06.bcd", 80, "2.05.0006", 30 },     { "kt6_12.bcd", 80, "2.05.0012", 30 },
    { "kt6_12_old.bcd", 80, "2.05.0012", 60 },
};

// Writes 256 zero bytes and fills in the two fields the tests vary: the version at offset 28 and
// the type at offset 32, four bytes each, lowest byte first. Type 84 (0x54) gives the bytes 54 00
// 00 00.
void WriteImage(const juce::File& file, juce::uint32 type, const KVersion& version, juce::int64 modifiedMs)
{
    juce::MemoryBlock bytes(256, true);
    for (int i = 0; i < 4; ++i)
    {
        bytes[size_t(28 + i)] = char((version.value >> (8 * i)) & 0xFF);
        bytes[size_t(32 + i)] = char((type >> (8 * i)) & 0xFF);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    // Set after the content, because writing stamps the file with the current time. The time
    // decides between equal versions: kt6_12.bcd, 30 minutes old, is taken before kt6_12_old.bcd,
    // 60 minutes old.
    file.setLastModificationTime(juce::Time(modifiedMs));
}

// A null image becomes "-" instead of being dropped, so a gap in the list keeps its place: five
// null entries read "-,-,-,-,-".
juce::String Names(const juce::ReferenceCountedArray<FirmwareCacheFile>& images)
{
    juce::StringArray names;
    for (auto* image : images)
        names.add(image != nullptr ? image->file.getFileName() : juce::String("-"));
    return names.joinIntoString(",");
}

/** The user: every box and question is noted; the questions get the scripted answers. */
class ScriptedUser : public FirmwareUpdater::UserInterface
{
public:
    void ShowMessageBox(PopupInfoIconType icon, const juce::String& title, const juce::String& text,
                        const juce::String& button) override
    {
        boxes.add(juce::String(int(icon)) + " " + title + " [" + button + "]: " + text);
    }
    int ShowOkCancelBox(PopupInfoIconType icon, const juce::String& title, const juce::String& text,
                        const juce::String& first, const juce::String& second, int defaultResult) override
    {
        boxes.add(juce::String(int(icon)) + " " + title + " [" + first + "|" + second + "]: " + text);
        // A scripted answer is the index of the button, 0 for the first and 1 for the second. With
        // -1 the caller's own default comes back, which is how the tests play a box closed without
        // a choice.
        return answer >= 0 ? answer : defaultResult;
    }
    void ShowChooser(PopupFirmwareFileChooser& chooser) override
    {
        // Notes the chooser's state at the moment it is shown and returns without choosing. The
        // test makes the choice later by calling the updater or the chooser itself.
        choosers.add(chooser.GetTitle() + " | " + chooser.m_FileDialog.m_description + " | "
                     + chooser.m_List.m_EmptyListText + " | " + Names(chooser.m_Candidates) + " | load "
                     + (chooser.IsFooterButtonEnabled(PopupFirmwareFileChooser::FB_Load) ? "on" : "off"));
    }

    juce::StringArray boxes, choosers;
    int answer = -1; // -1: the question's default
};

// The fixture is itself a message handler, so that it can count the cache's update messages and
// Start can wait for a scan. The device access is handed to the runner and the user to the
// updater; m_Devices and m_User are plain pointers to them and must not be used once their owner
// is gone.
class FirmwareUpdaterTest : public ScenariosTest, public MessageHandler
{
protected:
    FirmwareUpdaterTest() : MessageHandler({ GPMessages_OnFirmwareCacheUpdate::TypeId })
    {
        for (const auto& image : kImages)
            WriteImage(Maker().getChildFile("FirmwareCache").getChildFile(image.name), image.type,
                       KVersion(juce::String(image.version)), kBaseTime - image.ageMinutes * 60000);
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = Folder().getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
    }

    ~FirmwareUpdaterTest() override
    {
        // The updater was given a plain pointer to the device access that was handed to the
        // runner, so it goes before the runner. Start keeps the same order.
        m_Updater.reset();
        m_Runner.reset();
    }

    juce::File Maker() const { return Folder().getChildFile("Korvane"); }

    /** A fresh runner with the devices "type@version" (version "?" not yet known), and an updater whose cache
        has scanned the fixture folder. */
    void Start(std::initializer_list<const char*> devices, int images = int(std::size(kImages)))
    {
        m_Updater.reset();
        m_Runner.reset();
        auto access = std::make_unique<FakeDeviceAccess>();
        m_Devices = access.get();
        m_Selected.clear();
        int n = 0;
        for (const juce::String text : devices)
        {
            auto& device =
                m_Devices->Add("D" + juce::String(++n), text.upToFirstOccurrenceOf("@", false, false).getIntValue());
            const auto version = text.fromFirstOccurrenceOf("@", false, false);
            device.firmwareVersion = version == "?" ? 0 : KVersion(version).value;
            m_Selected.add(device.object);
        }
        m_Runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        auto user = std::make_unique<ScriptedUser>();
        m_User = user.get();
        m_Updater = std::make_unique<FirmwareUpdater>(Maker(), m_Devices, std::move(user));
        // The counter runs on over several calls of Start in one test, so the wait compares it
        // with its value just before Rebuild and not with zero.
        const int scans = m_Scans;
        m_Updater->GetCache().Rebuild();
        // Both conditions are needed: the message shows that a result has arrived, the second one
        // that no further scan is still under way.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Scans > scans && ! m_Updater->GetCache().IsRescanRunning(); }));
        ASSERT_EQ(m_Updater->GetCache().GetImages().size(), images);
    }

    /** The devices the runner was handed, by name. */
    juce::String HandedDevices()
    {
        // The names come in the order of the runner's IDs, not of m_Selected, so a changed order
        // shows up in the comparison. An ID that belongs to no selected device adds nothing.
        juce::StringArray names;
        for (const auto& id : m_Runner->m_DeviceIDs)
            for (auto* device : m_Selected)
                if (m_Devices->GetInstanceID(*device) == id)
                    names.add(m_Devices->GetInstanceName(*device));
        return names.joinIntoString(",");
    }

    // The date as the box is expected to show it, with seconds and a 12-hour clock. It is
    // formatted at run time because the text depends on the local time zone. For kn5pw84_20.bcd, 5
    // minutes old, the time is 1699999700000. An unknown name gives an empty string.
    static juce::String When(const char* name)
    {
        for (const auto& image : kImages)
            if (juce::String(image.name) == name)
                return juce::Time(kBaseTime - image.ageMinutes * 60000).toString(true, true, true, false);
        return {};
    }

    void OnMessage(MessageBaseClass*) override { ++m_Scans; }

    TarvikSettings m_Settings;
    std::unique_ptr<NetworkModelDeviceScenarios> m_Runner;
    std::unique_ptr<FirmwareUpdater> m_Updater;
    FakeDeviceAccess* m_Devices = nullptr;
    ScriptedUser* m_User = nullptr;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Selected;
    int m_Scans = 0;
};

TEST_F(FirmwareUpdaterTest, NewestFirmwareRoadOffersEachDeviceTheNewestFittingImage)
{
    // The text stops after "device" so that a case can add ":" for one device or "s:" for several.
    const juce::String about = "3 Firmware update [Update|Cancel]: The following firmware is about to be sent the "
                               "selected device";
    const juce::String none = "3 Firmware update [OK]: No new firmware is available for the selected device";
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> devices;
        int answer; // -1: the box closed without a choice
        juce::String box;
        // An empty text also means that the runner must not have been started at all.
        const char* sent;    // images handed to the runner
        const char* updated; // devices handed to the runner
    };
    // In the row with four devices, D3 already runs 2.05.0030 and drops out. D1 and D4 are both of
    // type 77 and share kn5p_30.bcd, while D2 of unknown version gets kl4_12.bcd: two images for
    // three devices.
    const Case cases[] = {
        { "a type-84 station takes the newest image that fits it, of either type",
          { "84@2.05.0006" },
          0,
          about + ":\nKN5PW V2.05.0020, " + When("kn5pw84_20.bcd"),
          "kn5pw84_20.bcd",
          "D1" },
        { "a type-79 station finds its own image although a type-84 image holds the shared entry",
          { "79@2.05.0006" },
          0,
          about + ":\nKN5PW V2.05.0012, " + When("kn5pw_12.bcd"),
          "kn5pw_12.bcd",
          "D1" },
        { "two beltpacks at the newest version", { "78@2.05.0012", "78@2.05.0012" }, 0, none + "s.", "", "" },
        { "a wall-mount station whose version is not known yet",
          { "80@?" },
          0,
          about + ":\nKT6 V2.05.0012, " + When("kt6_12.bcd"),
          "kt6_12.bcd",
          "D1" },
        { "no device", {}, 0, none + ".", "", "" },
        { "one image per model, in device order; the current device is left out",
          { "77@2.05.0012", "78@?", "77@2.05.0030", "77@2.05.0006" },
          0,
          about + "s:\nKN5P V2.05.0030, " + When("kn5p_30.bcd") + "\nKL4 V2.05.0012, " + When("kl4_12.bcd"),
          "kn5p_30.bcd,kl4_12.bcd",
          "D1,D2,D4" },
        { "a type without any image", { "255@1.00.0000" }, 0, none + ".", "", "" },
        { "the user cancels", { "84@2.05.0006" }, 1, about + ":\nKN5PW V2.05.0020, " + When("kn5pw84_20.bcd"), "", "" },
        { "the box closed without a choice keeps the firmware",
          { "84@2.05.0006" },
          -1,
          about + ":\nKN5PW V2.05.0020, " + When("kn5pw84_20.bcd"),
          "",
          "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Start(c.devices);
        m_User->answer = c.answer;
        FirmwareUpdater::FindLastFirmwareForDeviceThenUpdate(m_Selected);
        ASSERT_EQ(m_User->boxes.size(), 1);
        EXPECT_EQ(m_User->boxes[0], c.box);
        const bool started = juce::String(c.sent).isNotEmpty();
        EXPECT_EQ(m_Runner->IsScenarioRunning(), started);
        if (started)
        {
            EXPECT_EQ(m_Runner->GetCurrentScenario(), NetworkModelDeviceScenarios::NMDSTSID_UpdateFirmware);
            EXPECT_EQ(Names(m_Runner->m_FirmwareFiles), c.sent);
            EXPECT_EQ(HandedDevices(), c.updated);
        }
        else
        {
            // After a refusal or a cancel, no devices may stay behind for a later run.
            EXPECT_TRUE(m_Updater->GetDevicesToUpdate().isEmpty());
        }
    }
}

TEST_F(FirmwareUpdaterTest, MandatoryAndNewestVersionsPerType)
{
    Start({});
    struct Case
    {
        juce::uint32 type;
        const char* mandatory; // the image of exactly the mandatory version, or "-"
        const char* newest;    // the newest version that fits, or ""
    };
    const Case cases[] = {
        { 77, "kn5p_12.bcd", "2.05.0030" },
        { 78, "kl4_06.bcd", "2.05.0012" },
        { 79, "kn5pw_12.bcd", "2.05.0012" },
        // A type-79 image serves type 84; the newer type-84 image is not of the mandatory version.
        { 84, "kn5pw_12.bcd", "2.05.0020" },
        // Of two images of equal version, the later file.
        { 80, "kt6_06.bcd", "2.05.0012" },
        { 81, "-", "" },
        { 255, "-", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        const auto image = FirmwareUpdater::GetMandatoryFirmwareFile(c.type);
        EXPECT_EQ(image != nullptr ? image->file.getFileName() : juce::String("-"), c.mandatory);
        EXPECT_EQ(FirmwareUpdater::GetLastFirmwareVersion(c.type).text, c.newest);
    }

    // One entry per type 78, 77, 79, 84, 80, even without an image; none in the advanced mode of modes 3 and 4.
    FirmwareUpdater::_SetMandatoryFirmwareFileToUse();
    // kn5pw_12.bcd appears twice, once for type 79 and once for type 84: the list has a place per
    // type and does not merge equal images.
    EXPECT_EQ(Names(m_Updater->GetFilesToSend()), "kl4_06.bcd,kn5p_12.bcd,kn5pw_12.bcd,kn5pw_12.bcd,kt6_06.bcd");
    Maker().getChildFile("FirmwareCache").deleteRecursively();
    Start({}, 0);
    FirmwareUpdater::_SetMandatoryFirmwareFileToUse();
    EXPECT_EQ(Names(m_Updater->GetFilesToSend()), "-,-,-,-,-");
    auto monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), WM_Development);
    TarvikSettings::SetAdvancedMode(true);
    FirmwareUpdater::_SetMandatoryFirmwareFileToUse();
    // No entries at all, which is not the same as the five null entries above.
    EXPECT_EQ(m_Updater->GetFilesToSend().size(), 0);
}

TEST_F(FirmwareUpdaterTest, MandatoryRoadHandsTheFiveImagesAndTheGivenDevices)
{
    Start({ "77@2.05.0006", "84@2.05.0006" });
    FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(nullptr, false, m_Selected);
    ASSERT_TRUE(m_Runner->IsScenarioRunning());
    EXPECT_EQ(m_Runner->GetCurrentScenario(), NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);
    EXPECT_FALSE(m_Runner->m_bAskOnMismatch);
    // Only types 77 and 84 are selected, yet the images of five types go to the runner: this road
    // does not narrow the list to the selection.
    EXPECT_EQ(Names(m_Runner->m_FirmwareFiles), "kl4_06.bcd,kn5p_12.bcd,kn5pw_12.bcd,kn5pw_12.bcd,kt6_06.bcd");
    EXPECT_EQ(HandedDevices(), "D1,D2");
    EXPECT_TRUE(m_User->boxes.isEmpty());

    // A second road while the scenario runs starts nothing.
    FirmwareUpdater::CheckMandatoryFirmwareForSystemWithoutUpdate(nullptr);
    // Had the second road started, its own scenario would stand here in place of the first.
    EXPECT_EQ(m_Runner->GetCurrentScenario(), NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);
}

TEST_F(FirmwareUpdaterTest, ManualChoiceAsksOncePerTypeThenSendsWithoutConfirmation)
{
    // D1 and D3 are both of type 77, so the three devices lead to two choosers, in the order in
    // which the types first appear.
    Start({ "77@2.05.0030", "84@?", "77@2.05.0006" });
    FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
    ASSERT_EQ(m_User->choosers.size(), 1);
    EXPECT_EQ(m_User->choosers[0], "Select a firmware for the KN5P | Please choose the firmware to be uploaded to "
                                   "the KN5P. | No compatible firmware available for KN5P. | "
                                   "kn5p_30.bcd,kn5p_12.bcd | load off");
    EXPECT_EQ(m_Updater->GetTypesToChoose(), juce::Array<juce::uint32>({ 77, 84 }));

    // The older image, although a device runs the newer one: the user's choice stands.
    FirmwareUpdater::OnPopupFirmwareFileChooserFileSelected(m_Updater->GetChooser().m_Candidates[1]);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_User->choosers.size() == 2; }, 5000));
    // For type 84 the type-79 images come first.
    EXPECT_EQ(m_User->choosers[1], "Select a firmware for the KN5PW | Please choose the firmware to be uploaded to "
                                   "the KN5PW. | No compatible firmware available for KN5PW. | "
                                   "kn5pw_12.bcd,kn5pw84_20.bcd | load off");
    // The first choice alone sends nothing: the upload waits until type 84 has its image too.
    EXPECT_FALSE(m_Runner->IsScenarioRunning());

    FirmwareUpdater::OnPopupFirmwareFileChooserFileSelected(m_Updater->GetChooser().m_Candidates[1]);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Runner->IsScenarioRunning(); }, 5000));
    EXPECT_EQ(m_Runner->GetCurrentScenario(), NetworkModelDeviceScenarios::NMDSTSID_UpdateFirmware);
    EXPECT_EQ(Names(m_Runner->m_FirmwareFiles), "kn5p_12.bcd,kn5pw84_20.bcd");
    // D1 is included although it runs 2.05.0030 and gets 2.05.0012: this road does not drop
    // devices by version.
    EXPECT_EQ(HandedDevices(), "D1,D2,D3");
    EXPECT_TRUE(m_User->boxes.isEmpty());
    EXPECT_EQ(m_User->choosers.size(), 2);
}

TEST_F(FirmwareUpdaterTest, CancellingTheChooserSendsNothing)
{
    Start({ "80@2.05.0006" });
    FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
    ASSERT_EQ(m_User->choosers.size(), 1);
    EXPECT_EQ(m_Updater->GetChooser().OnFooterButton(PopupFirmwareFileChooser::FB_Cancel), 0);
    EXPECT_TRUE(m_Updater->GetDevicesToUpdate().isEmpty());
    EXPECT_TRUE(m_Updater->GetTypesToChoose().isEmpty());
    // "Load" without a selection closes the chooser and chooses nothing.
    EXPECT_EQ(m_Updater->GetChooser().OnFooterButton(PopupFirmwareFileChooser::FB_Load), 1);
    // The loop runs on for a while because a further chooser or an upload may come only later, as
    // the test of the manual choice shows.
    m_Loop.RunFor(400);
    EXPECT_FALSE(m_Runner->IsScenarioRunning());
    EXPECT_EQ(m_User->choosers.size(), 1);
}
} // namespace
