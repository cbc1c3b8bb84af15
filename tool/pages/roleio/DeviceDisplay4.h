#pragma once

#include "model/config/KChannelConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A key label of the wireless app's alternate view: name, mode word and "ISO", centred; a bottom-row label
    stacks them upwards from its lower edge. Transparent; passive. Message thread. */
class DeviceDisplay4 : public juce::Component
{
public:
    explicit DeviceDisplay4(bool bottomRow);

    void paint(juce::Graphics& g) override;
    void resized() override {}

    void SetKey(KChannelConfig::Ptr key);
    void SetSelected(bool selected);

    KChannelConfig* GetKey() const noexcept { return m_Key.get(); }
    bool IsSelected() const noexcept { return m_Selected; }
    bool IsBottomRow() const noexcept { return m_BottomRow; }

private:
    KChannelConfig::Ptr m_Key;
    bool m_Selected = false;
    bool m_BottomRow;

    JUCE_DECLARE_NON_COPYABLE(DeviceDisplay4)
};
