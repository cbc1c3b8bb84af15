/*
 * Drives a viewer as a window would: it gets bounds and a document, is painted, and receives
 * mouse, wheel and key events, after which scroll range, caret, cursor and pixels are read back.
 * The fixture places it in a parent that counts wheel events passed up and gives it a listener
 * that counts arrivals at the end of the text. Painting must come before mouse events, because it
 * sets the boxes they are tested against. Changes of the image cache arrive through the message
 * loop, which has to run before their effect can be checked.
 */
#include "tests/widgets/HTMLEditor_TestSupport.h"
#include "widgets/markup/HTMLEditor_LinkOpener.h"

namespace
{
struct ScrollListener : HTMLEditor::Listener
{
    void OnHTMLEditorScrolledToEnd() override { ++calls; }
    int calls = 0;
};

/** Records wheel events that its child passes on. */
struct Parent : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

juce::String ManyLines(int count)
{
    juce::String text = "Alpha";
    for (int i = 1; i < count; ++i)
        text << "<br>line " << i;
    return text;
}

class HTMLEditorViewer : public testsupport::MessageLoopTest
{
protected:
    HTMLEditorViewer()
    {
        // Set before any document, as the DOM takes its style when it is built. Pure red lets
        // BoundsOf find the text in a rendered image.
        m_Viewer.style = HTMLEditor_Style(20, juce::Colours::red);
        m_Parent.addAndMakeVisible(m_Viewer);
    }

    /** Paints, so that the boxes hit by the mouse are known. */
    void Paint() { htmltest::RenderOf(m_Viewer); }

    /** The centre of a painted word, in the viewer's coordinates. */
    juce::Point<float> CentreOfWord(const juce::String& word)
    {
        // Paint bounds do not contain the five pixels by which the viewer moves its text while no
        // scroll bar shows, so they are added here.
        const float shift = m_Viewer.GetScrollBar().isVisible() ? 0.0f : 5.0f;
        auto* item = _Find(m_Viewer.document.root.get(), word);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A
        // missing word fails the test and yields the origin.
        EXPECT_NE(item, nullptr) << word;
        return item == nullptr ? juce::Point<float>() : item->paintBounds.getCentre().translated(shift, 0.0f);
    }

    bool ScrolledToEnd() { return m_Listener.calls > 0; }

    // Notifies synchronously, so the listener's count is up to date when this returns.
    void ScrollTo(double start) { m_Viewer.GetScrollBar().setCurrentRangeStart(start, juce::sendNotificationSync); }

    htmltest::TestImageCache m_Cache;
    ScrollListener m_Listener;
    Parent m_Parent;
    // Declared last, so that it is destroyed first, while the cache, listener and parent it is
    // tied to still exist.
    HTMLEditor m_Viewer { &m_Cache, false, &m_Listener };

private:
    static HTMLEditor_DOMItem* _Find(HTMLEditor_DOMItem* item, const juce::String& word)
    {
        if (item->tag == HTMLEDITORTag_Text && item->GetSourceText() == word)
            return item;
        for (auto* child : item->children)
            if (auto* found = _Find(child, word))
                return found;
        return nullptr;
    }
};
} // namespace

TEST_F(HTMLEditorViewer, ATextThatFitsHasNoScrollBarAndIsShiftedFivePixels)
{
    m_Parent.setSize(300, 400);
    m_Viewer.setBounds(0, 0, 300, 400);
    m_Viewer.SetDocument(ManyLines(3));
    EXPECT_FALSE(m_Viewer.GetScrollBar().isVisible());
    const auto fitting = htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::red);

    // The same text no longer fits in 30 pixels, so the bar appears; the resize alone brings this
    // about, without setting the document again.
    m_Viewer.setBounds(0, 0, 300, 30);
    EXPECT_TRUE(m_Viewer.GetScrollBar().isVisible());
    const auto scrolling = htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::red);

    ASSERT_FALSE(fitting.isEmpty());
    ASSERT_FALSE(scrolling.isEmpty());
    // Both renderings start with the same glyphs, so the difference of their left edges is exactly
    // the shift.
    EXPECT_EQ(fitting.getX() - scrolling.getX(), 5);
    EXPECT_EQ(fitting.getY(), scrolling.getY());

    // Gives a notification that might come late through the message loop time to arrive before the
    // count is checked.
    m_Loop.RunFor(50);
    EXPECT_EQ(m_Listener.calls, 0) << "nothing was scrolled";
}

TEST_F(HTMLEditorViewer, ScrollingToTheEndTellsTheListenerOnEveryMoveThatEndsThere)
{
    m_Parent.setSize(300, 100);
    m_Viewer.setBounds(0, 0, 300, 100);
    m_Viewer.SetDocument(ManyLines(20));

    auto& bar = m_Viewer.GetScrollBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(290, 0, 10, 100));
    EXPECT_EQ(bar.getCurrentRangeStart(), 0.0);
    // The limit is the content's bottom cut to whole pixels: 400.7 would give 400.
    EXPECT_EQ(bar.getRangeLimit().getEnd(), (double) (int) m_Viewer.layout.rootBlock->absoluteBounds.getBottom());

    // The start at which the visible 100 pixels end at the limit: for a content of 400 it is 300.
    const double bottom = bar.getMaximumRangeLimit() - 100.0;
    ScrollTo(bottom / 2);
    EXPECT_EQ(m_Listener.calls, 0);
    ScrollTo(bottom);
    EXPECT_EQ(m_Listener.calls, 1);
    ScrollTo(bottom / 3);
    EXPECT_EQ(m_Listener.calls, 1);
    ScrollTo(bottom);
    // Leaving the end is not reported, but coming back to it counts again.
    EXPECT_EQ(m_Listener.calls, 2);
    ScrollTo(0.0);
    EXPECT_EQ(m_Listener.calls, 2);

    // A resize lays out again and shows the top.
    ScrollTo(bottom);
    m_Viewer.setBounds(0, 0, 280, 100);
    EXPECT_EQ(bar.getCurrentRangeStart(), 0.0);
}

TEST_F(HTMLEditorViewer, TheWheelScrollsTheTextOrElseTheEnclosingView)
{
    m_Parent.setSize(300, 400);
    m_Viewer.setBounds(0, 0, 300, 400);
    m_Viewer.SetDocument("short");

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    m_Viewer.mouseWheelMove(htmltest::MouseAt(m_Viewer, { 20.0f, 10.0f }), wheel);
    // Without a scroll bar the viewer has no use for the wheel and passes the event up.
    EXPECT_EQ(m_Parent.wheels, 1);

    m_Viewer.setBounds(0, 0, 300, 60);
    m_Viewer.SetDocument(ManyLines(20));
    ASSERT_TRUE(m_Viewer.GetScrollBar().isVisible());
    m_Viewer.mouseWheelMove(htmltest::MouseAt(m_Viewer, { 20.0f, 10.0f }), wheel);
    EXPECT_GT(m_Viewer.GetScrollBar().getCurrentRangeStart(), 0.0);
    // The count is unchanged: an event that scrolled the text does not scroll the enclosing view
    // as well.
    EXPECT_EQ(m_Parent.wheels, 1);
}

TEST_F(HTMLEditorViewer, LinksShowAHandAndOpenOnlyAllowedTargets)
{
    juce::StringArray opened;
    // Records targets instead of opening them. It refers to the local list, so the previous
    // handler is put back at the end.
    auto previous = HTMLEditor_LinkOpener::SetHandler([&](const juce::String& target) {
        opened.add(target);
        return true;
    });

    const juce::String text =
        "Mail <a href='MAILTO:Help@Example.com'>support</a> or read "
        "<a href='file:///etc/passwd'>this</a> and <a href=https://example.com/x><b>the site</b></a>";

    // The text is shifted by five pixels in one case and not in the other, and the hit test has to
    // follow in both.
    for (int height : { 400, 20 }) // without and with the scroll bar
    {
        opened.clear();
        m_Parent.setSize(600, height);
        m_Viewer.setBounds(0, 0, 600, height);
        m_Viewer.SetDocument(text);
        Paint();
        SCOPED_TRACE(height);

        m_Viewer.mouseMove(htmltest::MouseAt(m_Viewer, CentreOfWord("support")));
        EXPECT_EQ(m_Viewer.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
        m_Viewer.mouseMove(htmltest::MouseAt(m_Viewer, CentreOfWord("Mail")));
        EXPECT_EQ(m_Viewer.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

        for (auto* word : { "support", "Mail", "this", "site" })
            m_Viewer.mouseDown(htmltest::MouseAt(m_Viewer, CentreOfWord(word)));

        // Four clicks open two targets: Mail is no link and the file target is refused. The mail
        // address arrives in lower case, and the last word finds its link although a bold element
        // lies between them.
        EXPECT_EQ(opened, juce::StringArray({ "mailto:help@example.com", "https://example.com/x" }));
    }

    HTMLEditor_LinkOpener::SetHandler(std::move(previous));
}

TEST_F(HTMLEditorViewer, ImagesThatArriveLaterAreMeasuredAfterTheCacheChanges)
{
    m_Parent.setSize(300, 400);
    m_Viewer.setBounds(0, 0, 300, 400);
    m_Viewer.SetDocument("<img src=hres://5>");
    // Goes through the viewer on every call, so it reads the current layout and not blocks of an
    // earlier one.
    auto imageSize = [&] { return m_Viewer.layout.rootBlock->children[0]->size; };
    EXPECT_EQ(imageSize(), juce::Point<float>());

    m_Cache.Add(5, 40, 30, juce::Colours::blue);
    m_Viewer.document.Set("<img src=hres://5>text"); // no DOM until the change arrives
    // The message is delivered asynchronously, so the loop must run. The root, absent since Set,
    // shows when the viewer has handled it.
    m_Cache.sendChangeMessage();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Viewer.document.root != nullptr; }));
    EXPECT_EQ(imageSize(), juce::Point<float>(40.0f, 30.0f));

    // Tolerance 0 counts only pixels of exactly this blue, so the painted picture is measured
    // without the text beside it.
    const auto blue = htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::blue, 0);
    EXPECT_EQ(blue.getWidth(), 40);
    EXPECT_EQ(blue.getHeight(), 30);
}

TEST_F(HTMLEditorViewer, SizeForWidthAndAspectRatio)
{
    int w = 0, h = 0;
    m_Viewer.GetSizeForWidthAndAspectRatio(400, 0.3f, w, h);
    EXPECT_EQ(juce::Point<int>(w, h), juce::Point<int>(10, 20)) << "no document";

    m_Viewer.SetDocument("Hello world");
    m_Viewer.GetSizeForWidthAndAspectRatio(400, -1.0f, w, h);
    const auto& root = *m_Viewer.layout.rootBlock;
    // The ten extra pixels equal the width of the scroll bar.
    EXPECT_EQ(w, (int) root.size.x + 10);
    EXPECT_EQ(h, (int) root.size.y);
    EXPECT_LT(w, 400);

    // A long text asked for a flat shape gets one nearer that shape than a tall column would be.
    m_Viewer.SetDocument(juce::String::repeatedString("lorem ipsum dolor sit amet ", 12));
    // Which width is chosen depends on the font, so only its limits are checked.
    m_Viewer.GetSizeForWidthAndAspectRatio(600, 0.3f, w, h);
    EXPECT_LE(w, 600);
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 0);

    m_Viewer.GetSizeForWidthAndAspectRatio(600, 0.0f, w, h);
    EXPECT_EQ(w, (int) m_Viewer.layout.rootBlock->size.x + 10) << "a ratio of 0 stops after the first layout";
}

TEST_F(HTMLEditorViewer, InCaretModeClicksAndArrowsMoveTheCaretOverWholeWords)
{
    // Works without cache and listener; the second argument turns the caret on.
    HTMLEditor viewer(nullptr, true, nullptr);
    viewer.setBounds(0, 0, 400, 200);
    viewer.SetDocument("one <b>two</b><br>three");
    htmltest::RenderOf(viewer);

    // The root's children are one, the space, the bold element, the break and three, so the word
    // two lies inside the third.
    auto* two = viewer.document.root->children[2]->children[0];
    // The five pixels are the shift of a text without a scroll bar, as in CentreOfWord.
    viewer.mouseDown(htmltest::MouseAt(viewer, two->paintBounds.getCentre().translated(5.0f, 0.0f)));
    EXPECT_EQ(viewer.GetCaretPosition().item, two);
    // The caret goes to the start of the word, although the click was in its middle.
    EXPECT_EQ(viewer.GetCaretPosition().characterIndex, two->start);

    viewer.keyPressed(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_EQ(viewer.GetCaretPosition().item, viewer.document.root->children[1]) << "the space before";
    viewer.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    // The first press returns from the space to two; this one leaves the bold element.
    viewer.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(viewer.GetCaretPosition().item->tag, HTMLEDITORTag_BR) << "out of the bold element to the break";

    auto* one = viewer.document.root->children[0];
    viewer.mouseDown(htmltest::MouseAt(viewer, one->paintBounds.getCentre().translated(5.0f, 0.0f)));
    viewer.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_NE(viewer.GetCaretPosition().item, nullptr);
    // The break stands on the second line too, but moving down from the first word lands on the
    // word below it.
    EXPECT_EQ(viewer.GetCaretPosition().item->GetSourceText(), "three");
    viewer.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(viewer.GetCaretPosition().item, one);

    // Modified arrows are not ours; the key always goes on.
    const auto* before = viewer.GetCaretPosition().item;
    EXPECT_FALSE(viewer.keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(viewer.GetCaretPosition().item, before);
}

TEST_F(HTMLEditorViewer, SetDocumentAndCreateDOMTakesTheStyleOfTheMoment)
{
    m_Parent.setSize(300, 200);
    m_Viewer.setBounds(0, 0, 300, 200);
    m_Viewer.SetDocumentAndCreateDOM("<div>first</div>");
    ASSERT_NE(m_Viewer.document.root, nullptr);
    EXPECT_EQ(m_Viewer.document.root->style.textColour, juce::Colours::red);
    EXPECT_FALSE(htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::red).isEmpty());

    // A card restyled and refilled draws in the new colour, not the old DOM's.
    m_Viewer.style = HTMLEditor_Style(20, juce::Colours::lime);
    // Elements keep the style they were built with, so changing the viewer's style shows only once
    // the DOM is built again.
    m_Viewer.SetDocumentAndCreateDOM("<div>second</div>");
    EXPECT_EQ(m_Viewer.document.root->style.textColour, juce::Colours::lime);
    EXPECT_TRUE(htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::red).isEmpty());
    EXPECT_FALSE(htmltest::BoundsOf(htmltest::RenderOf(m_Viewer), juce::Colours::lime).isEmpty());
}
