/*
 * Drives an address editor of four text fields in a shown window, mostly through real focus
 * changes and key presses, and reads the outcome back from the field texts, the assembled address
 * and painted pixels. The fixture's editor reports to one counting owner, so a test proves that
 * something is silent by the count staying put, and the count accumulates within a test. A report
 * comes when a field loses focus with a new text, which is why the tests move the focus elsewhere
 * before they check it. Setting the address from code goes round that path and must not report. A
 * subnet mask or the read-only state decides which fields take input.
 */
#include "tests/widgets/DeskWindowFixture.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KIPEditor.h"
#include "widgets/editors/KIPEditorWithLabel.h"

#include <cmath>

using desktest::CountingOwner;
using widgetstest::PixelAt;

namespace
{
// Nothing here checks that the text parsed, so a test that passes a bad address finds out only
// through its own expectations. The kind is fixed before parsing and defaults to the plain one.
KIP Address(const juce::String& text, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}

// Reads the raw texts, so an empty field comes back as "" and not as 0. Tests use it where the
// assembled address would hide which field holds what.
juce::StringArray FieldTexts(const KIPEditor& editor)
{
    juce::StringArray texts;
    for (auto* field : editor.fields)
        texts.add(field->getText());
    return texts;
}

/** An address editor in a window, reporting to a counting owner. */
class KIPEditorTest : public desktest::DeskWindowTest
{
protected:
    KIPEditorTest() { Show(m_Editor, { 20, 20, 200, 30 }); }

    // There is no range check: i must be 0 to 3.
    KIPEditor::FieldEditor& Field(int i) { return *m_Editor.fields[i]; }

    // Settling after the grab lets the focus change take effect before a test types. The newly
    // focused field has its text selected, so the first character typed replaces the old octet.
    void FocusField(int i)
    {
        Field(i).grabKeyboardFocus();
        Settle();
    }

    int Changes() const { return m_Owner.changes.size(); }

    // Declared before the editor, which is given its address: members are built in this order and
    // destroyed in reverse, so the owner outlives the editor.
    CountingOwner m_Owner;
    KIPEditor m_Editor { &m_Owner, nullptr };
};
} // namespace

// At a width of 200 each field gets 200 / 4 = 50 pixels, shifted right by 2, so field 3 starts at
// 2 + 3 * 50 = 152. The zeros shown at first form a readable address, but one that the error check
// refuses as null.
TEST_F(KIPEditorTest, NewEditorShowsZerosAndLaysOutFourFields)
{
    EXPECT_EQ(FieldTexts(m_Editor), juce::StringArray({ "0", "0", "0", "0" }));
    EXPECT_EQ(m_Editor.kind, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Field(i).getBounds(), juce::Rectangle<int>(2 + i * 50, 0, 50, 30)) << i;
    EXPECT_EQ(m_Editor.GetIP().CheckErrors(), KIP::Error_InvalidNull);
}

TEST_F(KIPEditorTest, TypingKeepsDigitsAndTheDotMovesOn)
{
    FocusField(0);
    Type("1x9-2");
    EXPECT_EQ(Field(0).getText(), "192") << "the selected 0 is replaced; other characters are dropped";

    Type(".");
    EXPECT_TRUE(Field(1).hasKeyboardFocus(false));
    EXPECT_EQ(Field(0).getText(), "192") << "the dot is not inserted";
    EXPECT_EQ(Field(1).getHighlightedText(), "0") << "the next field's text is all selected";
    EXPECT_EQ(Changes(), 1) << "leaving the first field with a new text reports it";
    EXPECT_EQ(m_Owner.changes.getFirst(), &m_Editor) << "without a source the editor reports itself";

    // Typing starts in field 1, where the dot put the focus. Its two dots leave fields 1 and 2,
    // and the focus change below leaves field 3, so three reports join the first one to make 4.
    Type("168.1.10");
    FocusElsewhere();
    EXPECT_EQ(m_Editor.GetIP().ToString(), "192.168.1.10");
    EXPECT_EQ(m_Editor.GetIP().CheckErrors(), 0);
    EXPECT_EQ(Changes(), 4);
}

TEST_F(KIPEditorTest, TheDotNeverLeavesTheAddress)
{
    // A second address right after this one, as the rows of a list have.
    KIPEditor next(&m_Owner, nullptr);
    // Standing right below the first editor, this one is the natural target if a dot moved the
    // focus to the next component instead of the next field.
    Show(next, { 20, 60, 200, 30 });
    next.SetIP(Address("10.0.0.20"));

    struct Case
    {
        const char* what;
        int lockedUpTo; // fields before this one are disabled by a mask
        int focused;
    };
    const Case cases[] = {
        { "from the last field", 0, 3 },
        { "from the only field a mask leaves", 3, 3 },
        { "from an earlier field: on to the next one, then no further", 2, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Editor.SetIP(Address("10.0.0.10"));
        m_Editor.SetSubnetMask(
            Address(c.lockedUpTo == 0 ? "0.0.0.0" : (c.lockedUpTo == 3 ? "255.255.255.0" : "255.255.0.0")));
        FocusField(c.focused);
        Type("1.2.3");
        EXPECT_TRUE(m_Editor.hasKeyboardFocus(true));
        EXPECT_FALSE(next.hasKeyboardFocus(true));
        EXPECT_EQ(next.GetIP().ToString(), "10.0.0.20");
        FocusElsewhere();
    }
    // The second dot is swallowed without selecting the text again; otherwise the 3 would have
    // replaced the 2 and the last octet would read 3 instead of 23.
    EXPECT_EQ(m_Editor.GetIP().ToString(), "10.0.1.23") << "the last case: 1 into field 2, then 2 and 3 into field 3";
    m_Desk.removeChildComponent(&next);
}

TEST_F(KIPEditorTest, OnlyAChangedFieldIsReportedWhenLeft)
{
    m_Editor.SetIP(Address("10.0.0.10"));
    FocusField(3);
    FocusElsewhere();
    EXPECT_EQ(Changes(), 0) << "leaving unchanged";

    FocusField(3);
    // The End key drops the selection made on focus. Backspace then removes only the 0 of "10",
    // and the typed 1 makes "11"; without this key the whole octet would go.
    Press(juce::KeyPress(juce::KeyPress::endKey));
    Press(juce::KeyPress(juce::KeyPress::backspaceKey));
    Type("1");
    EXPECT_EQ(Changes(), 0) << "nothing while typing";
    FocusElsewhere();
    EXPECT_EQ(Field(3).getText(), "11");
    EXPECT_EQ(Changes(), 1);

    // A field emptied and left shows 0 again; it showed 0 before, so that is no change.
    FocusField(1);
    // The whole text is selected on focus, so a single delete empties the field.
    Press(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(Field(1).getText(), "");
    FocusElsewhere();
    EXPECT_EQ(Field(1).getText(), "0");
    EXPECT_EQ(Changes(), 1);
    EXPECT_FALSE(Field(1).getHighlightedRegion().getLength() > 0) << "the selection is cleared";
}

TEST_F(KIPEditorTest, EscapeRestoresTheFieldWithoutAReport)
{
    m_Editor.SetIP(Address("10.1.2.3"));
    FocusField(1);
    Type("77");
    EXPECT_EQ(Field(1).getText(), "77");
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(Field(1).getText(), "1");
    EXPECT_EQ(FieldTexts(m_Editor), juce::StringArray({ "10", "1", "2", "3" })) << "the other fields stay";
    FocusElsewhere();
    EXPECT_EQ(Changes(), 0);

    // After an escape the field can be edited again and that edit counts.
    FocusField(1);
    // Escape on an untouched field must leave its text selected: the 5 replaces the old 1, where a
    // lost selection would give 15 or 51.
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
    Type("5");
    FocusElsewhere();
    EXPECT_EQ(Field(1).getText(), "5");
    EXPECT_EQ(Changes(), 1);
}

TEST_F(KIPEditorTest, SetIPNeverReportsAndLeavesAnEqualAddressAlone)
{
    m_Editor.SetIP(Address("192.168.1.10", KIP::Kind_AutoIPAllowed));
    EXPECT_EQ(FieldTexts(m_Editor), juce::StringArray({ "192", "168", "1", "10" }));
    EXPECT_EQ(m_Editor.GetIP().kind, KIP::Kind_AutoIPAllowed);

    FocusField(2);
    // The selection is dropped and the caret placed by hand, so that the caret position can show
    // whether the next call rewrote the field.
    Field(2).setHighlightedRegion({ 0, 0 });
    Field(2).setCaretPosition(1);
    m_Editor.SetIP(Address("192.168.1.10", KIP::Kind_Multicast));
    EXPECT_EQ(Field(2).getCaretPosition(), 1) << "the same address leaves the fields untouched";
    EXPECT_EQ(m_Editor.kind, KIP::Kind_Multicast) << "the kind is taken all the same";

    // An address with fewer than four parts is accepted: the fields without a part become empty,
    // not 0. Field 2 still has the focus while its text changes, and that is no report either.
    KIP shortValue(0);
    shortValue.fields = { "1", "2" };
    m_Editor.SetIP(shortValue);
    EXPECT_EQ(FieldTexts(m_Editor), juce::StringArray({ "1", "2", "", "" }));
    EXPECT_EQ(Changes(), 0);
}

TEST_F(KIPEditorTest, LongAndPastedTextIsShownAndRejected)
{
    FocusField(2);
    Type("1234");
    EXPECT_EQ(Field(2).getText(), "1234") << "no length limit";
    // The error value marks the field by its bit: 1 << 2 = 0x04 for field 2, and further down 1 <<
    // 1 = 0x02 for field 1.
    EXPECT_EQ(m_Editor.GetIP().CheckErrors(), 0x04);

    // The octet frame is drawn over the field in the error colour.
    const juce::Image image = m_Editor.createComponentSnapshot(m_Editor.getLocalBounds());
    const juce::Colour error = LookAndFeel().findColour(CPID_Error);
    const auto bounds = Field(2).getBounds();
    EXPECT_EQ(image.getPixelAt(bounds.getX() + 10, bounds.getY()), error);
    EXPECT_EQ(image.getPixelAt(bounds.getX() + 10, bounds.getY() + 1), error);
    EXPECT_NE(image.getPixelAt(Field(0).getX() + 10, 0), error) << "other fields are not framed";

    juce::SystemClipboard::copyTextToClipboard("10.0.0.1");
    FocusField(0);
    Press(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    // Field 0 alone now holds four parts; with 0, 1234 and 0 from the other fields the address has
    // seven.
    EXPECT_EQ(Field(0).getText(), "10.0.0.1") << "a paste is inserted unchanged";
    EXPECT_TRUE(m_Editor.GetIP().IsNull()) << "more than four parts read as 0.0.0.0";

    juce::SystemClipboard::copyTextToClipboard("12ab");
    FocusField(1);
    Press(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
    Press(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    FocusField(0);
    Press(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
    Type("10");
    EXPECT_EQ(m_Editor.GetIP().ToString(), "10.12ab.1234.0");
    // Only the bit of field 1 is set, although field 2 still holds 1234: the result names the
    // first bad field, not a sum of all.
    EXPECT_EQ(m_Editor.GetIP().CheckErrors(), 0x02) << "a field with letters is an error, not octet 12";
}

TEST_F(KIPEditorTest, ErrorHighlightFramesTheWholeEditorAlsoWithFocus)
{
    m_Editor.SetIP(Address("0.0.0.0"));
    // The flag is a plain member that is set directly, so the repaint has to be asked for
    // separately.
    m_Editor.errorHighlight = true;
    m_Editor.repaint();
    FocusField(1);
    ASSERT_TRUE(Field(1).hasKeyboardFocus(false));

    const juce::Image image = m_Editor.createComponentSnapshot(m_Editor.getLocalBounds());
    const juce::Colour error = LookAndFeel().findColour(CPID_Error);
    const int w = m_Editor.getWidth();
    const int h = m_Editor.getHeight();
    // The points take in both pixels of the 2-pixel frame at the top left corner and on the right
    // edge, one on the bottom edge, and (70, 0), which lies on the focused field 1 (x from 52 to
    // 101). A field painting over the frame would show there.
    for (auto p : { juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(w - 1, h / 2),
                    juce::Point<int>(w - 2, h / 2), juce::Point<int>(w / 2, h - 1), juce::Point<int>(70, 0) })
        EXPECT_EQ(image.getPixelAt(p.x, p.y), error) << p.toString();
    EXPECT_NE(image.getPixelAt(w / 2, 3), error);

    desktest::SavePng(image, desktest::ScreenshotFolder().getChildFile("ip_editor_error_frame.png"));
}

TEST_F(KIPEditorTest, SubnetMaskLeavesTheHostOctetsEditable)
{
    struct Case
    {
        const char* mask;
        int editable;
    };
    const Case cases[] = {
        { "255.255.255.0", 1 }, { "255.255.0.0", 2 },     { "255.255.255.128", 1 }, { "128.0.0.0", 4 },
        { "255.255.254.0", 2 }, { "255.255.255.255", 1 }, { "255.0.0.0", 3 },       { "255.255.255.252", 1 },
    };
    // Taken once, before a mask is applied. The masks follow each other on the same editor, so
    // shades must be worked out from this colour each time; shading the current colour again would
    // drift away from it.
    const juce::Colour reference = m_Editor.colourTemplate.findColour(juce::TextEditor::textColourId);

    for (const auto& c : cases)
    {
        m_Editor.SetSubnetMask(Address(c.mask));
        EXPECT_EQ(m_Editor.editableOctets, c.editable) << c.mask;
        for (int i = 0; i < 4; ++i)
        {
            // Counted from the right: with 2 editable octets, field 2 passes (4 - 2 = 2) and field
            // 1 does not (4 - 1 = 3).
            const bool editable = 4 - i <= c.editable;
            EXPECT_EQ(Field(i).isEnabled(), editable) << c.mask << " field " << i;
            EXPECT_EQ(Field(i).findColour(juce::TextEditor::textColourId),
                      editable ? reference.brighter(0.8f) : reference.darker(0.4f))
                << c.mask << " field " << i;
        }
    }

    // The null address means no mask: the count becomes -1 and the colours return to the plain
    // one, neither brighter nor darker.
    m_Editor.SetSubnetMask(KIP::nullIP);
    EXPECT_EQ(m_Editor.editableOctets, -1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Field(i).isEnabled());
        EXPECT_EQ(Field(i).findColour(juce::TextEditor::textColourId), reference);
    }

    m_Editor.SetSubnetMask(Address("255.255.255.0"));
    m_Editor.EnableAllFields();
    EXPECT_TRUE(Field(0).isEnabled());
    EXPECT_EQ(Field(0).findColour(juce::TextEditor::textColourId), reference.darker(0.4f))
        << "enabling keeps the colours";
}

TEST_F(KIPEditorTest, DisabledAndReadOnlyFieldsTakeNoInput)
{
    m_Editor.SetIP(Address("10.1.2.3"));
    m_Editor.SetSubnetMask(Address("255.255.255.0"));
    Field(0).mouseDown(widgetstest::MouseAt(Field(0), { 5.0f, 5.0f }));
    Settle();
    EXPECT_FALSE(Field(0).hasKeyboardFocus(false));

    // Lifting the mask first leaves the read-only state as the one thing that can hold back the
    // typed 9.
    m_Editor.SetSubnetMask(KIP::nullIP);
    m_Editor.SetReadOnly(true);
    FocusField(3);
    Type("9");
    FocusElsewhere();
    EXPECT_EQ(Field(3).getText(), "3");
    EXPECT_EQ(Changes(), 0);

    m_Editor.SetReadOnly(false);
    Field(3).mouseDoubleClick(widgetstest::MouseAt(Field(3), { 5.0f, 5.0f }));
    EXPECT_EQ(Field(3).getHighlightedText(), "3");
}

TEST_F(KIPEditorTest, LabelledEditorLayout)
{
    CountingOwner owner;
    KIPEditorWithLabel bare(&owner, {}, 0);
    KIPEditorWithLabel captioned(&owner, "Gateway", 0);
    Show(bare, { 10, 80, 400, 30 });
    Show(captioned, { 10, 120, 400, 30 });

    const juce::Font font = Layout().m_FontRegular;
    // The editor is as wide as three dots and four blocks of "000 ", each width rounded up on its
    // own before adding, plus 2. If that came to 150, the bare editor would start at (400 - 150) /
    // 2 = 125, the captioned one at 250, and the caption would be 243 wide, ending 7 pixels before
    // the field.
    const int e =
        3 * (int) std::ceil(font.getStringWidthFloat(".")) + 4 * (int) std::ceil(font.getStringWidthFloat("000 ")) + 2;
    EXPECT_EQ(bare.editor.getBounds(), juce::Rectangle<int>((400 - e) / 2, 0, e, 30));
    EXPECT_FALSE(bare.captionLabel.isShowing());
    EXPECT_EQ(captioned.editor.getBounds(), juce::Rectangle<int>(400 - e, 0, e, 30));
    EXPECT_EQ(captioned.captionLabel.getBounds(), juce::Rectangle<int>(0, 0, 400 - e - 7, 30));

    // The labelled editor reports itself, whatever source it was given.
    captioned.editor.fields[0]->grabKeyboardFocus();
    Settle();
    Type("7");
    FocusElsewhere();
    ASSERT_EQ(owner.changes.size(), 1);
    EXPECT_EQ(owner.changes[0], &captioned);

    // Giving the label a font must also switch off its default font flag.
    captioned.SetLabelFont(Layout().m_FontLight);
    EXPECT_FALSE(captioned.captionLabel.useDefaultFont);
}
