/*
 * Checks the grid cell that holds a multi-line text editor for a session description: its layout,
 * when it reports an edit and when it shows an error frame. SetValue stores text without a report,
 * Escape brings that text back, and losing the focus reports the cell to its owner. The frame is
 * judged from rendered pixels and appears for empty text or when the invalid flag is set.
 */
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/grid/KSDPEditorGridCell.h"

using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;

namespace
{
// Samples the middle of the left side at both pixels of the frame's width, and the second row at
// the top centre. The colours must match exactly.
bool HasErrorFrame(KSDPEditorGridCell& cell)
{
    const juce::Image image = widgetstest::Render(cell);
    const juce::Rectangle<int> field = cell.editor.getBounds();
    const juce::Colour error = cell.findColour(CPID_Error);
    return image.getPixelAt(field.getX(), field.getCentreY()) == error
           && image.getPixelAt(field.getX() + 1, field.getCentreY()) == error
           && image.getPixelAt(field.getCentreX(), field.getY() + 1) == error;
}
} // namespace

TEST_F(EditorWindowTest, SDPCellLayout)
{
    KSDPEditorGridCell cell(nullptr, "SDP", 0);
    Show(cell, { 10, 10, 600, 175 });
    EXPECT_EQ(cell.GetExpectedHeight(100), 175);
    EXPECT_EQ(cell.captionLabel.getPosition(), juce::Point<int>(20, 7));
    EXPECT_EQ(cell.captionLabel.getHeight(), 25);
    // The editor ends 20 pixels before the right edge, 600 - 200 - 20 = 380, and keeps 7 free
    // above and below, 175 - 14 = 161.
    EXPECT_EQ(cell.editor.getBounds(), juce::Rectangle<int>(200, 7, 380, 161));
    EXPECT_TRUE(cell.editor.isMultiLine());
    EXPECT_TRUE(cell.editor.getReturnKeyStartsNewLine());

    cell.setTooltip("Session description");
    EXPECT_EQ(cell.getTooltip(), "Session description");
}

TEST_F(EditorWindowTest, SDPReturnBreaksTheLineAndFocusLossReports)
{
    RecordingOwner page;
    KSDPEditorGridCell cell(&page, "SDP", 0);
    Show(cell, { 10, 10, 600, 175 });

    cell.SetValue("v=0");
    // Pending messages are handled first, so a report that arrives late would be noticed too.
    Settle();
    EXPECT_TRUE(page.sources.isEmpty()) << "values written by the owner are not reported";
    EXPECT_FALSE(HasErrorFrame(cell));

    cell.editor.grabKeyboardFocus();
    // The typed text has to continue after "v=0", wherever the caret was when the focus arrived.
    cell.editor.moveCaretToEnd();
    Type("\no=- 1 1 IN IP4 10.0.0.1");
    EXPECT_EQ(cell.editor.getText(), "v=0\no=- 1 1 IN IP4 10.0.0.1");
    EXPECT_TRUE(page.sources.isEmpty()) << "Return is a line break, not a commit";

    FocusElsewhere();
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));

    // Every focus loss reports, changed or not.
    cell.editor.grabKeyboardFocus();
    FocusElsewhere();
    EXPECT_EQ(page.sources.size(), 2);
}

TEST_F(EditorWindowTest, SDPEscapeRestoresAndEmptyIsFramedAtOnce)
{
    RecordingOwner page;
    KSDPEditorGridCell cell(&page, "SDP", 0);
    Show(cell, { 10, 10, 600, 175 });
    cell.SetValue("v=0");

    cell.editor.grabKeyboardFocus();
    Type("garbage");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(cell.editor.getText(), "v=0");
    EXPECT_TRUE(page.sources.isEmpty());

    cell.editor.selectAll();
    Press(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_TRUE(cell.editor.isEmpty());
    // The editor still has the focus here, so the frame does not wait for the edit to be reported.
    EXPECT_TRUE(HasErrorFrame(cell));
    FocusElsewhere();
    // Empty text is framed as an error but still reported to the owner.
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_TRUE(cell.editor.getText().isEmpty());

    cell.SetValue("v=0");
    EXPECT_FALSE(HasErrorFrame(cell));
    // The flag frames text that is not empty, independently of what the editor holds.
    cell.invalid = true;
    EXPECT_TRUE(HasErrorFrame(cell));
}
