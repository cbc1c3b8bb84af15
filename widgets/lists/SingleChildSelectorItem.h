#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An item of a SingleChildSelector: it becomes the selection when it or something in it takes the
    keyboard focus, and shows a frame while it holds the focus itself. Message thread. */
class SingleChildSelectorItem : public juce::Component
{
public:
    SingleChildSelectorItem();

    /** Called after the selected flag changed. */
    virtual void OnSelectionChanged() = 0;

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void paintOverChildren(juce::Graphics& g) override;

    bool IsSelected() const { return m_Selected; }

private:
    friend class SingleChildSelector;

    bool m_Selected = false;
};
