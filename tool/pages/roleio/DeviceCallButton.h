#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round call key "C" of a device picture; its toggle state is the selection mark. Message thread. */
class DeviceCallButton : public juce::Button
{
public:
    DeviceCallButton();

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override {}

    JUCE_DECLARE_NON_COPYABLE(DeviceCallButton)
};
