#pragma once

#include "tests/support/Screenshots.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/base/EditionCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace desktest
{
/** An owner that counts what its editors report, per source. */
struct CountingOwner : EditionCallback
{
    void OnChange(EditionCallbackSource* source) override { changes.add(source); }
    void OnPreEditing(EditionCallbackSource* source) override
    {
        preEditings.add(source);
        if (onPreEditing)
            onPreEditing();
    }

    juce::Array<EditionCallbackSource*> changes;
    juce::Array<EditionCallbackSource*> preEditings;
    std::function<void()> onPreEditing;
};

/** A window on the test's X server holding the components under test and one plain text field, so that
    the keyboard focus and popup menus really work. */
class DeskWindowTest : public widgetstest::ToolkitTest
{
protected:
    struct Desk : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1d2325)); }
    };

    DeskWindowTest();
    ~DeskWindowTest() override;

    /** Adds the component at the bounds and shows the window (once). */
    void Show(juce::Component& component, juce::Rectangle<int> bounds);

    /** Moves the keyboard focus to the plain text field. */
    void FocusElsewhere();

    /** Presses a key on the component that has the keyboard focus; whether it was used. */
    bool Press(const juce::KeyPress& key);

    /** Types characters one key at a time into the focused component. */
    void Type(const juce::String& text);

    /** Lets posted messages run. */
    void Settle(int milliseconds = 40) { m_Loop.RunFor(milliseconds); }

    Desk m_Desk;
    juce::TextEditor m_Elsewhere;
};

/** The open popup-menu windows, outermost first. */
juce::Array<juce::Component*> MenuWindows();

/** Every component of a type inside a component, depth first. */
template <typename Type>
juce::Array<Type*> FindAll(juce::Component& root)
{
    juce::Array<Type*> found;
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*>(child))
            found.add(typed);
        found.addArray(FindAll<Type>(*child));
    }
    return found;
}

using testsupport::ScreenshotFolder;

/** A PNG of the whole screen of the test's X server. */
bool ScreenshotOfScreen(const juce::File& png);

/** Saves an image as PNG. */
bool SavePng(const juce::Image& image, const juce::File& png);
} // namespace desktest
