// The warning panel over a network model filled by hand: the 500 ms delay on a test clock and its hold while a
// device scenario runs, the rows' order and backgrounds, the "Fake messages" switch by working mode and advanced
// mode, and the rows' heights with and without their details.
#include "tests/tool/pages/online/OnlineFixture.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/pages/online/PGO2_WarningPanel.h"
#include "widgets/buttons/KBaseButtonWithLabel.h"

namespace
{
using onlinetest::Bare;

/** A device the computer reaches, running the configuration it announces as the document's. */
struct ReachedDevice : SystemFile::DeviceSettingsLookup
{
    explicit ReachedDevice(NetworkModelDevice& d) : device(d) {}
    bool IsAccessible() const override { return true; }
    // Returns the hash that the device itself announces, so the value read from the device cannot
    // contradict its announcement.
    juce::uint32 GetConformanceHash() const override { return device.GetRemoteApp()->GetIdentity().SystemSubID; }
    // Returning false leaves the reference argument untouched, so callers must not use it in that
    // case.
    bool GetNetworkSettings(bool&) const override { return false; }
    KIP GetAddress() const override { return device.GetRemoteServerIP(); }
    // Both firmware versions are 0, so the installed one never differs from the newest cached one.
    juce::uint32 GetFirmwareVersion() const override { return 0; }
    juce::uint32 GetNewestCachedFirmwareVersion() const override { return 0; }
    // Held by reference: the device has to outlive the lookup made for it.
    NetworkModelDevice& device;
};

/** The panel on a millisecond counter the test moves. */
class ClockedPanel : public PGO2_WarningPanel
{
public:
    ClockedPanel()
    {
        // The rules get their device data from this factory, which lets the analysis run without
        // connecting to a device.
        GetNetworkRules().SetLookupFactory(
            [](NetworkModelDevice& device) -> std::unique_ptr<SystemFile::DeviceSettingsLookup> {
                return std::make_unique<ReachedDevice>(device);
            });
    }

    // Kept until a test moves it, so delays are measured exactly and do not depend on how fast the
    // machine runs.
    juce::uint32 now = 5000000;

protected:
    juce::uint32 _GetMillisecondCounter() const override { return now; }
};

class WarningPanelTest : public onlinetest::OnlineTest
{
protected:
    WarningPanelTest()
    {
        m_Panel.setBounds(0, 0, 400, 700);
        m_Document = MakeDocument("Show");
    }

    // Stops the timer before the members are destroyed, so that no callback is left waiting while
    // the fixture is taken down.
    ~WarningPanelTest() override { m_Panel.GetDelayedTrig().stopTimer(); }

    /** Devices of the open system on one network, the panel told about it and its first analysis run. */
    void Online(std::initializer_list<const char*> names)
    {
        uint8_t id = 1;
        // All devices announce the document's own hash and get ids counting from 1, so the names
        // are the only thing a test varies.
        for (auto* name : names)
            AddDevice(name, 78, "Show", "eth-w", id++, m_Document->GetNativeModel().conformanceHash);
        // The network has to be grouped before its signature is passed to the panel on the next
        // line.
        Regroup();
        m_Panel.SetSystem(m_Document, SignatureOf("eth-w"));
    }

    void Trigger(int typeId)
    {
        // Calls the handler directly instead of posting, so the panel has reacted by the time this
        // returns.
        Bare message(typeId);
        m_Panel.OnMessage(&message);
    }

    /** The delay timer's callback at a moment of the test clock. */
    void FireAt(juce::uint32 time)
    {
        // The clock stays at this time afterwards, so a later Trigger() counts its delay from
        // here. The callback may also come too early, and the panel must then not analyse yet.
        m_Panel.now = time;
        m_Panel.GetDelayedTrig().timerCallback();
    }

    juce::StringArray Texts() const
    {
        juce::StringArray texts;
        for (auto* row : m_Panel.GetRows())
            texts.add(row->m_Text);
        return texts;
    }

    KButtonBase* FakeSwitch() { return m_Panel.GetTitleBar().m_Buttons.getFirst(); }

    void SetAdvancedMode(bool on)
    {
        // The setting is stored before the message goes out, so a handler that reads it on the
        // message finds the new value.
        m_Settings.getUserSettings()->setValue(TarvikSettings::Keys::AdvancedMode, on);
        Trigger(MainMenuMessage_AdvancedModeChanged::TypeId);
    }

    SystemFile::Ptr m_Document;
    ClockedPanel m_Panel;
};

const juce::String kNames = "Device names cannot be identical when compared in a case-insensitive manner.";
} // namespace

TEST_F(WarningPanelTest, BurstsGiveOneAnalysisHalfASecondAfterTheLast)
{
    // The two names differ only in letter case, which is what the expected row complains about.
    Online({ "Desk", "DESK" });
    const auto t0 = m_Panel.now;
    // The triggers come at t0, t0 + 200 and t0 + 400. Each restarts the delay, so the analysis is
    // due at t0 + 400 + 500 = t0 + 900: a callback at 899 does nothing and the one at 900 analyses
    // once.
    for (int i = 0; i < 3; ++i)
    {
        FireAt(t0 + 200 * (juce::uint32) i);
        Trigger(0x400c);
    }
    FireAt(t0 + 899);
    EXPECT_EQ(m_Panel.GetAnalysisCount(), 0);
    FireAt(t0 + 900);
    EXPECT_EQ(m_Panel.GetAnalysisCount(), 1);
    EXPECT_FALSE(m_Panel.GetDelayedTrig().isTimerRunning());
    EXPECT_EQ(Texts(), juce::StringArray(kNames));
    // A stray callback after the timer has stopped must not analyse again.
    FireAt(t0 + 2000);
    EXPECT_EQ(m_Panel.GetAnalysisCount(), 1);
}

TEST_F(WarningPanelTest, AScenarioHoldsTheRowsUntilHalfASecondAfterItsEnd)
{
    Online({ "Desk", "DESK" });
    m_Panel.GetDelayedTrig().Restart();
    // The first analysis, so there is a row whose text can be compared while the scenario runs.
    FireAt(m_Panel.now + 500);
    ASSERT_EQ(m_Panel.GetRows().size(), 1);
    const auto before = m_Panel.GetRows()[0]->m_Hint;

    // From this message until 0x400f below, analyses are held back. The new device would change
    // the row, so an unchanged hint proves the hold.
    Trigger(0x400e);
    AddDevice("desk", 78, "Show", "eth-w", 9, m_Document->GetNativeModel().conformanceHash);
    Regroup();
    Trigger(0x400c);
    // Each of the four callbacks comes a full delay after the previous one, so each would be due.
    // The timer has to keep running, or the change would be forgotten once the scenario ends.
    for (int i = 1; i <= 4; ++i)
    {
        FireAt(m_Panel.now + 500);
        EXPECT_TRUE(m_Panel.GetDelayedTrig().isTimerRunning()) << "the suppressed analysis looks again";
    }
    EXPECT_EQ(m_Panel.GetAnalysisCount(), 1);
    EXPECT_EQ(m_Panel.GetRows()[0]->m_Hint, before);

    Trigger(0x400f);
    const auto end = m_Panel.now;
    // The delay counts from the end of the scenario, not from the earlier change: 499 ms later the
    // old row still stands, and at 500 ms the second analysis runs.
    FireAt(end + 499);
    EXPECT_EQ(m_Panel.GetRows()[0]->m_Hint, before);
    FireAt(end + 500);
    EXPECT_EQ(m_Panel.GetAnalysisCount(), 2);
    // The word search respects letter case, so neither "Desk" nor "DESK" satisfies it; only the
    // device added during the scenario does.
    EXPECT_TRUE(m_Panel.GetRows()[0]->m_Hint.containsWholeWord("desk")) << m_Panel.GetRows()[0]->m_Hint;
    EXPECT_FALSE(m_Panel.GetDelayedTrig().isTimerRunning());
}

TEST_F(WarningPanelTest, WithoutADocumentNoRowsAndTheTimerStops)
{
    Online({ "Desk", "DESK" });
    m_Panel.GetDelayedTrig().Restart();
    FireAt(m_Panel.now + 500);
    ASSERT_EQ(m_Panel.GetList().GetNumRowComponents(), 1);

    // A row exists at this point, so the checks below show that the analysis removes old rows and
    // not merely that none were added.
    m_Panel.SetSystem(nullptr, 0);
    m_Panel.GetDelayedTrig().Restart();
    FireAt(m_Panel.now + 500);
    EXPECT_EQ(m_Panel.GetNumRows(), 0);
    EXPECT_EQ(m_Panel.GetList().GetNumRowComponents(), 0);
    EXPECT_FALSE(m_Panel.GetDelayedTrig().isTimerRunning());
}

TEST_F(WarningPanelTest, FakeSwitchByModeAndItsRowsClearedWhenItHides)
{
    Online({ "Solo" });
    // Development mode, advanced mode off: hidden.
    EXPECT_FALSE(FakeSwitch()->isVisible());
    SetAdvancedMode(true);
    EXPECT_TRUE(FakeSwitch()->isVisible());
    EXPECT_EQ(dynamic_cast<KBaseButtonWithLabel*>(FakeSwitch())->GetCaption().colourID, 91);

    m_Panel.OnTitleBar_ButtonClick(PGO2_WarningPanel::FakeButtonId);
    EXPECT_TRUE(m_Panel.IsFake());
    EXPECT_TRUE(FakeSwitch()->getToggleState());
    // The switch only requests an analysis; the demonstration rows appear after the usual delay.
    FireAt(m_Panel.now + 500);
    // Network rows first, the device-name row last, backgrounds alternating whatever the rule set.
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 7) << texts.joinIntoString("\n");
    EXPECT_EQ(texts[0], "Solo uses fixed IP mode while system uses DHCP mode");
    // With a single device no names can clash, so this row can only come from the demonstration.
    EXPECT_EQ(texts[6], kNames);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(m_Panel.GetRows()[i]->m_RowColour, i % 2 == 0 ? 47 : 48);

    // Production working mode: the switch goes, and with it the demonstration.
    SetWorkingMode(WM_Production);
    Trigger(0x101a);
    EXPECT_FALSE(FakeSwitch()->isVisible());
    EXPECT_FALSE(m_Panel.IsFake());
    FireAt(m_Panel.now + 500);
    // Leaving the demonstration needs a new analysis too. It finds only "Solo", so the name
    // warning is gone.
    EXPECT_FALSE(Texts().contains(kNames));

    SetWorkingMode(WM_Development);
    Trigger(0x101a);
    EXPECT_TRUE(FakeSwitch()->isVisible());
    // The switch comes back turned off: hiding it ended the demonstration, and showing it again
    // does not resume it.
    EXPECT_FALSE(FakeSwitch()->getToggleState());
    SetAdvancedMode(false);
    EXPECT_FALSE(FakeSwitch()->isVisible());
}

TEST_F(WarningPanelTest, RowHeightsWithAndWithoutDetails)
{
    Online({ "Desk", "DESK" });
    m_Panel.GetDelayedTrig().Restart();
    FireAt(m_Panel.now + 500);
    auto* row = dynamic_cast<PGO2_WarningPanelItem*>(m_Panel.GetList().GetRowComponent(0));
    ASSERT_NE(row, nullptr);
    const int width = row->getWidth();
    ASSERT_GT(width, 100);

    auto& title = row->GetTitleLabel();
    auto& text = row->GetTextLabel();
    auto& hint = row->GetHintLabel();
    EXPECT_TRUE(row->GetDetailsButton().isVisible());
    EXPECT_FALSE(row->GetIcon().isVisible());
    // The 30 are the fixed spacing around the two labels. Labels of 20 and 40 would give a row of
    // 90, and an opened hint of 50 would add 50 + 10 for 150.
    const int collapsed = title.getHeight() + text.getHeight() + 30;
    EXPECT_EQ(row->getHeight(), collapsed);
    EXPECT_GT(text.getY(), title.getBottom());
    EXPECT_EQ(row->GetDetailsButton().getRight(), width - 10);

    row->buttonClicked(&row->GetDetailsButton());
    EXPECT_TRUE(row->AreDetailsShown());
    EXPECT_EQ(row->getHeight(), collapsed + hint.getHeight() + 10);
    EXPECT_LE(hint.getBottom(), row->getHeight());
    row->buttonClicked(&row->GetDetailsButton());
    EXPECT_EQ(row->getHeight(), collapsed);

    // Any update collapses the details.
    row->buttonClicked(&row->GetDetailsButton());
    row->Update(row->GetConfig());
    EXPECT_FALSE(row->AreDetailsShown());
    EXPECT_EQ(row->GetExpectedHeight(width), collapsed);

    // A row without a hint has no DETAILS; an icon takes the title's height.
    PGO2_WPI_Config plain = PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Information, "Text", {}, 16, 85);
    // This row stands alone outside the list and starts with a height of only 10, so its expected
    // height has to follow from width and content, not from its present size.
    PGO2_WarningPanelItem item;
    item.setBounds(0, 0, 380, 10);
    item.Update(plain);
    EXPECT_FALSE(item.GetDetailsButton().isVisible());
    EXPECT_TRUE(item.GetIcon().isVisible());
    EXPECT_EQ(item.GetIcon().getBounds(),
              juce::Rectangle<int>(6, 10, item.GetTitleLabel().getHeight(), item.GetTitleLabel().getHeight()));
    // The icon is a square as high as the title, placed at x = 6, and a gap of 6 follows it: a
    // title 20 high starts at 6 + 20 + 6 = 32.
    EXPECT_EQ(item.GetTitleLabel().getX(), item.GetTitleLabel().getHeight() + 12);
    EXPECT_EQ(item.GetExpectedHeight(380), item.GetTitleLabel().getHeight() + item.GetTextLabel().getHeight() + 30);
}
