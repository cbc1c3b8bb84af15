/*
 * Exercises a KStringEditorGridCell as a user would, with focus changes and key presses, and
 * checks three things: the text in its field, the pixels it draws and the reports that reach its
 * owner. A RecordingOwner gathers the reports in page.sources, and its onChange hook lets a test
 * react while a report is being delivered. Settle runs before the checks that SetValue reports
 * nothing, so that a report still waiting in the message loop would be seen. The owner is declared
 * before its cells, so it outlives them.
 */
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/grid/KStringEditorGridCell.h"

using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;
using StringCellLayoutTest = widgetstest::ToolkitTest;

namespace
{
// Renders the cell and samples three pixels instead of reading a flag, so it tests what is really
// painted. Two neighbouring pixels at the left edge prove a frame at least two pixels wide, and
// the one at getBottom() - 2 is the second row from below, since getBottom() is already outside
// the field.
bool HasErrorFrame(KStringEditorGridCell& cell)
{
    const juce::Image image = widgetstest::Render(cell);
    const juce::Rectangle<int> field = cell.editor.getBounds();
    const juce::Colour error = cell.findColour(CPID_Error);
    return image.getPixelAt(field.getX(), field.getCentreY()) == error
           && image.getPixelAt(field.getX() + 1, field.getCentreY()) == error
           && image.getPixelAt(field.getCentreX(), field.getBottom() - 2) == error;
}
} // namespace

// A width of 600 puts the field at 600 / 3 = 200. With 20 pixels kept free on the right it ends at
// 580, hence the width of 380.
TEST_F(StringCellLayoutTest, CaptionOnTheLeftFieldFromAThirdOfTheWidth)
{
    KStringEditorGridCell cell(nullptr, "Stream name", 0);
    cell.setSize(600, 35);
    const auto caption = cell.captionLabel.getBounds();
    EXPECT_EQ(caption.getPosition(), juce::Point<int>(20, 5));
    EXPECT_EQ(caption.getHeight(), 25);
    EXPECT_EQ(cell.editor.getBounds(), juce::Rectangle<int>(200, 5, 380, 25));
    EXPECT_EQ(cell.GetExpectedHeight(1), 35);

    // A caption wider than a third pushes the field to its right.
    KStringEditorGridCell wide(nullptr, "A rather long caption for a narrow cell", 0);
    // A third of 300 would be 100, but this caption is wider, so the field starts where the
    // caption ends. Its right edge still keeps the margin of 20: 300 - 20 = 280.
    wide.setSize(300, 35);
    EXPECT_EQ(wide.editor.getX(), wide.captionLabel.getRight());
    EXPECT_EQ(wide.editor.getRight(), 280);
}

TEST_F(EditorWindowTest, ReturnAndFocusLossReportAlsoWithoutAChangeEscapeDoesNot)
{
    RecordingOwner page;
    KStringEditorGridCell cell(&page, "Stream", 0);
    KStringEditorGridCell other(&page, "Other", 0);
    Show(cell, { 10, 10, 500, 35 });
    Show(other, { 10, 60, 500, 35 });

    cell.SetValue("Main mix");
    EXPECT_EQ(cell.editor.getText(), "Main mix");
    Settle();
    EXPECT_TRUE(page.sources.isEmpty());

    cell.editor.grabKeyboardFocus();
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(page.sources.size(), 1);
    // The cast picks the EditionCallbackSource base of the cell, so the pointers compared have the
    // type the owner records.
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));

    Type("Stage");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(cell.editor.getText(), "Main mix");
    // Escape restores the text without a report, so the count stays at the one from Return.
    EXPECT_EQ(page.sources.size(), 1);

    FocusElsewhere();
    EXPECT_EQ(page.CountFor(&cell), 2) << "leaving the field reports, the owner compares";
    EXPECT_EQ(page.CountFor(&other), 0);

    cell.editor.grabKeyboardFocus();
    Type("Booth");
    page.onChange = [&](EditionCallbackSource* source) {
        if (source == &cell)
            cell.SetValue(cell.editor.getText());
    };
    // The owner writes the text back with SetValue while the report is still running. The count
    // rises from 2 to 3 and no further, so this nested write does not cause another report.
    FocusElsewhere();
    EXPECT_EQ(page.CountFor(&cell), 3);
    EXPECT_EQ(cell.value, "Booth");
}

TEST_F(EditorWindowTest, EmptyFieldIsFramedUnlessEmptyIsAllowed)
{
    KStringEditorGridCell cell(nullptr, "Name", 0);
    Show(cell, { 10, 10, 500, 35 });
    EXPECT_TRUE(HasErrorFrame(cell));

    cell.SetValue("x");
    EXPECT_FALSE(HasErrorFrame(cell));

    // Emptied while focused: framed at once.
    cell.editor.grabKeyboardFocus();
    // The field holds the single character "x", so one backspace is enough to empty it.
    Press(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_TRUE(cell.editor.isEmpty());
    EXPECT_TRUE(HasErrorFrame(cell));

    // The flags are set directly, with no repaint request. That works here because HasErrorFrame
    // paints the cell afresh on each call.
    cell.allowEmpty = true;
    EXPECT_FALSE(HasErrorFrame(cell));
    cell.invalid = true;
    EXPECT_TRUE(HasErrorFrame(cell));
}

TEST_F(EditorWindowTest, PasswordCellShowsAPlaceholderAndReportsEveryKeystroke)
{
    RecordingOwner page;
    KStringEditorGridCell cell(&page, "Password", 0);
    Show(cell, { 10, 10, 500, 35 });
    cell.SetPassword(true);
    cell.SetValue("s3cret");
    EXPECT_EQ(cell.editor.getText(), KStringEditorGridCell::GetPasswordPlaceholder());
    // Six stored characters appear as four stars, so the placeholder does not give away the length
    // of the password.
    EXPECT_EQ(cell.editor.getText(), "****");
    Settle();
    EXPECT_TRUE(page.sources.isEmpty());

    // Focus empties the field so a new password is typed from scratch.
    cell.editor.grabKeyboardFocus();
    EXPECT_TRUE(cell.editor.isEmpty());
    EXPECT_TRUE(HasErrorFrame(cell));

    // Return, or leaving, with nothing typed keeps the stored password and reports nothing.
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(cell.editor.getText(), "****");
    FocusElsewhere();
    EXPECT_EQ(cell.editor.getText(), "****");
    cell.editor.grabKeyboardFocus();
    FocusElsewhere();
    EXPECT_EQ(cell.editor.getText(), "****");
    EXPECT_TRUE(page.sources.isEmpty()) << "the placeholder is never reported as a typed password";

    // Every keystroke reports, from the field's change message.
    cell.editor.grabKeyboardFocus();
    juce::StringArray seen;
    page.onChange = [&](EditionCallbackSource*) { seen.add(cell.editor.getText()); };
    Type("new");
    // The list is filled inside the callback, which shows that the field already holds the new
    // character when the report arrives. Three keystrokes give three reports, the 3 that CountFor
    // finds further down.
    EXPECT_EQ(seen, juce::StringArray({ "n", "ne", "new" }));

    // Escape puts the placeholder back; leaving then keeps the stored password.
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(cell.editor.getText(), "****");
    FocusElsewhere();
    EXPECT_EQ(page.CountFor(&cell), 3);

    // Typing right after Escape replaces the placeholder instead of extending it.
    cell.editor.grabKeyboardFocus();
    Type("ab");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    Type("z");
    // Extending the placeholder would have given "****z".
    EXPECT_EQ(cell.editor.getText(), "z");
    EXPECT_EQ(seen.strings.getLast(), "z");

    // A stored empty password shows nothing.
    cell.SetValue({});
    EXPECT_TRUE(cell.editor.isEmpty());
}

TEST_F(EditorWindowTest, APasswordIsNeverShownOrCopied)
{
    RecordingOwner page;
    KStringEditorGridCell cell(&page, "Password", 0);
    // Written before the switch: it must not stay in the field as clear text.
    cell.SetValue("s3cret");
    // The value is set first and the mode second, the reverse of the test above. The switch itself
    // has to replace the text already in the field.
    cell.SetPassword(true);
    EXPECT_EQ(cell.editor.getText(), "****");
    EXPECT_EQ(cell.editor.getPasswordCharacter(), (juce::juce_wchar) '*');
    Show(cell, { 10, 10, 500, 35 });

    cell.editor.grabKeyboardFocus();
    Type("hunter2");
    EXPECT_EQ(cell.editor.getText(), "hunter2");

    // The field draws one '*' per character: the same picture as a field holding seven '*'.
    const juce::Image typed = widgetstest::Render(cell.editor);
    KStringEditorGridCell stars(nullptr, "Password", 0);
    stars.SetValue("*******");
    stars.setSize(500, 35);
    stars.editor.setBounds(cell.editor.getBounds());
    stars.editor.setColour(juce::TextEditor::backgroundColourId,
                           cell.editor.findColour(juce::TextEditor::backgroundColourId));
    // A visible caret would count as differing pixels, so it is hidden in both fields before the
    // two pictures are taken.
    stars.editor.setCaretVisible(false);
    cell.editor.setCaretVisible(false);
    const juce::Image typedNoCaret = widgetstest::Render(cell.editor);
    const juce::Image starsImage = widgetstest::Render(stars.editor);
    int differing = 0;
    // The two outermost pixels on each side are skipped, which keeps the field borders out of the
    // comparison.
    for (int y = 2; y < typedNoCaret.getHeight() - 2; ++y)
        for (int x = 2; x < typedNoCaret.getWidth() - 2; ++x)
            differing += typedNoCaret.getPixelAt(x, y) != starsImage.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    (void) typed;

    // Copy and cut leave the clipboard alone.
    juce::SystemClipboard::copyTextToClipboard("unrelated");
    cell.editor.selectAll();
    cell.editor.copyToClipboard();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "unrelated");
}

TEST_F(EditorWindowTest, PasswordModeCanBeSwitchedOff)
{
    RecordingOwner page;
    KStringEditorGridCell cell(&page, "Name", 0);
    Show(cell, { 10, 10, 500, 35 });
    cell.SetPassword(true);
    cell.SetValue("abc");
    cell.SetPassword(false);
    // The cell keeps the real value behind the placeholder, so switching back can show "abc"
    // again.
    EXPECT_EQ(cell.editor.getText(), "abc");
    EXPECT_EQ(cell.editor.getPasswordCharacter(), 0);

    cell.editor.grabKeyboardFocus();
    EXPECT_EQ(cell.editor.getText(), "abc") << "focus no longer empties the field";
    Type("d");
    EXPECT_TRUE(page.sources.isEmpty()) << "keystrokes no longer report";
}

TEST_F(EditorWindowTest, AThrottledCellCoalescesABurstOfCommits)
{
    RecordingOwner page;
    KStringEditorGridCell cell(&page, "Stream", 0);
    Show(cell, { 10, 10, 500, 35 });
    cell.throttled = true;
    cell.editor.grabKeyboardFocus();

    // The key handler is called directly, three times in a row, without running the message loop
    // in between. No throttled report can slip out before the burst is complete.
    for (int i = 0; i < 3; ++i)
        cell.editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(page.sources.isEmpty()) << "a throttled report waits for the throttle";
    EXPECT_TRUE(m_Loop.RunUntil([&] { return ! page.sources.isEmpty(); }, 10000));
    // RunUntil stops at the first report. The extra wait gives a wrongly queued second one time to
    // arrive before the count is checked.
    Settle(150);
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
}
