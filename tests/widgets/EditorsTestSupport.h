#pragma once

#include "tests/support/Screenshots.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/base/EditionCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace editorstest
{
/** A drag on the field to a height relative to its top edge, with the left button down. */
inline juce::MouseEvent DragTo(juce::TextEditor& field, int y)
{
    return widgetstest::MouseAt(field, { 5.0f, (float) y }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
}

/** An owner that records every report it gets. */
struct RecordingOwner : EditionCallback
{
    void OnChange(EditionCallbackSource* source) override
    {
        sources.add(source);
        if (onChange)
            onChange(source);
    }

    int CountFor(const EditionCallbackSource* source) const
    {
        int count = 0;
        for (auto* s : sources)
            count += s == source ? 1 : 0;
        return count;
    }

    juce::Array<EditionCallbackSource*> sources;
    std::function<void(EditionCallbackSource*)> onChange;
};

/** A window on the test's X server with an editor under test and a second text field elsewhere, so that the
    keyboard focus can really move in and out of the editor. */
class EditorWindowTest : public widgetstest::ToolkitTest
{
protected:
    struct Desk : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff252b2e)); }
    };

    ~EditorWindowTest() override
    {
        m_Desk.removeFromDesktop();
        m_Desk.removeAllChildren();
    }

    /** Puts the component into the window at the bounds and shows the window. */
    void Show(juce::Component& component, juce::Rectangle<int> bounds)
    {
        m_Desk.setSize(juce::jmax(400, bounds.getRight() + 10), juce::jmax(200, bounds.getBottom() + 60));
        m_Desk.addAndMakeVisible(component);
        component.setBounds(bounds);
        m_Elsewhere.setBounds(10, m_Desk.getHeight() - 40, 100, 30);
        m_Desk.addAndMakeVisible(m_Elsewhere);
        if (! m_Desk.isOnDesktop())
        {
            m_Desk.addToDesktop(0);
            m_Desk.setVisible(true);
        }
        Settle();
    }

    /** Moves the keyboard focus to a field outside every editor. */
    void FocusElsewhere()
    {
        m_Elsewhere.grabKeyboardFocus();
        Settle();
    }

    /** Runs the messages already posted (text-change and focus-loss messages of the fields) and those they
        post in turn, however slow the machine, then the loop for a while for events of the X server. */
    void Settle(int milliseconds = 30)
    {
        for (int round = 0; round < 2; ++round)
        {
            auto reached = std::make_shared<bool>(false);
            juce::MessageManager::callAsync([reached] { *reached = true; });
            m_Loop.RunUntil([reached] { return *reached; }, 30000);
        }
        m_Loop.RunFor(milliseconds);
    }

    /** Types characters one key at a time into the focused component, letting each change settle. */
    void Type(const juce::String& text)
    {
        for (auto c : text)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE(focused, nullptr);
            if (c == '\n')
                focused->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            else
                focused->keyPressed(juce::KeyPress((int) c, juce::ModifierKeys(), c));
            Settle(10);
        }
    }

    /** Presses one key on the focused component. */
    bool Press(const juce::KeyPress& key)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool used = focused != nullptr && focused->keyPressed(key);
        Settle(10);
        return used;
    }

    Desk m_Desk;
    juce::TextEditor m_Elsewhere;
};

/** Presses or releases a key on the test's X server as a keyboard would (keysym as in X11/keysymdef.h);
    false when the server offers no way to. The focused window receives it through the message loop. */
bool FakeKey(unsigned long keysym, bool down);

using testsupport::ScreenshotFolder;

/** The first pixel of exactly this colour found along a row of the image, or -1. */
int FirstXOfColour(const juce::Image& image, int y, juce::Colour colour);
} // namespace editorstest
