/*
 * Drives the help layer that lies over a window: a long press opens one widget's bubble, an
 * overlay annotates several widgets at once, and a further overlay labels widgets with their help
 * ids. The fixture writes a help file with known records, loads it into the layer and places four
 * widgets whose handlers register with the layer as they are built. Tests then call the layer's
 * mouse and key methods directly, or its static functions, and run the message loop so that timers
 * and posted work can act. The static functions reach the layer through HelpProvider::m_pInstance,
 * so a layer has to exist before the handlers that should register.
 */
#include "foundation/WorkingModeMonitor.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/widgets/HelpTestSupport.h"
#include "tests/widgets/PopupTestSupport.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/help/HelpProvider.h"

#include <memory>

using namespace helptest;
using widgetstest::ToolkitTest;

namespace
{
// The layer's widgets must be on screen: the atoms a window needs exist before the first opens.
const auto* const s_Display = testsupport::X11TestDisplay();

/** A widget that offers help, as the toolkit's widgets do. */
struct HelpWidget : juce::Component
{
    // Registers with the layer during construction. As a member, the handler is destroyed before
    // the juce::Component base it points to, so it can leave the layer while its component still
    // exists.
    explicit HelpWidget(int helpId) : handler(this, helpId) {}
    HelpHandler handler;
};

/** A press (or drag) on a component; the press started at `down`. */
juce::MouseEvent Press(juce::Component& component, juce::Point<float> at, juce::Point<float> down,
                       juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    // Event time and press time are the same instant, so the event carries no press duration; the
    // layer has to time a long press itself. The last argument marks the event as a drag as soon
    // as the two positions differ.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, down, now, 1, at != down);
}

juce::MouseEvent Press(juce::Component& component)
{
    return Press(component, { 5.0f, 5.0f }, { 5.0f, 5.0f });
}

/** The help file of these tests. */
Bytes TestHelp()
{
    // The records cover the edge cases of an overlay: item 5555 has a bubble text but no overlay
    // text, id 4444 has no item, overlay 6 lists a single widget and overlay 7 lists none.
    return Magic()
        .Raw(RecordChunk(HelpDataFile::Chunk_HelpItems,
                         { { 3, HelpItem(1000, "HID_Save", "Saves the <b>file</b>.", "Save overlay") },
                           { 3, HelpItem(2000, "HID_Item", "An item.", "Item overlay") },
                           { 3, HelpItem(2100, "HID_Field", "A field.", "") },
                           { 3, HelpItem(3000, "HID_Outer", "Outer panel.", "Outer overlay") },
                           { 3, HelpItem(3100, "HID_Inner", "Inner button.", "Inner overlay") },
                           { 3, HelpItem(5555, "HID_NoOverlay", "Has a bubble.", "") } }))
        .Raw(RecordChunk(HelpDataFile::Chunk_OverlayDescriptions,
                         { { 5, Overlay(4, "HOID_Test", { 1000, 0, 1000, 4444, 5555, 3100 }) },
                           { 5, Overlay(6, "HOID_Hidden", { 2000 }) },
                           { 5, Overlay(7, "HOID_Nothing", {}) } }))
        .Raw(RecordChunk(HelpDataFile::Chunk_Images, { { 7, RasterImage(1, Png(16, 16, juce::Colours::orange)) } }));
}

/** A window of 800 x 600 with the help layer over it and a few widgets that offer help. */
class HelpLayerTest : public widgetstest::ToolkitTest
{
protected:
    // Order matters here: the layer already exists as a member, so each HelpWidget made below
    // finds it and registers. The order of creation, 1000, 3000, 3100, 2000, is also the order in
    // which the id labels are expected later.
    HelpLayerTest()
    {
        m_Desk.setSize(800, 600);
        // Added without being made visible, so tests can read the layer's visibility as the sign
        // that help is showing.
        m_Desk.addChildComponent(*m_Layer);
        m_Layer->setBounds(m_Desk.getLocalBounds());

        auto file = juce::File(m_Folder.Path().string()).getChildFile("test.khlp");
        WriteKhlp(file, TestHelp());
        auto* help = new HelpDataFile();
        help->load(file);
        // The raw pointer is handed over; the fixture does not delete it.
        m_Layer->ReplaceHelpDataFile(help);

        m_Save = std::make_unique<HelpWidget>(1000);
        m_Save->setBounds(100, 100, 120, 30);
        m_Desk.addAndMakeVisible(*m_Save);

        m_Outer = std::make_unique<HelpWidget>(3000);
        m_Outer->setBounds(300, 200, 300, 200);
        m_Desk.addAndMakeVisible(*m_Outer);
        m_Inner = std::make_unique<HelpWidget>(3100);
        m_Inner->setBounds(20, 20, 100, 40);
        // Nested in m_Outer, so a press here lies inside two registered widgets.
        m_Outer->addAndMakeVisible(*m_Inner);

        m_Item = std::make_unique<HelpWidget>(2000);
        m_Item->setBounds(100, 400, 150, 40);
        m_Desk.addAndMakeVisible(*m_Item);
        m_Field.setBounds(10, 5, 80, 30);
        m_Item->addAndMakeVisible(m_Field);
        // m_Field has no handler of its own, but its parent m_Item has one. The mark keeps a press
        // on the field from opening the parent's help.
        HelpHandler::PreventTriggerFrom(&m_Field);

        m_Desk.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        m_Desk.setVisible(true);
        // A component counts as showing only once it and its parents are visible on a desktop
        // window, so wait for that before any test runs.
        m_Loop.RunUntil([this] { return m_Desk.isShowing(); });
        m_Loop.RunFor(50);
    }

    ~HelpLayerTest() override
    {
        // Takes the window away while its children are still alive, then lets the loop handle what
        // that posted.
        m_Desk.removeFromDesktop();
        m_Loop.RunFor(20);
    }

    HelpProvider& Layer() { return *m_Layer; }

    /** Shows the overlay and lets the fade-in run. */
    void ShowOverlay(int id)
    {
        // The qualified name selects the layer's static function; a bare ShowOverlay(id) would
        // call this method again without end.
        HelpProvider::ShowOverlay(id);
        m_Loop.RunFor(20);
    }

    testsupport::TempFolder m_Folder { "help-layer" };
    juce::Component m_Desk;
    // Declared before the widgets, so it is destroyed after them: at teardown their handlers can
    // still unregister from a living layer.
    std::unique_ptr<HelpProvider> m_Layer = std::make_unique<HelpProvider>();
    std::unique_ptr<HelpWidget> m_Save, m_Outer, m_Inner, m_Item;
    juce::Component m_Field;
};
} // namespace

TEST_F(HelpLayerTest, ALongPressShowsTheWidgetsBubble)
{
    // Save, Outer, Inner and Item; m_Field has no handler and is not counted.
    EXPECT_EQ(Layer().GetHandlers().size(), 4);
    const auto start = juce::Time::getMillisecondCounter();
    Layer().mouseDown(Press(*m_Save));
    EXPECT_TRUE(Layer().IsPressPending());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Layer().isVisible(); }, 5000));
    // The press ripens after 500 ms; the bound of 450 leaves some room for timer and clock
    // granularity.
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 450u);

    ASSERT_EQ(Layer().GetBubbleCount(), 1);
    auto* bubble = Layer().GetBubble(0);
    EXPECT_EQ(bubble->m_Handler, &m_Save->handler);
    EXPECT_EQ(bubble->m_Viewer.document.sourceText, "Saves the <b>file</b>.");
    EXPECT_FALSE(bubble->m_Compact);
    EXPECT_EQ(bubble->m_ArrowSide, 1);
    // Widget top 100 plus height 30 plus the gap of 4 gives 134.
    EXPECT_EQ(bubble->getY(), 134); // below the widget, 4 pixels apart
    // The link is held on both sides: the bubble names its handler and the handler lists the
    // bubble.
    EXPECT_TRUE(m_Save->handler.m_Bubbles.contains(bubble));

    // Keys are swallowed; a press on the layer hides it.
    EXPECT_TRUE(Layer().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    Layer().mouseDown(Press(Layer()));
    EXPECT_FALSE(Layer().isVisible());
}

TEST_F(HelpLayerTest, ReleasingDraggingOrTypingCancelsTheLongPress)
{
    // Released before the 500 ms (no loop runs in between, so a slow machine cannot let the press ripen).
    Layer().mouseDown(Press(*m_Save));
    EXPECT_TRUE(Layer().IsPressPending());
    Layer().mouseUp(Press(*m_Save));
    EXPECT_FALSE(Layer().IsPressPending());

    Layer().mouseDown(Press(*m_Save));
    // One pixel of movement is enough, since the event then reports itself as dragged.
    Layer().mouseDrag(Press(*m_Save, { 6.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_FALSE(Layer().IsPressPending());

    Layer().mouseDown(Press(*m_Save));
    Layer().keyPressed(juce::KeyPress('a'));
    EXPECT_FALSE(Layer().IsPressPending());

    // The right button opens menus, not help.
    Layer().mouseDown(
        Press(*m_Save, { 5.0f, 5.0f }, { 5.0f, 5.0f }, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE(Layer().IsPressPending());

    // Longer than the 500 ms of a long press, so a timer left running by one of the four presses
    // would have shown the layer by now.
    m_Loop.RunFor(800);
    EXPECT_FALSE(Layer().isVisible());
}

TEST_F(HelpLayerTest, TheInnermostRegisteredWidgetWinsAndMarkedFieldsGiveNoHelp)
{
    // One press reaches the layer once for each registered widget around it.
    Layer().mouseDown(Press(*m_Inner));
    Layer().mouseDown(Press(*m_Inner));
    // GetChosenHandler gives an index into GetHandlers, not a help id. The repeated event must
    // leave the choice on the inner widget.
    EXPECT_EQ(Layer().GetHandlers()[Layer().GetChosenHandler()], &m_Inner->handler);
    Layer().mouseUp(Press(*m_Inner));

    // The point (5, 5) of m_Outer lies outside m_Inner, which starts at (20, 20), so the outer
    // widget itself is pressed.
    Layer().mouseDown(Press(*m_Outer));
    EXPECT_EQ(Layer().GetHandlers()[Layer().GetChosenHandler()], &m_Outer->handler);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Layer().isVisible(); }, 5000));
    EXPECT_EQ(Layer().GetBubble(0)->m_Viewer.document.sourceText, "Outer panel.");
    HelpProvider::Hide();

    Layer().mouseDown(Press(m_Field));
    EXPECT_FALSE(Layer().IsPressPending());
}

TEST_F(HelpLayerTest, NoBubbleWhileAModalComponentRuns)
{
    juce::Component modal;
    m_Desk.addAndMakeVisible(modal);
    modal.enterModalState(false);
    Layer().mouseDown(Press(*m_Save));
    m_Loop.RunFor(800);
    EXPECT_FALSE(Layer().isVisible());
    // The end of a modal state is handled on the message loop, so the loop runs once more while
    // `modal` still exists.
    modal.exitModalState(0);
    m_Loop.RunFor(20);
}

TEST_F(HelpLayerTest, AnOverlayAnnotatesTheListedWidgets)
{
    ShowOverlay(4);
    EXPECT_TRUE(Layer().isVisible());
    // 1000 twice (both on its widget), 4444 has no item, 5555 no overlay text, 3100 the inner button.
    ASSERT_EQ(Layer().GetBubbleCount(), 3);
    EXPECT_EQ(Layer().GetBubble(0)->m_Handler, &m_Save->handler);
    EXPECT_EQ(Layer().GetBubble(1)->m_Handler, &m_Save->handler);
    EXPECT_EQ(Layer().GetBubble(0)->m_Viewer.document.sourceText, "Save overlay");
    // Bubbles follow the order of the overlay's list, so 3100, the last id, comes after both
    // bubbles of 1000.
    EXPECT_EQ(Layer().GetBubble(2)->m_Handler, &m_Inner->handler);

    // Nothing to show: the bubbles go and the layer is not shown.
    HelpProvider::Hide();
    // Three ways to have nothing to show: a negative id, an overlay with an empty list and an id
    // that the file does not hold.
    for (int id : { -1, 7, 99 })
    {
        ShowOverlay(id);
        EXPECT_FALSE(Layer().isVisible()) << id;
        EXPECT_EQ(Layer().GetBubbleCount(), 0);
    }
}

TEST_F(HelpLayerTest, AnOverlayOfWidgetsScrolledAwayShowsAnEmptyLayer)
{
    // Top 590 plus height 40 reaches 630, past the window's height of 600. The overlay does have
    // an entry with text, so unlike overlay 7 the layer still opens, only without a bubble, and a
    // press closes it as usual.
    m_Item->setTopLeftPosition(100, 590); // partly outside the window
    ShowOverlay(6);
    EXPECT_TRUE(Layer().isVisible());
    EXPECT_EQ(Layer().GetBubbleCount(), 0);
    Layer().mouseDown(Press(Layer()));
    EXPECT_FALSE(Layer().isVisible());
}

TEST_F(HelpLayerTest, HelpIdLabelsBelongToTheTestAndDevelopmentModes)
{
    const auto markerFolder = juce::File(m_Folder.Path().string()).getChildFile("mode");
    markerFolder.createDirectory();
    const auto marker = markerFolder.getChildFile("_m_.m");
    marker.replaceWithText("030"); // production
    WorkingModeMonitor monitor(markerFolder);
    ASSERT_EQ(monitor.GetWorkingMode(), WM_Production);

    HelpProvider::ShowIDsOverlay(&m_Desk);
    m_Loop.RunFor(50);
    EXPECT_FALSE(Layer().isVisible());

    marker.replaceWithText("031"); // test
    // Called directly so that the new marker is read at once instead of at the monitor's next
    // tick.
    monitor.timerCallback();
    ASSERT_EQ(monitor.GetWorkingMode(), WM_Test);
    // Registered last, so its label comes last in the list below.
    HelpHandler unknown(&m_Field, 4242); // no item: a label all the same
    HelpProvider::ShowIDsOverlay(&m_Desk);
    EXPECT_EQ(Layer().GetBubbleCount(), 0); // on the next turn of the loop
    m_Loop.RunFor(50);
    EXPECT_TRUE(Layer().isVisible());

    juce::StringArray labels;
    for (int i = 0; i < Layer().GetBubbleCount(); ++i)
    {
        auto* bubble = Layer().GetBubble(i);
        EXPECT_TRUE(bubble->m_Compact);
        EXPECT_FALSE(bubble->m_Viewer.isVisible());
        EXPECT_EQ(bubble->getWidth(), 80);
        EXPECT_EQ(bubble->getHeight(), 40);
        EXPECT_EQ(bubble->m_ArrowSide, 1);
        // Pairs each id with its text, so the comparison below checks the content and the order of
        // registration together.
        labels.add(juce::String(bubble->m_Handler->GetHelpId()) + "=" + bubble->m_Viewer.document.sourceText);
    }
    EXPECT_EQ(labels, juce::StringArray({ "1000=Saves the <b>file</b>.", "3000=Outer panel.", "3100=Inner button.",
                                          "2000=An item.", "4242=[Missing text]" }));

    // Only widgets inside the given component.
    HelpProvider::ShowIDsOverlay(m_Outer.get());
    m_Loop.RunFor(50);
    ASSERT_EQ(Layer().GetBubbleCount(), 1);
    EXPECT_EQ(Layer().GetBubble(0)->m_Handler, &m_Inner->handler);
}

TEST_F(HelpLayerTest, AGoneWidgetLeavesADetachedBubbleThatDrawsNothing)
{
    ShowOverlay(4);
    ASSERT_EQ(Layer().GetBubbleCount(), 3);
    auto* bubble = Layer().GetBubble(2);
    const auto bounds = bubble->getBounds();
    // Destroys the widget and its handler while the overlay is open. The bubble stays in the layer
    // with a null m_Handler, so code that walks the bubbles has to check for that.
    m_Inner.reset();
    EXPECT_EQ(bubble->m_Handler, nullptr);
    EXPECT_EQ(Layer().GetHandlers().size(), 3);

    juce::Image image(juce::Image::ARGB, bubble->getWidth(), bubble->getHeight(), true);
    juce::Graphics g(image);
    bubble->paint(g);
    EXPECT_EQ(widgetstest::BoundsOfColour(image, juce::Colour(0xff8a9699), 40), juce::Rectangle<int>());
    // A new layout has no widget to place this bubble by, so it must stay where it was.
    Layer().resized();
    EXPECT_EQ(bubble->getBounds(), bounds);
}

TEST_F(HelpLayerTest, HandingTheLayerItsOwnHelpFileKeepsIt)
{
    auto* held = Layer().GetHelpDataFile();
    ShowOverlay(4);
    // The layer must recognise its own pointer: deleting the old file before storing the new one
    // would leave `held` dangling for the lookups below. The open bubbles are dropped even so.
    Layer().ReplaceHelpDataFile(held);
    EXPECT_EQ(Layer().GetHelpDataFile(), held);
    EXPECT_EQ(Layer().GetBubbleCount(), 0);
    ASSERT_NE(held->FindHelpItem(1000), nullptr);
    EXPECT_EQ(held->FindHelpItem(1000)->name, "HID_Save");

    // From here on `held` is no longer used, as the layer has moved to another file.
    Layer().ReplaceHelpDataFile(new HelpDataFile());
    EXPECT_EQ(Layer().GetHelpDataFile()->FindHelpItem(1000), nullptr);
    HelpProvider::Hide();
    ShowOverlay(4);
    EXPECT_FALSE(Layer().isVisible());
}

TEST_F(HelpLayerTest, WidgetsOutliveTheLayerSafely)
{
    ShowOverlay(4);
    // The layer goes while three bubbles are open and the widgets still exist, so the handlers
    // must not keep using it or its bubbles.
    m_Layer.reset();
    EXPECT_EQ(HelpProvider::m_pInstance, nullptr);
    // Handlers of widgets that are still there find no layer; new ones stay inert.
    HelpWidget late(1000);
    m_Save.reset();
    m_Outer.reset();
    // With m_pInstance null, the static calls must return without doing anything.
    HelpProvider::ShowOverlay(4);
    HelpProvider::Hide();
    HelpProvider::Quieten();
}

TEST_F(HelpLayerTest, PopupsQuietenTheLayerAndTheirHelpButtonShowsTheirOverlay)
{
    PopupManager popups(&m_Desk);
    m_Loop.RunFor(10);
    ShowOverlay(4);
    ASSERT_TRUE(Layer().isVisible());
    Layer().mouseDown(Press(*m_Save)); // hides the layer
    Layer().mouseDown(Press(*m_Save)); // a press pending
    ASSERT_TRUE(Layer().IsPressPending());

    popuptest::TestPage page;
    page.helpOverlay = 4;
    PopupManager::ShowPopup(&page);
    EXPECT_FALSE(Layer().isVisible());
    EXPECT_FALSE(Layer().IsArmed());
    // Past the 500 ms at which the pending press would have opened a bubble.
    m_Loop.RunFor(700);
    EXPECT_FALSE(Layer().isVisible()); // the pending press was dropped

    popups.GetView().buttonClicked(&popups.GetView().GetHelpButton());
    m_Loop.RunFor(20);
    EXPECT_TRUE(Layer().isVisible());
    EXPECT_EQ(Layer().GetBubbleCount(), 3);
    // `page` is declared after `popups` and so is destroyed first; popping takes it out of the
    // view while it is still alive.
    popups.GetView().Pop();
}

TEST_F(ToolkitTest, HelpHandlersRegisterOnlyWithAComponentAnIdAndALayer)
{
    juce::Component a, b, c;
    // Built before there is a layer. It is not picked up when one appears later, which is why the
    // list below holds withId alone.
    HelpHandler before(&a, 5);
    {
        HelpProvider layer;
        EXPECT_EQ(HelpProvider::m_pInstance, &layer);
        HelpHandler withId(&b, 7);
        HelpHandler noId(&c, 0);
        HelpHandler noComponent(nullptr, 9);
        EXPECT_EQ(layer.GetHandlers(), juce::Array<HelpHandler*>({ &withId }));
        EXPECT_EQ(withId.GetHelpId(), 7);
        HelpHandler::PreventTriggerFrom(&c);
        // The mark is an ordinary component property, so it needs neither a handler nor a layer.
        EXPECT_EQ((int) c.getProperties()["NOHELP"], 1);
    }
    EXPECT_EQ(HelpProvider::m_pInstance, nullptr);
}

TEST_F(ToolkitTest, AHandlerTakesAnotherHelpIdWithTheLayer)
{
    HelpProvider layer;
    juce::Component row;
    // Id 0 means no help, so the handler stays out of the layer's list until it gets another id.
    HelpHandler handler(&row, 0);
    EXPECT_TRUE(layer.GetHandlers().isEmpty());

    handler.SetHelpId(8007);
    EXPECT_EQ(layer.GetHandlers(), juce::Array<HelpHandler*>({ &handler }));
    handler.SetHelpId(8016);
    EXPECT_EQ(handler.GetHelpId(), 8016);
    EXPECT_EQ(layer.GetHandlers(), juce::Array<HelpHandler*>({ &handler })); // registered once

    // Going back to 0 unregisters the handler although its component still exists.
    handler.SetHelpId(0);
    EXPECT_TRUE(layer.GetHandlers().isEmpty());
}
