/*
 * Checks KTextEditor, alone and inside a KTextEditorGridCell: which characters it accepts, how
 * text is fitted to one or two lines, when an edit is committed, and how the box is laid out and
 * coloured. Typing changes only textField; leaving the field, or Return in a one-line editor,
 * moves the trimmed text into value and reports to the owner if it changed. In the other direction
 * an owner sets value and calls Reset to show it. Tests that need focus or key presses use the
 * window fixture, while those of pure layout and painting only set bounds and render.
 */
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/grid/KTextEditorGridCell.h"

using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;
using EditorLayoutTest = widgetstest::ToolkitTest;

namespace
{
// Lets the tests pass combined flags such as DT_TwoLines | DT_ReadOnly, whose result is an int,
// and plain numbers such as 7 and 9 for the cases without a fitted layout.
KTextEditorDisplayTypes DisplayType(int value)
{
    return static_cast<KTextEditorDisplayTypes>(value);
}

/** How many copies of a character fit on one line of the editor, measured as the editor measures. */
int CopiesThatFit(KTextEditor& editor, juce::juce_wchar c)
{
    // Adds one copy at a time and returns the count before the first that fails _Fits. If 199
    // copies still fit, the search gives up and returns 200. The editor needs its bounds first,
    // because the result depends on the fitted font and width.
    auto& field = editor.textField;
    juce::String text;
    for (int n = 1; n < 200; ++n)
    {
        text << juce::String::charToString(c);
        if (! field._Fits(text))
            return n - 1;
    }
    return 200;
}
} // namespace

TEST(KTextEditorCharacters, TheAllowedSetIsExactlyTheNamesCharacters)
{
    const juce::String& allowed = KTextEditor::GetAllowedCharacters();
    EXPECT_EQ(allowed.length(), 86);
    // Codes 32 to 126 are the 95 printable ASCII characters. The 11 listed here are excluded,
    // which leaves 84, among them the space and the bar. The loop cannot notice repeated entries
    // or characters outside this range; the length check above can.
    for (juce::juce_wchar c = 32; c < 127; ++c)
    {
        const bool excluded = juce::String("!:;<=>?[\\]`").containsChar(c);
        EXPECT_EQ(allowed.containsChar(c), ! excluded) << (char) c;
    }
    EXPECT_TRUE(allowed.containsChar('\n'));
    EXPECT_TRUE(allowed.containsChar('|'));
    EXPECT_FALSE(allowed.containsChar('\r'));
    EXPECT_FALSE(allowed.containsChar('\t'));
    EXPECT_FALSE(allowed.containsChar((juce::juce_wchar) 0xE9));
}

TEST_F(EditorWindowTest, DisallowedCharactersAreDroppedFromTypingAndPasting)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_OneLine);
    Show(editor, { 10, 10, 300, 35 });
    editor.textField.grabKeyboardFocus();

    Type("a!:b");
    EXPECT_EQ(editor.textField.getText(), "ab");
    // A paste arrives as one insertion.
    editor.textField.insertTextAtCaret(juce::String::fromUTF8("c!d;e\xc3\xa9"));
    Settle();
    // The whole insertion is not refused because of its bad characters. The "!", the ";" and the
    // accented letter are dropped one by one, and c, d and e join the "ab" typed before.
    EXPECT_EQ(editor.textField.getText(), "abcde");
    EXPECT_TRUE(page.sources.isEmpty());
}

TEST_F(EditorWindowTest, FocusLossCommitsAChangedTextOnceAndNeverAnUnchangedOne)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_OneLine);
    KTextEditor other(&page, DT_OneLine);
    Show(editor, { 10, 10, 300, 35 });
    Show(other, { 10, 60, 300, 35 });

    editor.value = "Role 1";
    // Assigning value does not change the field by itself. Reset copies it into the field and also
    // works out invalid again, so it has to follow the assignment.
    editor.Reset();
    EXPECT_EQ(editor.textField.getText(), "Role 1");
    EXPECT_FALSE(editor.invalid);
    Settle();
    EXPECT_TRUE(page.sources.isEmpty()) << "values written by the owner are not reported";

    // Focus comes and goes without typing: nothing changed, nothing reported.
    editor.textField.grabKeyboardFocus();
    // Lets the work queued by the focus change run while the field still has the focus, so that a
    // false change report would show up.
    Settle();
    FocusElsewhere();
    EXPECT_TRUE(page.sources.isEmpty());

    // Typing replaces the selection made on focus; leaving the field commits it.
    editor.textField.grabKeyboardFocus();
    Type("  Anchor ");
    FocusElsewhere();
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&editor));
    // The blanks on both sides are trimmed from the stored value, and the field is rewritten to
    // match it.
    EXPECT_EQ(editor.value, "Anchor");
    EXPECT_EQ(editor.textField.getText(), "Anchor");
    EXPECT_EQ(other.value, "");
}

TEST_F(EditorWindowTest, ReturnCommitsOneLineAndBreaksTwoLines)
{
    RecordingOwner page;
    KTextEditor single(&page, DT_OneLine);
    KTextEditor twoLines(&page, DT_TwoLines);
    Show(single, { 10, 10, 300, 35 });
    Show(twoLines, { 10, 60, 300, 60 });

    single.textField.grabKeyboardFocus();
    Type("Desk");
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    // Return commits at once, without a focus change. The field keeps the focus, which is why the
    // second Return below reaches it too.
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&single));
    EXPECT_EQ(single.value, "Desk");
    // Return again with nothing new: no second report.
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(page.sources.size(), 1);

    twoLines.textField.grabKeyboardFocus();
    EXPECT_EQ(page.sources.size(), 1) << "moving on without a change reports nothing";
    Type("A\nB");
    EXPECT_EQ(twoLines.textField.getText(), "A\nB");
    EXPECT_EQ(page.sources.size(), 1) << "Return in a two-line field is a line break, not a commit";
    FocusElsewhere();
    ASSERT_EQ(page.sources.size(), 2);
    EXPECT_EQ(page.sources[1], static_cast<EditionCallbackSource*>(&twoLines));
    // The line break typed into the field is stored as a bar, so "A\nB" becomes "A|B".
    EXPECT_EQ(twoLines.value, "A|B");
}

TEST_F(EditorWindowTest, EscapeShowsTheStoredValueAndReportsNothing)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_OneLine);
    Show(editor, { 10, 10, 300, 35 });
    editor.value = "Stage";
    // Makes "Stage" the text that Escape has to bring back. After Escape the field equals value
    // again, so leaving it finds no change to commit.
    editor.Reset();

    editor.textField.grabKeyboardFocus();
    Type("Typo");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(editor.textField.getText(), "Stage");
    FocusElsewhere();
    EXPECT_TRUE(page.sources.isEmpty());
    EXPECT_EQ(editor.value, "Stage");
}

TEST_F(EditorWindowTest, CommittedTextIsTrimmedAndKeepsLineBreaksAsBars)
{
    RecordingOwner page;
    KTextEditorGridCell cell(&page, "Label", DT_TwoLines, 0, 0);
    Show(cell, { 10, 10, 400, 35 });
    KTextEditor& editor = cell.textEditor;

    // One row holds the keys typed, the value expected in the editor and the result expected from
    // the cell's Get.
    struct Case
    {
        const char* typed;
        const char* stored;
        const char* got;
    };
    // In the first row the outer blanks and the final line break are trimmed away. In the second
    // the break stands between two words, so it survives as a bar.
    const Case cases[] = {
        { " Ab \n", "Ab", "Ab" },
        { "A\nB", "A|B", "A|B" },
    };
    for (const auto& c : cases)
    {
        // Taking the focus selects the text of the previous row, so the new text replaces it.
        // Without that selection the second row would be added to "Ab".
        editor.textField.grabKeyboardFocus();
        Type(c.typed);
        FocusElsewhere();
        EXPECT_EQ(editor.value, c.stored) << c.typed;
        EXPECT_EQ(cell.Get(), c.got) << c.typed;
    }
    EXPECT_EQ(page.CountFor(&editor), 2) << "the editor reports itself, not the cell";
    EXPECT_EQ(page.CountFor(&cell), 0);

    editor.value = "A|";
    editor.Reset();
    EXPECT_EQ(editor.textField.getText(), "A\n");
    // The editor shows a stored trailing bar as an empty second line, but Get leaves it out. The
    // cell's result can therefore differ from editor.value, as here with "A" against "A|".
    EXPECT_EQ(cell.Get(), "A");
}

TEST_F(EditorWindowTest, OneLineFieldRefusesAKeystrokeThatMakesItTooWide)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_OneLine);
    Show(editor, { 10, 10, 320, 35 });
    editor.textField.grabKeyboardFocus();

    const int fit = CopiesThatFit(editor, 'W');
    // More than three letters are needed so that caret position 2 lies inside the text. The upper
    // limit catches a measurement that never reached the edge of the field.
    ASSERT_GT(fit, 3);
    ASSERT_LT(fit, 100);
    const juce::String full = juce::String::repeatedString("W", fit);
    Type(full);
    EXPECT_EQ(editor.textField.getText(), full);

    // One more, at the end or in the middle: refused, caret where it was.
    Type("W");
    EXPECT_EQ(editor.textField.getText(), full);
    EXPECT_EQ(editor.textField.getCaretPosition(), fit);
    editor.textField.setCaretPosition(2);
    // Moving the caret is not an accepted edit. The refused "x" therefore sends it back to fit,
    // where the last accepted keystroke left it, and not to 2.
    Type("x");
    EXPECT_EQ(editor.textField.getText(), full);
    EXPECT_EQ(editor.textField.getCaretPosition(), fit) << "back to the caret of the last accepted text";
}

TEST_F(EditorWindowTest, TwoLineFieldWrapsTheOverflowingWordAndRefusesAThirdLine)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_TwoLines);
    Show(editor, { 10, 10, 320, 70 });
    editor.textField.grabKeyboardFocus();

    const int fit = CopiesThatFit(editor, 'W');
    ASSERT_GE(fit, 4);
    // With fit = 10 the first word has 8 letters. A space and one more W still fit on the line, a
    // space and two do not. The two assertions confirm this for the actual font, since the width
    // of the space matters too.
    const juce::String firstWord = juce::String::repeatedString("W", fit - 2);
    ASSERT_TRUE(editor.textField._Fits(firstWord + " W"));
    ASSERT_FALSE(editor.textField._Fits(firstWord + " WW"));

    Type(firstWord + " WW");
    // The second word no longer fits beside the first: it moves to the front of line 2.
    EXPECT_EQ(editor.textField.getText(), firstWord + "\nWW");
    // The wrap rewrites the text under the caret, so the caret must be put back behind the last
    // letter. Otherwise the letters typed next would land in the wrong place.
    EXPECT_EQ(editor.textField.getCaretPosition(), editor.textField.getTotalNumChars());

    // Line 2 fills up to the width.
    Type(juce::String::repeatedString("W", fit - 2));
    const juce::String full = firstWord + "\n" + juce::String::repeatedString("W", fit);
    EXPECT_EQ(editor.textField.getText(), full);

    // Anything that would need a third line is refused.
    Type("W");
    EXPECT_EQ(editor.textField.getText(), full);
    // Both lines are in use by now, so a line break is refused just like a letter that is too
    // wide.
    Type("\n");
    EXPECT_EQ(editor.textField.getText(), full);
    EXPECT_TRUE(page.sources.isEmpty());
}

TEST_F(EditorWindowTest, LeadingSpacesAndInnerEmptyLinesDisappearWhileTyping)
{
    KTextEditor editor(nullptr, DT_TwoLines);
    Show(editor, { 10, 10, 320, 70 });
    editor.textField.grabKeyboardFocus();

    // The text is tidied after each keystroke, not only on commit: the two blanks are gone before
    // the focus leaves the field.
    Type("  ab");
    EXPECT_EQ(editor.textField.getText(), "ab");
    editor.textField.setCaretPosition(0);
    Type("\n");
    EXPECT_EQ(editor.textField.getText(), "ab") << "an empty line in front is dropped";
    editor.textField.moveCaretToEnd();
    Type("\n");
    EXPECT_EQ(editor.textField.getText(), "ab\n") << "a trailing empty line stays for the next word";
    Type(" c");
    EXPECT_EQ(editor.textField.getText(), "ab\nc");
}

TEST_F(EditorWindowTest, AnOverflowRightAfterTheOwnerWroteAValueKeepsThatValue)
{
    RecordingOwner page;
    KTextEditor editor(&page, DT_OneLine);
    Show(editor, { 10, 10, 320, 35 });
    // Measured after Show, because the editor must have its size before the width of a line is
    // known.
    const int fit = CopiesThatFit(editor, 'W');
    editor.value = juce::String::repeatedString("W", fit);
    editor.Reset();

    editor.textField.grabKeyboardFocus();
    // Taking the focus selects the whole text. Without this move the "W" would replace the stored
    // name instead of overflowing the line.
    editor.textField.moveCaretToEnd();
    Type("W");
    // No keystroke has been accepted since Reset, so the text to fall back on must be the one the
    // owner wrote. An older fallback would leave the field empty, and leaving it would then commit
    // that.
    EXPECT_EQ(editor.textField.getText(), editor.value) << "the stored name must not vanish";
    FocusElsewhere();
    EXPECT_TRUE(page.sources.isEmpty());
}

TEST_F(EditorWindowTest, ReadOnlyEditorTakesNoFocusAndDrawsTheThinOutline)
{
    KTextEditor editor(nullptr, DisplayType(DT_TwoLines | DT_ReadOnly));
    editor.value = "Fixed";
    editor.Reset();
    Show(editor, { 10, 10, 300, 60 });

    // The focus is asked for directly, and the editor must still not take it, neither itself nor
    // through its child field.
    editor.textField.grabKeyboardFocus();
    EXPECT_FALSE(editor.hasKeyboardFocus(true));
    EXPECT_TRUE(editor.textField.isReadOnly());

    const juce::Image image = widgetstest::Render(editor);
    const juce::Rectangle<int> frame = editor.frameRect.toNearestInt();
    const juce::Colour outline = editor.findColour(juce::TextEditor::outlineColourId);
    EXPECT_EQ(image.getPixelAt(frame.getX(), frame.getCentreY()), outline);
    // The first column has the outline colour and the second does not, so the frame is exactly one
    // pixel wide here.
    EXPECT_NE(image.getPixelAt(frame.getX() + 1, frame.getCentreY()), outline);
}

TEST_F(EditorWindowTest, FocusedEditorDrawsTheWideFocusOutline)
{
    KTextEditor editor(nullptr, DT_OneLine);
    editor.value = "Focus";
    editor.Reset();
    Show(editor, { 10, 10, 300, 35 });
    editor.textField.grabKeyboardFocus();
    ASSERT_TRUE(editor.hasKeyboardFocus(true));

    const juce::Image image = widgetstest::Render(editor);
    const juce::Rectangle<int> frame = editor.frameRect.toNearestInt();
    const juce::Colour focused = editor.findColour(juce::TextEditor::focusedOutlineColourId);
    // The second column is sampled on purpose: the thin outline of an editor without focus does
    // not reach it.
    EXPECT_EQ(image.getPixelAt(frame.getX() + 1, frame.getCentreY()), focused);
}

TEST_F(EditorLayoutTest, EmptyValueShowsTheErrorFrameUnlessDisabled)
{
    KTextEditor editor(nullptr, DT_OneLine);
    editor.setBounds(0, 0, 300, 35);
    // The value is still empty, and Reset turns that into the invalid flag.
    editor.Reset();
    ASSERT_TRUE(editor.invalid);

    const juce::Colour error = editor.findColour(CPID_Error);
    // The bounds stay the same for the whole test, so this rectangle remains valid for the later
    // renderings.
    const juce::Rectangle<int> frame = editor.frameRect.toNearestInt();
    juce::Image image = widgetstest::Render(editor);
    // The outer ring lies under the outline; the inner ring shows the error colour all round.
    EXPECT_EQ(image.getPixelAt(frame.getX() + 1, frame.getCentreY()), error);
    EXPECT_EQ(image.getPixelAt(frame.getRight() - 2, frame.getCentreY()), error);
    EXPECT_EQ(image.getPixelAt(frame.getCentreX(), frame.getY() + 1), error);
    EXPECT_EQ(image.getPixelAt(frame.getCentreX(), frame.getBottom() - 2), error);

    editor.value = "Named";
    editor.Reset();
    EXPECT_FALSE(editor.invalid);
    image = widgetstest::Render(editor);
    EXPECT_NE(image.getPixelAt(frame.getX() + 1, frame.getCentreY()), error);

    // An owner may flag an error of its own.
    editor.error = true;
    image = widgetstest::Render(editor);
    EXPECT_EQ(image.getPixelAt(frame.getX() + 1, frame.getCentreY()), error);

    // A disabled editor draws no frame at all.
    editor.setEnabled(false);
    image = widgetstest::Render(editor);
    EXPECT_FALSE(widgetstest::AreaHasColour(image, image.getBounds(), error));
    EXPECT_FALSE(
        widgetstest::AreaHasColour(image, image.getBounds(), editor.findColour(juce::TextEditor::outlineColourId)));
}

TEST_F(EditorLayoutTest, CalcSizeKeepsTheTextAreaProportions)
{
    struct Case
    {
        int type;
        float width, height;
        float expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { DT_TwoLines, 200.0f, 100.0f, 204.0f, 98.0f }, // 0.48 < 0.5: the width decides
        { DT_TwoLines, 200.0f, 96.0f, 204.0f, 98.0f },  // exactly the proportions
        { DT_TwoLines, 200.0f, 48.0f, 104.0f, 50.0f },  // too flat: the height decides
        { DT_OneLine, 300.0f, 100.0f, 304.0f, 74.0f },
        { DT_OneLine, 300.0f, 36.0f, 154.0f, 38.0f },
        { 7, 300.0f, 100.0f, 304.0f, 2.0f }, // no lines: nothing but the margin
    };
    for (const auto& c : cases)
    {
        KTextEditor editor(nullptr, DisplayType(c.type));
        // CalcSize takes the available size and overwrites both arguments with the fitted one, so
        // it works on copies and the table row stays intact for the messages.
        float w = c.width, h = c.height;
        editor.CalcSize(w, h);
        EXPECT_FLOAT_EQ(w, c.expectedWidth) << c.type << " " << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(h, c.expectedHeight) << c.type << " " << c.width << "x" << c.height;
    }
}

TEST_F(EditorLayoutTest, FieldIsFittedAndCentredWithAPadForTheDot)
{
    KTextEditor plain(nullptr, DT_OneLine);
    plain.setBounds(0, 0, 400, 40);
    const auto field = plain.textField.getBounds();
    EXPECT_LE(plain.textField.getFont().getHeight(), 21.0f);
    // The centre of a 400 x 40 box is (200, 20). One pixel of tolerance allows for rounding to
    // whole pixels.
    EXPECT_NEAR(field.getCentreX(), 200, 1);
    EXPECT_NEAR(field.getCentreY(), 20, 1);
    EXPECT_EQ(plain.frameRect.toNearestInt(), field);

    // The text area takes the width of 150 units plus the margins.
    const auto border = plain.textField.getBorder();
    // A dot counts as 4 units, so one unit is dotWidth / 4 pixels. With a dotWidth of 4 the text
    // area would be 150 pixels wide, plus 16 and the left and right border. The cast drops the
    // fraction.
    EXPECT_EQ(field.getWidth(), (int) (16 + border.getLeftAndRight() + 150 * plain.textField.dotWidth / 4));

    KTextEditor dotted(nullptr, DT_OneLineWithDot);
    dotted.setBounds(0, 0, 400, 40);
    const auto dottedField = dotted.textField.getBounds();
    // The pad is 12 pixels wide, touches the field's left edge and has its height. The frame then
    // encloses pad and field together, so it starts at the pad and ends with the field.
    EXPECT_EQ(dotted.padRect.toNearestInt(),
              juce::Rectangle<int>(dottedField.getX() - 12, dottedField.getY(), 12, dottedField.getHeight()));
    EXPECT_EQ(dotted.frameRect.getX(), dotted.padRect.getX());
    EXPECT_EQ(dotted.frameRect.getRight(), (float) dottedField.getRight());

    dotted.dot = true;
    dotted.value = "Dot";
    dotted.Reset();
    const juce::Image image = widgetstest::Render(dotted);
    const auto pad = dotted.padRect.toNearestInt();
    // One sample lies just right of the pad's centre, inside the dot, and the other near the
    // corner, outside it. Together they show a dot on the background and not a pad filled with one
    // colour.
    EXPECT_EQ(image.getPixelAt(pad.getCentreX() + 2, pad.getCentreY()), dotted.findColour(CPID_TextEditor_Fg));
    EXPECT_EQ(image.getPixelAt(pad.getX() + 2, pad.getY() + 3), dotted.findColour(CPID_TextEditor_Bkg));

    // Without a fitted display type the field takes the whole box but a margin of 2.
    KTextEditor free(nullptr, DisplayType(9));
    free.setBounds(0, 0, 200, 30);
    // The margin applies to the left and right only: 200 - 2 * 2 = 196, while the full height of
    // 30 is used.
    EXPECT_EQ(free.textField.getBounds(), juce::Rectangle<int>(2, 0, 196, 30));
}

TEST_F(EditorLayoutTest, TheFieldTakesMoreNarrowLettersThanWideOnes)
{
    // Names are measured in a proportional face: how many letters fit depends on the letters.
    for (const int type : { DT_OneLine, DT_TwoLines, DT_OneLineWithDot })
    {
        KTextEditor editor(nullptr, DisplayType(type));
        editor.setBounds(0, 0, 320, type == DT_TwoLines ? 70 : 35);
        const int narrow = CopiesThatFit(editor, 'i');
        const int wide = CopiesThatFit(editor, 'W');
        const int dots = CopiesThatFit(editor, '.');
        // The comparison is in whole numbers: if 11 wide letters fit, more than 16 narrow ones
        // must.
        EXPECT_GT(narrow, wide * 3 / 2) << "display type " << type << ": " << narrow << " i, " << wide << " W";
        EXPECT_GT(wide, 3) << "display type " << type;
        EXPECT_GE(dots, narrow) << "display type " << type;
        // A '.' counts as 4 of the line's units, so about a quarter of them fit as dots.
        const int units = type == DT_TwoLines ? 70 : 150;
        // In whole numbers 70 / 4 is 17 and 150 / 4 is 37. One dot more or less is accepted
        // because of rounding.
        EXPECT_NEAR(dots, units / 4, 1) << "display type " << type;
    }
}

TEST_F(EditorWindowTest, ANameStoredBeforeTheLayoutShowsBothLinesWhole)
{
    // The grid writes the value before it lays its cells out: the text must not stay scrolled or squeezed by
    // scroll bars from the layout before the fitting.
    auto linesOfInk = [](KTextEditor& editor) {
        // Rows of the field, inside its frame, that hold text: pixels clearly brighter than the background.
        const juce::Image image = widgetstest::Render(editor);
        // Shrinking by 3 pixels keeps the frame out of the search, where it could be taken for
        // text.
        const auto inside = editor.textField.getBounds().reduced(3);
        const float background = editor.findColour(CPID_TextEditor_Bkg).getBrightness();
        juce::Array<juce::Range<int>> bands;
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
        {
            bool ink = false;
            for (int x = inside.getX(); x < inside.getRight() && ! ink; ++x)
                ink = image.getPixelAt(x, y).getBrightness() > background + 0.2f;
            // Adjacent rows with ink are joined into a band, and a single blank row is bridged. If
            // the last ink was in row 10, the band ends at 11: ink in row 12 extends it, while ink
            // in row 13 starts a new band. A small gap within the letters therefore does not count
            // as a new line.
            if (ink && (bands.isEmpty() || bands.getLast().getEnd() < y - 1))
                bands.add({ y, y + 1 });
            else if (ink)
                bands.getReference(bands.size() - 1).setEnd(y + 1);
        }
        return bands;
    };

    // Both editors get the same size and the same text, early before its layout and late after it.
    // The late one serves as the reference.
    KTextEditor early(nullptr, DT_TwoLines), late(nullptr, DT_TwoLines);
    early.value = "Stage|Manager";
    early.Reset();
    Show(early, { 10, 10, 420, 35 });
    Show(late, { 10, 60, 420, 35 });
    late.value = "Stage|Manager";
    late.Reset();
    Settle();

    const auto earlyLines = linesOfInk(early);
    const auto lateLines = linesOfInk(late);
    ASSERT_EQ(earlyLines.size(), 2) << earlyLines[0].getStart() << "-" << earlyLines[0].getEnd() << " "
                                    << earlyLines[1].getStart() << "-" << earlyLines[1].getEnd();
    // The rows are counted from the top of each editor, so they can be compared although the two
    // stand at different heights in the window.
    EXPECT_EQ(earlyLines, lateLines);
    // Finding two bands is not enough, since a line scrolled half out of view would still leave
    // one. Each band must therefore be at least half the font height.
    const float fontHeight = early.textField.getFont().getHeight();
    for (const auto& line : earlyLines)
        EXPECT_GE((float) line.getLength(), fontHeight * 0.5f) << "a line cut short";
}

TEST_F(EditorLayoutTest, TheFittedFieldLiesInsideTheEditor)
{
    // The sizes of a grid cell's editor and of list rows, wide and narrow: the field and all its lines show.
    struct Case
    {
        int type, width, height;
    };
    const Case cases[] = {
        { DT_TwoLines, 420, 35 }, { DT_TwoLines, 120, 35 }, { DT_TwoLines, 320, 70 }, { DT_TwoLines, 200, 24 },
        { DT_OneLine, 320, 35 },  { DT_OneLine, 600, 28 },  { DT_OneLine, 90, 35 },   { DT_OneLineWithDot, 320, 30 },
    };
    for (const auto& c : cases)
    {
        KTextEditor editor(nullptr, DisplayType(c.type));
        editor.setBounds(0, 0, c.width, c.height);
        // The limits are tested in the editor's own coordinates. A field that was fitted by one
        // side only could stick out along the other, which is why the table mixes flat, narrow and
        // tall boxes.
        EXPECT_TRUE(editor.getLocalBounds().contains(editor.textField.getBounds()))
            << "display type " << c.type << " in " << c.width << " x " << c.height << ": field "
            << editor.textField.getBounds().toString();
    }
}

TEST_F(EditorLayoutTest, StateColoursFollowSelectedAndAlternate)
{
    struct Case
    {
        bool selected, alternate;
        int background, text;
    };
    const Case cases[] = {
        { false, false, CPID_TextEditor_Bkg, CPID_TextEditor_Fg },
        { true, false, CPID_TextEditor_Selected_Bkg, CPID_TextEditor_Selected_Fg },
        { false, true, CPID_TextEditor_Alt_Bkg, CPID_TextEditor_Alt_Fg },
        { true, true, CPID_TextEditor_Alt_Selected_Bkg, CPID_TextEditor_Alt_Selected_Fg },
    };
    KTextEditor editor(nullptr, DT_OneLine);
    for (const auto& c : cases)
    {
        editor.selected = c.selected;
        editor.alternate = c.alternate;
        // The two flags are set directly, so the colours are brought up to date by an explicit
        // call before they are read.
        editor._UpdateColours();
        EXPECT_EQ(editor.textField.findColour(juce::TextEditor::backgroundColourId), editor.findColour(c.background));
        EXPECT_EQ(editor.textField.findColour(juce::TextEditor::textColourId), editor.findColour(c.text));
        // The highlight colour is looked up two ids after the background. The palette must keep
        // this spacing in all four groups, so inserting an id in between would break it.
        EXPECT_EQ(editor.textField.findColour(juce::TextEditor::highlightColourId),
                  editor.findColour(c.background + 2));
    }
}

TEST_F(EditorWindowTest, AsyncFocusReachesTheFieldOnlyWhileTheEditorLives)
{
    // Held by pointer so that the test can destroy the editor while a focus request is still
    // waiting.
    auto editor = std::make_unique<KTextEditor>(nullptr, DT_OneLine);
    Show(*editor, { 10, 10, 300, 35 });
    editor->AsyncGrabKeyboardFocus();
    EXPECT_FALSE(editor->hasKeyboardFocus(true)) << "the focus moves from the message loop";
    Settle();
    EXPECT_TRUE(editor->textField.hasKeyboardFocus(false));

    FocusElsewhere();
    editor->AsyncGrabKeyboardFocus();
    // The request is queued but not yet run. When Settle delivers it the editor is gone, so it has
    // to lapse without touching the old object, and the focus stays where it was.
    editor.reset();
    Settle();
    EXPECT_TRUE(m_Elsewhere.hasKeyboardFocus(false));
}

TEST_F(EditorLayoutTest, TextCellLaysTheEditorOverTheCaption)
{
    KTextEditorGridCell cell(nullptr, "Name", DT_TwoLines, 0, 0);
    cell.setSize(400, 35);
    EXPECT_EQ(cell.captionLabel.getBounds(), juce::Rectangle<int>(20, 0, 200, 35));
    // The editor spans the cell less 20 pixels on each side, 400 - 40 = 360. It starts at the same
    // x as the caption and so covers it completely as a component.
    EXPECT_EQ(cell.textEditor.getBounds(), juce::Rectangle<int>(20, 0, 360, 35));
    EXPECT_EQ(cell.captionLabel.colourID, (int) CPID_WidgetOptionContent_Fg);
    // The height is the same for a width of 10 and of 4000, so it does not follow the width even
    // where the text area would be fitted smaller.
    EXPECT_EQ(cell.GetExpectedHeight(10), 35);
    EXPECT_EQ(cell.GetExpectedHeight(4000), 35);
    // The fitted field leaves the caption's left part uncovered.
    EXPECT_GT(cell.textEditor.textField.getX(), 60);
}
