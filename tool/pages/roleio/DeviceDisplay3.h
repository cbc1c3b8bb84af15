#pragma once

#include "model/config/KChannelConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A key label of the wireless app's main view, drawn over the app's picture: the name in bold on two centred
    lines, the mode word with "ISO", then "CALL" and "IFB". Transparent; passive. Message thread. */
class DeviceDisplay3 : public juce::Component
{
public:
    DeviceDisplay3() = default;

    void paint(juce::Graphics& g) override;
    void resized() override {}

    void SetKey(KChannelConfig::Ptr key);
    void SetSelected(bool selected);

    KChannelConfig* GetKey() const noexcept { return m_Key.get(); }
    bool IsSelected() const noexcept { return m_Selected; }

private:
    KChannelConfig::Ptr m_Key;
    bool m_Selected = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceDisplay3)
};
