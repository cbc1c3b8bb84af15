// The diagnostics window: the tabs in order, the start and stop of every panel as the window opens, closes and
// goes, and the splitter positions kept in the user settings.
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/diagnostics/DiagnosticWindow.h"

#include <memory>

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

// The tallies live outside the panels because a panel's last stop comes from its own destructor,
// and the test reads the numbers after the window and its panels are gone.
struct Counts
{
    int starts = 0;
    int stops = 0;
};

/** A panel that counts its starts and stops, also the stop it gets while it is destroyed. */
struct CountingPanel : Diag_Base
{
    // Only a reference is kept, so the Counts passed in must outlive the panel.
    explicit CountingPanel(Counts& c) : counts(c) {}
    // A virtual call inside a destructor resolves to this class's own version, so the stop still
    // reaches the counter while both members exist.
    ~CountingPanel() override { StopMonitoring(); }
    void StartMonitoring() override
    {
        // Starts are counted without looking at the flag, so a second start of a running panel
        // would show up as a surplus.
        ++counts.starts;
        monitoring = true;
    }
    void StopMonitoring() override
    {
        // A stop of a stopped panel is harmless and not counted.
        if (monitoring)
            ++counts.stops;
        // With the flag cleared, a further stop adds nothing until the next start; counted stops
        // can therefore never exceed starts.
        monitoring = false;
    }
    Counts& counts;
    bool monitoring = false;
};

class DiagnosticWindowTest : public shelltest::ShellTest
{
protected:
    DiagnosticWindowTest() : ShellTest(WM_Development) {}

    // Asks for the settings file on each call instead of keeping a reference, as a test may close
    // the files in between.
    juce::PropertiesFile& Settings() { return *m_Settings.getUserSettings(); }
};

TEST_F(DiagnosticWindowTest, OpenCloseOpenStartsTwiceStopsOnceAndDestructionStopsAgain)
{
    // Declared before the window, and so destroyed after it: the panels hold references into this
    // array, one element per tab.
    Counts counts[DiagnosticComponent::NumTabs];
    auto window = std::make_unique<DiagnosticWindow>(
        [&counts](int tab) -> std::unique_ptr<Diag_Base> { return std::make_unique<CountingPanel>(counts[tab]); });

    EXPECT_FALSE(window->isVisible()) << "built hidden";
    EXPECT_EQ(window->getName(), "TARVIK DIAGNOSTIC");
    EXPECT_EQ(window->getWidth(), 900);
    EXPECT_EQ(window->getHeight(), 700);
    auto& tabs = window->GetComponent();
    ASSERT_EQ(tabs.getNumTabs(), 13);
    juce::StringArray names;
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        names.add(tabs.getTabNames()[i]);
        EXPECT_EQ(tabs.getTabContentComponent(i), tabs.GetPanel(i)) << "panel index is tab index";
        EXPECT_EQ(tabs.getTabBackgroundColour(i), juce::Colours::black);
    }
    EXPECT_EQ(names.joinIntoString(","), "Devices,Network,Netw Events,Dev diags,Shared Timer,RLN,Threads,Scenario,"
                                         "MsgQueue,RemDevMsgQueue,Device Actions,Device Shell,File Transfer");
    // Neither counter ever goes down, so a sum of 0 means that both are 0.
    for (const auto& c : counts)
        EXPECT_EQ(c.starts + c.stops, 0) << "nothing monitors before the window is shown";

    window->Show(0);
    EXPECT_TRUE(window->isVisible());
    // A tab other than the first, so that a needless reselection by the second Show would be
    // noticed.
    tabs.setCurrentTabIndex(5);
    window->Show(0); // already visible: nothing changes, the tab stays
    EXPECT_EQ(tabs.getCurrentTabIndex(), 5);
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
    window->Show(0);
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0) << "showing selects the first tab";
    for (const auto& c : counts)
    {
        // Show, Show while visible, close, Show: the starts go 1, 1, 1, 2 and the stops 0, 0, 1,
        // 1. Every panel is checked, not just that of the selected tab.
        EXPECT_EQ(c.starts, 2);
        EXPECT_EQ(c.stops, 1);
    }

    window->closeButtonPressed();
    window.reset();
    for (const auto& c : counts)
    {
        EXPECT_EQ(c.starts, 2);
        EXPECT_EQ(c.stops, 2) << "the destruction while hidden stops once more";
    }
}

TEST_F(DiagnosticWindowTest, PositionAndLayoutsAreSavedAtDestructionAndRestoredAtCreation)
{
    // Stored before any window exists, because the position is read at creation. The order is x,
    // y, width, height.
    Settings().setValue(TarvikSettings::Keys::DiagnosticsWindowPosition, "40 50 700 500");
    {
        // The inner scope ends the window's life before the settings are read, since saving
        // happens at destruction.
        DiagnosticWindow window;
        EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(40, 50, 700, 500));
    }
    EXPECT_EQ(Settings().getValue(TarvikSettings::Keys::DiagnosticsWindowPosition), "40 50 700 500")
        << "a window never shown keeps the stored position";
    {
        DiagnosticWindow window;
        window.Show(0);
        window.setBounds(60, 70, 800, 600);
        // Gives the message loop time to handle the move and resize before the window is destroyed
        // and its bounds are saved.
        m_Loop.RunFor(200);
    }
    EXPECT_EQ(Settings().getValue(TarvikSettings::Keys::DiagnosticsWindowPosition), "60 70 800 600");

    // All panels share one string. Splitting keeps empty tokens, so a token's index stays its
    // panel's index.
    const auto tokens =
        juce::StringArray::fromTokens(Settings().getValue(TarvikSettings::Keys::DiagnosticsGridSettings), "|", "");
    ASSERT_EQ(tokens.size(), 13);
    EXPECT_TRUE(tokens[0].startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<row>")) << tokens[0];
    EXPECT_TRUE(tokens[1].contains("<col>")) << tokens[1];
    EXPECT_TRUE(tokens[2].contains("<row pos=\"0\"/>")) << tokens[2];
    // The panels from the fourth on have no layout to save, yet each still holds its place with an
    // empty token.
    for (int i = 3; i < tokens.size(); ++i)
        EXPECT_TRUE(tokens[i].isEmpty()) << i;

    // Read back from the file, as at the next start.
    m_Settings.closeFiles();
    EXPECT_EQ(m_Settings.getUserSettings()->getValue(TarvikSettings::Keys::DiagnosticsWindowPosition), "60 70 800 600");
}

//==============================================================================
/** The "pos" values of a layout element, nested layouts in brackets: "0,600,610[0,300,310]". */
juce::String Positions(const juce::XmlElement* element)
{
    // A word that no list of positions can produce, so a missing layout is never mistaken for a
    // real one.
    if (element == nullptr)
        return "none";
    juce::StringArray parts;
    for (auto* child : element->getChildIterator())
    {
        auto text = child->getStringAttribute("pos");
        // Only the first child element is followed, which suits an item holding a single nested
        // layout.
        if (auto* nested = child->getFirstChildElement())
            text += "[" + Positions(nested) + "]";
        parts.add(text);
    }
    return parts.joinIntoString(",");
}

/** The three layouts of a component laid out at the window's default size. */
struct Layouts
{
    juce::String devices, network, events;
};

Layouts Read(DiagnosticComponent& component)
{
    return { Positions(component.GetPanel(0)->GetGridSettings().get()),
             Positions(component.GetPanel(1)->GetGridSettings().get()),
             Positions(component.GetPanel(2)->GetGridSettings().get()) };
}

juce::String Token(const char* xml)
{
    // Parsing and printing again gives the text the header and form of a saved token. The XML must
    // be well formed, as the parse result is used unchecked; broken samples are therefore passed
    // as plain strings.
    return juce::parseXML(xml)->toString();
}

// Items start at 0, 600 and 610, so the middle one is 10 wide; the third holds a nested layout
// with the same pattern at 300 and 310.
const char* const kDevices = "<row><col pos=\"0\"/><col pos=\"600\"/><col pos=\"610\">"
                             "<col><row pos=\"0\"/><row pos=\"300\"/><row pos=\"310\"/></col></col></row>";
const char* const kNetwork = "<col><row pos=\"0\"/><row pos=\"200\"/><row pos=\"210\"/></col>";
const char* const kEvents = "<col><row pos=\"0\"/></col>";

juce::String Join(std::initializer_list<juce::String> tokens)
{
    juce::StringArray list;
    for (const auto& t : tokens)
        list.add(t);
    // Empty strings are joined too: "a", empty, "b" becomes "a||b".
    return list.joinIntoString("|");
}

juce::String Thirteen(const juce::String& devices, const juce::String& network, const juce::String& events)
{
    // Three layouts and ten empty tokens, the same number the window writes.
    return Join({ devices, network, events, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} });
}

TEST_F(DiagnosticWindowTest, LayoutSettingsRestoreWhatTheyCanAndLeaveTheRest)
{
    const auto makeComponent = [] {
        auto c = std::make_unique<DiagnosticComponent>();
        // Positions depend on the size, so every component gets the same one before anything is
        // restored or read.
        c->setSize(DiagnosticWindow::DefaultWidth, DiagnosticWindow::DefaultHeight);
        return c;
    };
    // Measured on an untouched component, so the expectations follow the real default layout.
    const auto defaults = Read(*makeComponent());
    // Without a default layout, the cases that expect the defaults would prove nothing.
    ASSERT_NE(defaults.devices, "none");
    const Layouts restored { "0,600,610[0,300,310]", "0,200,210", "0" };
    // Restores an explicit 0 to learn where the first item's minimum puts the bar; the "abc" case
    // must end at the same place.
    const auto atStart = [&] {
        auto c = makeComponent();
        c->RestoreGridSettingsText(Thirteen({}, Token("<col><row pos=\"0\"/><row pos=\"0\"/></col>"), {}));
        return Read(*c).network;
    }();
    // If both were equal, the "abc" case could not tell a value read as 0 from one that was
    // ignored.
    EXPECT_NE(atStart, defaults.network);
    EXPECT_TRUE(atStart.startsWith("0,")) << atStart;

    struct Case
    {
        const char* name;
        juce::String value;
        Layouts expected;
    };
    // Each token stands alone: a bad one leaves its own panel at the default while its neighbours
    // are restored. The second case has 16 tokens, and the last three must have no effect.
    const Case cases[] = {
        { "thirteen tokens", Thirteen(Token(kDevices), Token(kNetwork), Token(kEvents)), restored },
        { "tokens beyond the panels",
          Join({ Token(kDevices),
                 Token(kNetwork),
                 Token(kEvents),
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 Token(kNetwork),
                 "<col><row pos=\"5\"/></col>",
                 "garbage" }),
          restored },
        { "an empty token",
          Thirteen({}, Token(kNetwork), Token(kEvents)),
          { defaults.devices, restored.network, restored.events } },
        { "malformed XML",
          Thirteen("<row><col pos=\"0\"/><col pos=", Token(kNetwork), "<col"),
          { defaults.devices, restored.network, defaults.events } },
        { "a negative position", Thirteen({}, Token("<col><row pos=\"0\"/><row pos=\"-40\"/></col>"), {}), defaults },
        { "a position that is no number",
          Thirteen({}, Token("<col><row pos=\"0\"/><row pos=\"abc\"/></col>"), {}),
          // Read as 0: the bar moves to the start, as far as the first item's minimum lets it.
          { defaults.devices, atStart, defaults.events } },
    };

    for (const auto& c : cases)
    {
        // A new component per case, so no layout carries over from the one before.
        auto component = makeComponent();
        component->RestoreGridSettingsText(c.value);
        // Another layout pass, which the restored positions must survive.
        component->resized();
        const auto got = Read(*component);
        EXPECT_EQ(got.devices, c.expected.devices) << c.name;
        EXPECT_EQ(got.network, c.expected.network) << c.name;
        EXPECT_EQ(got.events, c.expected.events) << c.name;
    }

    // A round trip: the positions of one component, written and read by another.
    auto first = makeComponent();
    first->RestoreGridSettingsText(Thirteen(Token(kDevices), Token(kNetwork), Token(kEvents)));
    first->resized();
    const auto text = first->GetGridSettingsText();
    auto second = makeComponent();
    second->RestoreGridSettingsText(text);
    second->resized();
    EXPECT_EQ(second->GetGridSettingsText(), text);
    const auto got = Read(*second);
    // Equal texts alone would also result if both components had stayed at their defaults, so the
    // positions are compared with the known values too.
    EXPECT_EQ(got.devices, restored.devices);
    EXPECT_EQ(got.network, restored.network);
}
} // namespace
