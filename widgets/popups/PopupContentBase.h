#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A dialog page of the popup layer: shown one at a time in the middle of the popup view, with the view's title
    bar above and a footer of buttons below it. The page answers its title, size and footer buttons; whoever
    creates a page owns it, the popup layer never deletes one. Message thread only. */
class PopupContentBase : public juce::Component
{
public:
    PopupContentBase();
    ~PopupContentBase() override;

    /** The page has become the shown (top) page; called every time it becomes top. */
    virtual void OnShow() {}
    /** The page has left the view. */
    virtual void OnClose() = 0;
    /** Text of the title bar (and of the log line). */
    virtual juce::String GetTitle() = 0;
    /** The size the page wants within the largest allowed; width and height come pre-filled with a default. */
    virtual void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) = 0;
    virtual int GetFooterButtonCount() { return 0; }
    virtual juce::String GetFooterButtonText(int index)
    {
        juce::ignoreUnused(index);
        return {};
    }
    /** Footer button index was clicked: 0 or more closes the page with that result, negative keeps it open. */
    virtual int OnFooterButton(int index)
    {
        juce::ignoreUnused(index);
        return -1;
    }
    /** The help overlay that the view's help button shows; -1 for none. */
    virtual int GetHelpOverlayID() { return -1; }

    /** Stores the flag and, when a page is shown, refreshes the footer and close buttons from it. */
    void SetFooterButtonEnabled(int index, bool enabled);

    /** Whether footer button index of this page is enabled (no entry: enabled). */
    bool IsFooterButtonEnabled(int index) const;

    bool m_showCloseButton = false;
    juce::Array<bool> m_footerButtonEnabled;
    int m_closeResult = 0;
    bool m_closeLocked = false;
    bool m_popRequested = false;
    juce::String m_footerNote;

private:
    JUCE_DECLARE_NON_COPYABLE(PopupContentBase)
};
