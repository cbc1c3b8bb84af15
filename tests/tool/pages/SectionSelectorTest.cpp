// The section selector: the ask-then-notify selection by mouse, keyboard and visibility, the alternate
// backgrounds of the visible entries, the layout and the height; and the enhanced widget list's hand-over of
// the document.
#include "tests/tool/header/ShellFixture.h"
#include "tool/pages/EnhWidgetList.h"
#include "tool/pages/InfoComponent.h"
#include "tool/pages/SectionSelector.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** Counts the questions and the notifications; answers with `allow`. */
struct Listener : SectionSelector::Listener
{
    void OnSectionSelectorChange(SectionSelector*) override { ++notified; }
    bool IsSectionChangeAllowed(SectionSelector*) override
    {
        // Counts the question before answering, so a refused change still shows up as asked 1,
        // notified 0.
        ++asked;
        return allow;
    }
    bool allow = true;
    int asked = 0;
    int notified = 0;
};

/** Hides the entries whose ids are in `hidden` while it has a document. */
class TestSelector : public SectionSelector
{
public:
    using SectionSelector::SectionSelector;
    // Holds entry ids (10 to 13), not indices. Changing the set moves nothing by itself; the tests
    // call OnSystemConfigDataChange afterwards to have the visibility worked out again.
    std::set<int> hidden;

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override { return hidden.count(item->GetEntryID()) == 0; }
};

// Builds a single undragged click without going through the message loop. The position is in the
// coordinates of `target`, which becomes the event's component, while `origin` becomes its
// originator. The modifiers are empty, so the event carries no button flags.
juce::MouseEvent PressAt(juce::Component& target, juce::Component& origin, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto at = position.toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &origin, now, at, now, 1, false);
}

class SectionSelectorTest : public shelltest::ShellTest
{
protected:
    SectionSelectorTest()
    {
        // Index and id differ on purpose: indices 0 to 3 carry ids 10 to 13, so a mix-up of the
        // two shows. Selections below are given as indices, hidden entries as ids.
        for (int id : { 10, 11, 12, 13 })
        {
            auto* item = new SectionSelector_Item(0, id);
            item->SetupCaption("Entry " + juce::String(id));
            item->SetupCount();
            item->setWantsKeyboardFocus(true);
            m_Selector.AddItem(item);
        }
        m_Selector.setBounds(0, 0, 300, 400);
        m_Selector.UpdateVisibility();
    }

    /** Presses the middle of an entry (a press on a child reaches the selector as its mouse listener). */
    void PressEntry(int index)
    {
        auto* item = m_Selector.GetItems()[index];
        m_Selector.mouseDown(PressAt(*item, *item, item->getLocalBounds().getCentre()));
    }

    SystemFile::Ptr m_System = new SystemFile();
    // Declared before the selector, which is given its address: members are destroyed in reverse
    // order, so the listener outlives the selector.
    Listener m_Listener;
    TestSelector m_Selector { &m_Listener };
};

TEST_F(SectionSelectorTest, SelectionByMouseAndKeyboard)
{
    enum Action
    {
        PressOnEntry,
        PressBelowEntries,
        ReturnOnEntry,
        OtherKeyOnEntry,
        ReturnWhileDisabled
    };
    // One row of the table: the state before, one action, and the state and call counts after it.
    // `entry` and the selections are indices, with -1 for no selection; a press below the entries
    // makes no use of `entry`.
    struct Case
    {
        const char* name;
        int selectedBefore;
        Action action;
        int entry;
        bool allow;
        int selectedAfter;
        int asked;
        int notified;
        bool consumed; // for the keys
    };
    const Case cases[] = {
        { "press on an entry", -1, PressOnEntry, 2, true, 2, 1, 1, false },
        { "press on the selected entry", 2, PressOnEntry, 2, true, 2, 0, 0, false },
        { "press below the entries", 1, PressBelowEntries, 0, true, 1, 0, 0, false },
        { "press refused by the listener", 1, PressOnEntry, 3, false, 1, 1, 0, false },
        { "Return on an entry", 0, ReturnOnEntry, 3, true, 3, 1, 1, true },
        { "Return on the selected entry", 3, ReturnOnEntry, 3, true, 3, 0, 0, true },
        { "another key", 0, OtherKeyOnEntry, 3, true, 0, 0, 0, false },
        { "Return while the selector is disabled", 0, ReturnWhileDisabled, 3, true, 0, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An earlier row may have left the selector disabled, and the rows share one selector.
        m_Selector.setEnabled(true);
        // Assigning a fresh value restores allow = true, so a refusal left by the previous row
        // cannot get in the way of the starting selection. The object stays at the address the
        // selector holds.
        m_Listener = Listener();
        m_Selector.SelectIndex(c.selectedBefore, false, false);
        // Reset again so that whatever the set-up selection counted is not charged to the action
        // under test.
        m_Listener = Listener();
        m_Listener.allow = c.allow;

        bool consumed = false;
        auto* item = m_Selector.GetItems()[c.entry];
        switch (c.action)
        {
            case PressOnEntry: PressEntry(c.entry); break;
            case PressBelowEntries: m_Selector.mouseDown(PressAt(m_Selector, m_Selector, { 150, 390 })); break;
            case ReturnOnEntry: consumed = item->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); break;
            case OtherKeyOnEntry: consumed = item->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)); break;
            case ReturnWhileDisabled:
                // The selector is disabled but the key goes to the entry, so the entry has to heed
                // the state of its selector and leave the key unconsumed.
                m_Selector.setEnabled(false);
                consumed = item->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                break;
        }

        EXPECT_EQ(m_Selector.m_SelectedIndex, c.selectedAfter);
        EXPECT_EQ(m_Listener.asked, c.asked);
        EXPECT_EQ(m_Listener.notified, c.notified);
        // mouseDown returns nothing, so `consumed` has a meaning for the key rows alone.
        if (c.action != PressOnEntry && c.action != PressBelowEntries)
        {
            EXPECT_EQ(consumed, c.consumed);
        }
        // Checks the flag of each entry, not just the new one: going from 0 to 3 must also clear
        // entry 0.
        for (int i = 0; i < m_Selector.GetItems().size(); ++i)
            EXPECT_EQ(m_Selector.GetItems()[i]->IsSelected(), i == c.selectedAfter) << "entry " << i;
    }
}

TEST_F(SectionSelectorTest, PressOnAPartOfAnEntrySelectsTheEntry)
{
    auto* item = m_Selector.GetItems()[1];
    item->SetupPlusButton(0, nullptr);
    // The entry's size has not changed since the button was added, so JUCE would not call this by
    // itself and the new button would not be laid out.
    item->resized();
    auto* plus = item->GetPlusButton();
    // The press reaches the selector through its listening to the nested children.
    m_Selector.mouseDown(PressAt(*plus, *plus, { 5, 5 }));
    EXPECT_EQ(m_Selector.m_SelectedIndex, 1);
    EXPECT_EQ(plus->GetColourId(), SectionSelector_Item::SelectedContentColourId);
    EXPECT_EQ(item->GetCaption()->colourID, SectionSelector_Item::SelectedContentColourId);
    EXPECT_EQ(m_Selector.GetItems()[0]->GetCaption()->colourID, SectionSelector_Item::ContentColourId);
}

TEST_F(SectionSelectorTest, HidingTheSelectedEntryDeselectsItUnlessRefused)
{
    m_Selector.SelectIndex(2, false, false);
    // Id 12 is the entry at index 2, the one just selected.
    m_Selector.hidden = { 12 };

    m_Listener.allow = false;
    m_Selector.OnSystemConfigDataChange(m_System);
    EXPECT_EQ(m_Selector.m_SelectedIndex, 2) << "a refused change keeps the hidden entry selected";
    EXPECT_EQ(m_Listener.notified, 0);

    m_Listener.allow = true;
    m_Selector.OnSystemConfigDataChange(m_System); // the same document again re-runs the rules
    EXPECT_EQ(m_Selector.m_SelectedIndex, -1);
    EXPECT_EQ(m_Listener.notified, 1);
    EXPECT_FALSE(m_Selector.GetItems()[2]->isVisible());

    // Without a document every entry is shown again.
    m_Selector.OnSystemConfigDataChange(nullptr);
    // `hidden` still holds 12 here, so a count of 4 shows that the rule is not applied without a
    // document.
    EXPECT_EQ(m_Selector.GetVisibleCount(), 4);
}

TEST_F(SectionSelectorTest, BackgroundsAlternateOverTheVisibleEntriesOnly)
{
    // Leaves indices 1 and 3 visible. Both are odd as plain indices, so striping by index would
    // give them the same background; counted among the visible entries they are rows 0 and 1.
    m_Selector.hidden = { 10, 12 };
    m_Selector.OnSystemConfigDataChange(m_System);

    const auto& items = m_Selector.GetItems();
    EXPECT_FALSE(items[1]->IsOddRow()) << "the first visible entry is even whatever is hidden before it";
    EXPECT_TRUE(items[3]->IsOddRow());

    // And they are laid out one below the other, the hidden ones taking no room.
    EXPECT_EQ(items[1]->getBounds(), juce::Rectangle<int>(0, SectionSelector::TitleHeight, 300, 70));
    EXPECT_EQ(items[3]->getBounds(), juce::Rectangle<int>(0, SectionSelector::TitleHeight + 70, 300, 70));
    EXPECT_EQ(m_Selector.GetExpectedHeight(), SectionSelector::TitleHeight + 2 * 70);
}

TEST_F(SectionSelectorTest, NothingVisibleStillExpectsTheTitleBar)
{
    m_Selector.hidden = { 10, 11, 12, 13 };
    m_Selector.OnSystemConfigDataChange(m_System);
    EXPECT_EQ(m_Selector.GetVisibleCount(), 0);
    EXPECT_EQ(m_Selector.GetExpectedHeight(), SectionSelector::TitleHeight);
    m_Selector.mouseDown(PressAt(m_Selector, m_Selector, { 100, 40 }));
    EXPECT_EQ(m_Selector.m_SelectedIndex, -1);
    EXPECT_EQ(m_Listener.asked, 0);
}

TEST_F(SectionSelectorTest, EntryPartsAreLaidOutByTheirKind)
{
    SectionSelector_Item withCaption(0, 1);
    withCaption.SetupPlusButton(0, nullptr);
    withCaption.SetupIcon(3, 4);
    withCaption.SetupCaption("Caption");
    withCaption.SetupCount();
    // Set after the parts exist, so this one layout places them all. Parts are centred in the
    // height of 70, rounded down: (70 - 25) / 2 gives 22 for the button and (70 - 44) / 2 gives 13
    // for the picture.
    withCaption.setBounds(0, 0, 400, 70);
    EXPECT_EQ(withCaption.GetPlusButton()->getBounds(), juce::Rectangle<int>(10, 22, 25, 25));
    EXPECT_EQ(withCaption.GetNormalImage()->getBounds(), juce::Rectangle<int>(55, 13, 25, 44));
    EXPECT_EQ(withCaption.GetCaption()->getBounds(), juce::Rectangle<int>(100, 22, 220, 25));
    EXPECT_EQ(withCaption.GetCount()->getBounds(), juce::Rectangle<int>(320, 17, 70, 35));
    EXPECT_TRUE(withCaption.GetNormalImage()->isVisible());
    EXPECT_FALSE(withCaption.GetSelectedImage()->isVisible());

    // Without a caption the picture takes the width up to the count; an SVG icon replaces the picture pair.
    SectionSelector_Item iconOnly(0, 2);
    iconOnly.SetupIcon(3, 4);
    iconOnly.setBounds(0, 0, 400, 70);
    // The width is 320 - 55 = 265: the count's room from x = 320 stays reserved although this
    // entry has no count.
    EXPECT_EQ(iconOnly.GetNormalImage()->getBounds(), juce::Rectangle<int>(55, 13, 265, 44));
    iconOnly._SetSelected(true, false);
    EXPECT_TRUE(iconOnly.GetSelectedImage()->isVisible());
    EXPECT_FALSE(iconOnly.GetNormalImage()->isVisible());
    iconOnly.SetupSVGIcon(14);
    EXPECT_EQ(iconOnly.GetNormalImage(), nullptr);
    ASSERT_NE(iconOnly.GetSVGIcon(), nullptr);
    iconOnly.SetupIcon(3, 4);
    EXPECT_EQ(iconOnly.GetSVGIcon(), nullptr);
}

//==============================================================================
/** Records the documents it is handed. */
class RecordingWidget : public EnhWidget
{
public:
    RecordingWidget() : EnhWidget("w", 0) {}
    void OnResized(juce::Rectangle<int>) override {}
    void OnSystemConfigDataChange(juce::ReferenceCountedObjectPtr<SystemFile> system) override
    {
        received.add(system.get());
    }
    // Plain pointers, compared by identity; the fixture's m_System keeps the document alive
    // meanwhile.
    juce::Array<SystemFile*> received;
};

TEST_F(SectionSelectorTest, EnhWidgetListHandsTheDocumentToEveryWidget)
{
    EnhWidgetList list;
    auto* early = new RecordingWidget();
    list.AddWidget(early);
    EXPECT_TRUE(early->received.isEmpty()) << "no document yet, no call";

    list.OnSystemConfigDataChange(m_System);
    // The same document a second time is passed on again, not filtered out as unchanged.
    list.OnSystemConfigDataChange(m_System);
    auto* late = new RecordingWidget();
    // A widget added later gets the current document at once, which is the first item in its
    // expected list.
    list.AddWidget(late);
    list.OnSystemConfigDataChange(nullptr);

    EXPECT_EQ(early->received, juce::Array<SystemFile*>({ m_System.get(), m_System.get(), nullptr }));
    EXPECT_EQ(late->received, juce::Array<SystemFile*>({ m_System.get(), nullptr }));
}

TEST_F(SectionSelectorTest, ShortHintIsDrawnInTheMiddle)
{
    InfoComponent hint;
    hint.setSize(600, 400);
    hint.SetDocument("<h1 style='text-align:center;'>Short</h1>");
    // Cleared to transparent, so a pixel with alpha was drawn by the hint.
    juce::Image image(juce::Image::ARGB, 600, 400, true);
    {
        juce::Graphics g(image);
        hint.paintEntireComponent(g, false);
    }
    const auto text = hint.findColour(InfoComponent::TextColourId);
    // -1 means no text row found yet; the assertion after the scan relies on it.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 128 && image.getPixelAt(x, y).getRed() == text.getRed())
            {
                if (top < 0)
                    top = y;
                bottom = y;
                // One matching pixel is enough to count the row as text.
                break;
            }
    ASSERT_GE(top, 0) << "the hint draws its text in the information colour";
    // The middle of the 400 pixel height is 200. Text on rows 180 to 215, say, gives 197 and
    // passes; text left at the top would not.
    EXPECT_NEAR((top + bottom) / 2, 200, 30);
}
} // namespace
