#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A bubble on the help layer that points at one widget. A widget's HelpHandler detaches its bubbles when it
    goes, after which they draw nothing. Message thread only. */
class HelpBubbleBase : public juce::Component
{
public:
    ~HelpBubbleBase() override = default;

    /** The widget's handler is being destroyed: forget it. */
    virtual void Detach() = 0;
};
