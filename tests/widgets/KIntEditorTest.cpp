/*
 * Checks an integer editor, alone and inside its grid cell, from parsing and layout to keys, focus
 * and mouse drags. Tests of layout, painting and dragging need no window: they render the editor
 * to an image or call the field's mouse handlers directly. Those that depend on focus or key state
 * show it in a window. What the field displays may differ from the number last set, and drags
 * count from that stored number. The owner hears of an edit when the field loses focus or a drag
 * is released, not while the text changes.
 */
#include "foundation/KV_Int.h"
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KIntEditor.h"
#include "widgets/grid/KIntEditorGridCell.h"

#include <X11/keysym.h>

#include <limits>

using editorstest::DragTo;
using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;
using IntEditorLayoutTest = widgetstest::ToolkitTest;

namespace
{
// Renders afresh on each call, so it sees the current text, range and flag. The first two points
// prove a left edge 2 pixels thick; the third is the second pixel in from both the top and the
// right edge, since getRight() lies one past the last column. One differing pixel means no frame.
bool HasErrorFrame(KIntEditor& editor)
{
    const juce::Image image = widgetstest::Render(editor);
    const juce::Rectangle<int> field = editor.editor.getBounds();
    const juce::Colour error = editor.findColour(CPID_Error);
    return image.getPixelAt(field.getX(), field.getCentreY()) == error
           && image.getPixelAt(field.getX() + 1, field.getCentreY()) == error
           && image.getPixelAt(field.getRight() - 2, field.getY() + 1) == error;
}
} // namespace

// Reading skips leading spaces, takes one sign and stops at the first character that is no digit,
// so "4-2" is 4; without digits the result is 0. -2147483648 needs its own care: clamping the
// digits to 2147483647 first and then negating would miss it by one. Leading zeros must not count
// towards an overflow.
TEST(KIntEditorParsing, LeadingIntegerIsClampedNeverWrapped)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        { "12ab", 12 },
        { "  -7", -7 },
        { "+5", 5 },
        { "4-2", 4 },
        { "-", 0 },
        { "", 0 },
        { "abc", 0 },
        { "2147483647", std::numeric_limits<int>::max() },
        { "2147483648", std::numeric_limits<int>::max() },
        { "99999999999999999999999", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "-99999999999999999999999", std::numeric_limits<int>::min() },
        { "00000000000000000000042", 42 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KIntEditor::ParseLeadingInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(IntEditorLayoutTest, FieldSitsRightOfTheCaptionOrCentredWithout)
{
    KIntEditor withCaption(nullptr, nullptr, "Channels", 0);
    withCaption.setSize(300, 35);
    // The field is as wide as five zeros, rounded up, plus 14. With a caption it stands at the
    // right edge, 3 pixels in from top and bottom (35 - 6 = 29); without one it is centred and
    // takes the full height.
    const int fw = (int) std::ceil(withCaption.editor.getFont().getStringWidthFloat("00000")) + 14;
    EXPECT_EQ(withCaption.editor.getBounds(), juce::Rectangle<int>(300 - fw, 3, fw, 29));
    EXPECT_EQ(withCaption.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 300 - fw, 35));
    EXPECT_FLOAT_EQ(withCaption.editor.getFont().getHeight(), 17.5f);

    KIntEditor bare(nullptr, nullptr, {}, 0);
    bare.setSize(300, 35);
    EXPECT_FALSE(bare.captionLabel.isVisible());
    EXPECT_EQ(bare.editor.getBounds(), juce::Rectangle<int>((300 - fw) / 2, 0, fw, 35));

    KIntEditorGridCell cell(nullptr, "Gain", 0);
    cell.setSize(400, 45);
    EXPECT_EQ(cell.intEditor.getBounds(), juce::Rectangle<int>(20, 5, 360, 35));
    // The height asked for is 35 whatever the width, and does not follow the 45 the cell has now.
    EXPECT_EQ(cell.GetExpectedHeight(7), 35);
}

TEST_F(IntEditorLayoutTest, ErrorFrameFollowsTheRangeWithAnExclusiveMaximum)
{
    KIntEditorGridCell cell(nullptr, "Slot", 0);
    cell.setSize(400, 35);
    KIntEditor& editor = cell.intEditor;
    EXPECT_EQ(editor.editor.getText(), "0");
    EXPECT_TRUE(HasErrorFrame(editor)) << "a fresh editor has the empty range (0, 0)";

    // The last two numbers are the range: 16 is the largest value accepted and 17 is already
    // framed.
    KV_Int number(1, 5, 1, 17);
    cell.SetValue(&number);
    EXPECT_EQ(editor.editor.getText(), "5");
    EXPECT_EQ(editor.minimum, 1);
    EXPECT_EQ(editor.maximum, 17);
    EXPECT_FALSE(HasErrorFrame(editor));

    struct Case
    {
        const char* text;
        bool framed;
    };
    // The check uses the parsed number, not the text: "16x" counts as 16 and passes, while "x"
    // counts as 0 and falls below the minimum of 1.
    const Case cases[] = { { "1", false }, { "16", false },  { "17", true }, { "0", true },
                           { "-3", true }, { "16x", false }, { "x", true } };
    for (const auto& c : cases)
    {
        editor.editor.setText(c.text, false);
        EXPECT_EQ(HasErrorFrame(editor), c.framed) << c.text;
    }

    editor.editor.setText("5", false);
    // The flag forces the frame although 5 is within the range.
    editor.invalid = true;
    EXPECT_TRUE(HasErrorFrame(editor));

    KV_Int negative(2, -12, -20, 0);
    cell.SetValue(&negative);
    EXPECT_EQ(editor.editor.getText(), "-12");
}

TEST_F(EditorWindowTest, OnlyDigitsMinusEditingAndClipboardKeysReachTheField)
{
    RecordingOwner page;
    KIntEditorGridCell cell(&page, "Count", 0);
    Show(cell, { 10, 10, 400, 35 });
    auto& field = cell.intEditor.editor;
    field.grabKeyboardFocus();

    Type("1a2-b");
    // A minus is let through at any position, not just in front; parsing later ignores it there
    // and reads 12.
    EXPECT_EQ(field.getText(), "12-");
    // Press tells whether the key was used. The field must refuse these keys, not merely ignore
    // them after taking them.
    EXPECT_FALSE(Press(juce::KeyPress(juce::KeyPress::upKey))) << "no stepping by keys";
    EXPECT_FALSE(Press(juce::KeyPress(juce::KeyPress::pageDownKey)));
    EXPECT_TRUE(Press(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(field.getText(), "12");
    EXPECT_TRUE(Press(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_TRUE(Press(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(field.getHighlightedRegion().getLength(), 2);

    // A paste is not filtered; the owner reads the leading number, clamped when it is too long.
    field.insertTextAtCaret("12ab");
    EXPECT_EQ(cell.intEditor.GetNumber(), 12);
    field.selectAll();
    field.insertTextAtCaret("123456789012345678901234567890");
    EXPECT_EQ(cell.intEditor.GetNumber(), std::numeric_limits<int>::max());
    EXPECT_TRUE(page.sources.isEmpty()) << "typing is not a commit";
}

TEST_F(EditorWindowTest, FocusLossAlwaysReportsReturnDoesNot)
{
    RecordingOwner page;
    KIntEditorGridCell cell(&page, "Count", 0);
    KIntEditor bare(&page, nullptr, "Bare", 0);
    Show(cell, { 10, 10, 400, 35 });
    Show(bare, { 10, 60, 400, 35 });
    KV_Int number(1, 3, 0, 10);
    cell.SetValue(&number);
    // Pending events are worked off first, so that a late report caused by SetValue would show in
    // the next check.
    Settle();
    EXPECT_TRUE(page.sources.isEmpty());

    auto& field = cell.intEditor.editor;
    field.grabKeyboardFocus();
    Type("7");
    // Return leaves the typed 7 uncommitted; the report comes with the loss of focus.
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(page.sources.isEmpty());
    FocusElsewhere();
    ASSERT_EQ(page.sources.size(), 1);
    // The cell is compared as the source type that it reports under; a pointer to a base can
    // differ from the pointer to the whole object.
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
    EXPECT_EQ(cell.intEditor.GetNumber(), 7);
    EXPECT_FALSE(field.getHighlightedRegion().getLength() > 0);

    // Also without a change.
    field.grabKeyboardFocus();
    FocusElsewhere();
    EXPECT_EQ(page.CountFor(&cell), 2);

    // Without a given source the editor reports itself.
    bare.editor.grabKeyboardFocus();
    FocusElsewhere();
    EXPECT_EQ(page.CountFor(&bare), 1);
}

TEST_F(IntEditorLayoutTest, DraggingAboveOrBelowStepsFromTheStoredValue)
{
    RecordingOwner page;
    KIntEditor editor(&page, nullptr, {}, 0);
    editor.setSize(120, 29); // field height 29: half 14
    auto& field = editor.editor;
    ASSERT_EQ(field.getHeight(), 29);
    editor.SetValue(10, 0, 100);

    struct Case
    {
        int y;
        int shown;
    };
    // The steps are the distance from the middle of the field, y 14, divided by 14 and rounded
    // down. So -13 is 27 away and gives 1 step, -14 is 28 away and gives 2; below, 41 gives 1 and
    // 42 gives 2. At 500 the 34 steps down would lead to -24, which is held at 0.
    const Case cases[] = {
        { 10, 10 }, // inside: nothing
        { 0, 10 },  // the edges count as inside
        { 29, 10 }, { -1, 11 }, { -13, 11 }, { -14, 12 }, { -27, 12 }, { -28, 13 },
        { 30, 9 },  { 41, 9 },  { 42, 8 },   { 55, 8 },   { 56, 7 },   { 500, 0 }, // never below 0
    };
    for (const auto& c : cases)
    {
        field.setText("10", false);
        field.mouseDrag(DragTo(field, c.y));
        EXPECT_EQ(field.getText(), juce::String(c.shown)) << "y " << c.y;
    }
    // Not limited by the maximum: the error frame shows it.
    field.mouseDrag(DragTo(field, 14 - 14 * 200));
    // The pointer is 200 half heights above the middle: 10 + 200. The field showed 0 after the
    // last case, so the count starts from the stored 10 and not from the text.
    EXPECT_EQ(field.getText(), "210");
    EXPECT_TRUE(page.sources.isEmpty()) << "dragging is not a commit";

    // Releasing ends the drag and reports once; a later plain click reports nothing.
    field.mouseUp(DragTo(field, -14 * 200));
    EXPECT_EQ(page.sources.size(), 1);
    field.mouseUp(DragTo(field, 5));
    EXPECT_EQ(page.sources.size(), 1);

    // A drag without a button held, or on a disabled editor, does nothing.
    field.setText("10", false);
    field.mouseDrag(widgetstest::MouseAt(field, { 5.0f, -20.0f }));
    EXPECT_EQ(field.getText(), "10");
    // The editor is disabled, not the field itself. At y -20 an enabled one would go 34 / 14 = 2
    // steps up, to 12.
    editor.setEnabled(false);
    field.mouseDrag(DragTo(field, -20));
    EXPECT_EQ(field.getText(), "10");
}

TEST_F(IntEditorLayoutTest, DraggingFromZeroDownwardStaysAtZero)
{
    KIntEditor editor(nullptr, nullptr, {}, 0);
    editor.setSize(120, 29);
    editor.SetValue(0, 0, 10);
    // 46 pixels below the middle make 3 steps down, which must not turn 0 into -3.
    editor.editor.mouseDrag(DragTo(editor.editor, 60));
    EXPECT_EQ(editor.editor.getText(), "0");

    // From the largest number upward: clamped, not wrapped.
    editor.SetValue(std::numeric_limits<int>::max(), 0, 10);
    // 114 / 14 = 8 steps above the largest int, so the sum has to be limited before it can
    // overflow.
    editor.editor.mouseDrag(DragTo(editor.editor, -100));
    EXPECT_EQ(editor.editor.getText(), juce::String(std::numeric_limits<int>::max()));
}

TEST_F(EditorWindowTest, ReleasingTheDragWithEscapeHeldCancelsIt)
{
    RecordingOwner page;
    KIntEditor editor(&page, nullptr, {}, 0);
    Show(editor, { 10, 10, 120, 29 });
    editor.SetValue(10, 0, 100);
    auto& field = editor.editor;
    field.grabKeyboardFocus();

    field.mouseDrag(DragTo(field, -5));
    EXPECT_EQ(field.getText(), "11");
    // The editor looks at the real keyboard state on release, so the key goes through the X server
    // and the test waits until it is seen as down.
    ASSERT_TRUE(editorstest::FakeKey(XK_Escape, true));
    const bool held =
        m_Loop.RunUntil([] { return juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::escapeKey); }, 5000);
    if (held)
        field.mouseUp(DragTo(field, -5));
    // Released before the assertion, because a failing ASSERT leaves the test at once and Escape
    // would stay pressed for the tests that follow.
    editorstest::FakeKey(XK_Escape, false);
    m_Loop.RunUntil([] { return ! juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::escapeKey); }, 5000);
    ASSERT_TRUE(held) << "the X server did not deliver the key";

    EXPECT_EQ(field.getText(), "10") << "the stored number is shown again";
    EXPECT_TRUE(page.sources.isEmpty());

    // The next drag starts afresh and reports at its end.
    field.mouseDrag(DragTo(field, 40));
    field.mouseUp(DragTo(field, 40));
    EXPECT_EQ(page.sources.size(), 1);
    // y 40 is 26 below the middle, so one step down from the stored 10; the cancelled 11 has left
    // no trace.
    EXPECT_EQ(field.getText(), "9");
}
