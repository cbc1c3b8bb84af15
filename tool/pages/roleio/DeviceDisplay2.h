#pragma once

#include "model/config/KChannelConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The screen of a further key (alternate keys, the speaker station's lower keys): the key's name on two
    lines and a status row with the mode word and "ISO". Passive, like DeviceDisplay1. Message thread. */
class DeviceDisplay2 : public juce::Component
{
public:
    explicit DeviceDisplay2(bool leftAligned);

    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** The key or none; repaints. */
    void SetKey(KChannelConfig::Ptr key);
    void SetSelected(bool selected);

    KChannelConfig* GetKey() const noexcept { return m_Key.get(); }
    bool IsLeftAligned() const noexcept { return m_LeftAligned; }
    bool IsSelected() const noexcept { return m_Selected; }

private:
    KChannelConfig::Ptr m_Key;
    bool m_LeftAligned;
    bool m_Selected = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceDisplay2)
};
