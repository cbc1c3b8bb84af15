/*
 * Checks the four-digit code editor, both alone and inside its grid cell: layout, reading and
 * writing the code, focus, typing, dragging and colours. The code lives in the four text fields,
 * so SetCode writes them and GetCode puts the number together from them. Typing moves the focus
 * round the fields and is reported once the focus leaves the editor, while a drag is reported when
 * the mouse is released. RecordingOwner collects the sources of these reports, and the tests check
 * both their number and who sent them.
 */
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KPinEditor.h"
#include "widgets/grid/KPinEditorGridCell.h"

using editorstest::DragTo;
using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;
using PinLayoutTest = widgetstest::ToolkitTest;

namespace
{
// Joins the fields with blanks, so a code of 42 reads "0 0 4 2" and leading zeros stay visible,
// which GetCode cannot show.
juce::String Shown(KPinEditor& pin)
{
    juce::String text;
    for (auto* digit : pin.pinRow.digits)
        text << digit->field.getText() << " ";
    return text.trimEnd();
}

juce::TextEditor& Field(KPinEditor& pin, int i)
{
    return pin.pinRow.digits[i]->field;
}

// Index of the field that has the focus itself, or -1 when the focus is somewhere else.
int FocusedDigit(KPinEditor& pin)
{
    for (int i = 0; i < pin.pinRow.digits.size(); ++i)
        if (Field(pin, i).hasKeyboardFocus(false))
            return i;
    return -1;
}
} // namespace

TEST_F(PinLayoutTest, FourSquareDigitsAtTheRight)
{
    KPinEditorGridCell cell(nullptr, "Lock Frontpanel Code", 0);
    cell.setSize(500, 35);
    KPinEditor& pin = cell.pinEditor;
    EXPECT_EQ(pin.getBounds(), juce::Rectangle<int>(20, 0, 460, 35));
    // The cell leaves 20 pixels on each side, 500 - 40 = 460. The row of digits is 170 wide and
    // ends at the right edge, 290 + 170 = 460; the caption gets the 290 in front of it.
    EXPECT_EQ(pin.pinRow.getBounds(), juce::Rectangle<int>(290, 5, 170, 25));
    EXPECT_EQ(pin.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 290, 35));
    EXPECT_EQ(pin.captionLabel.colourID, (int) CPID_WidgetOptionContent_Fg);
    // Each digit is 35 wide with a gap of 10 after it, hence steps of 45; the last one ends at 135
    // + 35 = 170.
    const int xs[] = { 0, 45, 90, 135 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pin.pinRow.digits[i]->getBounds(), juce::Rectangle<int>(xs[i], 0, 35, 25));
        EXPECT_EQ(Field(pin, i).getBounds(), juce::Rectangle<int>(0, 0, 25, 25));
    }
    EXPECT_EQ(cell.GetExpectedHeight(3), 35);
    EXPECT_FALSE(pin.isOpaque()) << "the transparent background makes no opaque editor";
}

TEST_F(PinLayoutTest, CodeIsWrittenWithLeadingZerosAndReadDigitByDigit)
{
    RecordingOwner page;
    KPinEditor pin(&page, nullptr, "Code", 0);
    EXPECT_EQ(Shown(pin), "1 1 1 1");
    EXPECT_EQ(pin.GetCode(), 1111);

    pin.SetCode(42);
    EXPECT_EQ(Shown(pin), "0 0 4 2");
    EXPECT_EQ(pin.GetCode(), 42);
    pin.SetCode(9999);
    EXPECT_EQ(pin.GetCode(), 9999);
    pin.SetCode(0);
    EXPECT_EQ(Shown(pin), "0 0 0 0");

    Field(pin, 2).setText({}, false);
    pin.SetCode(0);
    Field(pin, 1).setText("7", false);
    Field(pin, 3).setText({}, false);
    // The fields hold 0, 7, 0 and nothing, which makes 0 * 1000 + 7 * 100 + 0 * 10 + 0 = 700.
    EXPECT_EQ(pin.GetCode(), 700) << "an empty field counts 0";
    // Neither SetCode nor changing a field's text from code may be reported as an edit.
    EXPECT_TRUE(page.sources.isEmpty());
}

TEST_F(EditorWindowTest, TheFourFieldsFormAClosedFocusRing)
{
    KPinEditor pin(nullptr, nullptr, "Code", 0);
    Show(pin, { 10, 10, 400, 35 });
    std::unique_ptr<juce::ComponentTraverser> traverser = pin.pinRow.createKeyboardFocusTraverser();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(traverser->getNextComponent(&Field(pin, i)), pin.pinRow.digits[(i + 1) % 4]) << i;
        // Adding 3 modulo 4 steps back by one without going negative: from 0 it leads to 3.
        EXPECT_EQ(traverser->getPreviousComponent(&Field(pin, i)), pin.pinRow.digits[(i + 3) % 4]) << i;
    }
    // From a component outside the ring, forward enters at the first digit and backward at the
    // last.
    EXPECT_EQ(traverser->getNextComponent(&m_Elsewhere), pin.pinRow.digits[0]);
    EXPECT_EQ(traverser->getPreviousComponent(&m_Elsewhere), pin.pinRow.digits[3]);

    // Tab and Shift+Tab walk the ring and never leave it.
    Field(pin, 2).grabKeyboardFocus();
    const int forward[] = { 3, 0, 1, 2 };
    for (int expected : forward)
    {
        // The focus moves with each step, so the focused component has to be looked up anew.
        juce::Component::getCurrentlyFocusedComponent()->moveKeyboardFocusToSibling(true);
        EXPECT_EQ(FocusedDigit(pin), expected);
    }
    juce::Component::getCurrentlyFocusedComponent()->moveKeyboardFocusToSibling(false);
    EXPECT_EQ(FocusedDigit(pin), 1);
    Field(pin, 0).grabKeyboardFocus();
    juce::Component::getCurrentlyFocusedComponent()->moveKeyboardFocusToSibling(false);
    EXPECT_EQ(FocusedDigit(pin), 3);
}

TEST_F(EditorWindowTest, TypingMovesOnAndOnlyLeavingTheEditorReports)
{
    RecordingOwner page;
    KPinEditorGridCell cell(&page, "Code", 0);
    Show(cell, { 10, 10, 500, 35 });
    KPinEditor& pin = cell.pinEditor;
    pin.SetCode(1234);

    Field(pin, 0).grabKeyboardFocus();
    Type("x");
    EXPECT_EQ(FocusedDigit(pin), 0) << "a non-digit is dropped and does not move on";
    EXPECT_EQ(Field(pin, 0).getText(), "1");

    // The 9 replaces the digit in field 0 and moves the focus to field 1, where the 8 does the
    // same, so the focus ends on field 2.
    Type("98");
    EXPECT_EQ(FocusedDigit(pin), 2);
    EXPECT_EQ(Shown(pin), "9 8 3 4");
    Field(pin, 3).grabKeyboardFocus();
    Type("5");
    EXPECT_EQ(FocusedDigit(pin), 0) << "the last field moves on to the first";
    EXPECT_TRUE(page.sources.isEmpty()) << "moving between the fields reports nothing";

    FocusElsewhere();
    ASSERT_EQ(page.sources.size(), 1);
    // Inside a cell the cell is the source of the report; the editor used alone in the drag test
    // names itself.
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
    EXPECT_EQ(pin.GetCode(), 9835);
}

TEST_F(EditorWindowTest, DraggingADigitWrapsAndReleasingReports)
{
    RecordingOwner page;
    KPinEditor pin(&page, nullptr, "Code", 0);
    Show(pin, { 10, 10, 400, 35 });
    pin.SetCode(9000);
    auto& first = Field(pin, 0);
    auto* digit = pin.pinRow.digits[0];
    first.grabKeyboardFocus();

    // Field height 25: half 12; one step lies 1 to 12 pixels beyond an edge.
    digit->mouseDrag(DragTo(first, -1));
    // One step up from 9 wraps to 0.
    EXPECT_EQ(first.getText(), "0");
    digit->mouseDrag(DragTo(first, -13));
    // Two steps from the starting 9 give 11, which wraps to 1. Counting on from the 0 now shown
    // would give 2.
    EXPECT_EQ(first.getText(), "1") << "the steps count from the digit at the start of the drag";
    EXPECT_TRUE(page.sources.isEmpty());
    digit->mouseUp(DragTo(first, -13));
    EXPECT_EQ(page.sources.size(), 1) << "a drag reports at its end even while the focus stays";
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&pin));
    EXPECT_EQ(FocusedDigit(pin), 0);

    // The next drag starts from this 0, so that a step down has to wrap to 9.
    pin.SetCode(0);
    digit->mouseDrag(DragTo(first, 26));
    EXPECT_EQ(first.getText(), "9");
    // The position is 132 pixels below the half height of 12, and 132 / 12 makes 11 steps, more
    // than one full turn of the ten digits.
    digit->mouseDrag(DragTo(first, 12 + 12 * 11));
    EXPECT_EQ(first.getText(), "9") << "0 less 11 steps wraps to 9";
    digit->mouseUp(DragTo(first, 26));
    EXPECT_EQ(page.sources.size(), 2);

    // A click without a drag reports nothing; neither does a move inside the field.
    digit->mouseDrag(DragTo(first, 10));
    digit->mouseUp(DragTo(first, 10));
    EXPECT_EQ(page.sources.size(), 2);
}

TEST_F(PinLayoutTest, DisabledFieldsTakeTheDisabledColours)
{
    juce::Component parent;
    KPinEditor pin(nullptr, nullptr, "Code", 0);
    parent.addAndMakeVisible(pin);
    auto& field = Field(pin, 1);
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId), pin.findColour(CPID_PinEditor_Bkg));
    EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), pin.findColour(CPID_PinEditor_Fg));

    // Disabling the parent is enough: the change reaches the fields through the editor, which is
    // never disabled itself.
    parent.setEnabled(false);
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId), pin.findColour(CPID_PinEditor_Disabled_Bkg));
    EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), pin.findColour(CPID_PinEditor_Disabled_Fg));

    parent.setEnabled(true);
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId), pin.findColour(CPID_PinEditor_Bkg));
}
