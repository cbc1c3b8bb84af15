#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round talk key of a device picture; its toggle state is the selection mark, set by the picture only.
    Message thread. */
class DeviceTalkButton : public juce::Button
{
public:
    DeviceTalkButton();

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override {}

    JUCE_DECLARE_NON_COPYABLE(DeviceTalkButton)
};
