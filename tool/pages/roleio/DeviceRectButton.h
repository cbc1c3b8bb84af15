#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A labelled key of the speaker station's lower row, with fully rounded ends; its toggle state is the
    selection mark. Message thread. */
class DeviceRectButton : public juce::Button
{
public:
    explicit DeviceRectButton(const juce::String& label);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override {}

    const juce::String& GetLabel() const noexcept { return m_Label; }

private:
    juce::String m_Label;

    JUCE_DECLARE_NON_COPYABLE(DeviceRectButton)
};
