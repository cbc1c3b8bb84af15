#pragma once

#include "model/config/KChannelConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The screen of a talk key (beltpack, desktop/wallmount and speaker station): the key's name on two lines,
    the front-panel lock badge, the mode word with "ISO", and "CALL" / "IFB" for a partyline. Passive: the
    key-set editor feeds it, the picture marks it selected. Message thread. */
class DeviceDisplay1 : public juce::Component
{
public:
    explicit DeviceDisplay1(bool leftAligned);

    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** The key (or none), the role's front-panel lock mode and the key's position in its key set; repaints. */
    void SetKey(KChannelConfig::Ptr key, int lockMode, int position);
    void SetSelected(bool selected);

    KChannelConfig* GetKey() const noexcept { return m_Key.get(); }
    int GetLockMode() const noexcept { return m_LockMode; }
    int GetPosition() const noexcept { return m_Position; }
    bool IsLeftAligned() const noexcept { return m_LeftAligned; }
    bool IsSelected() const noexcept { return m_Selected; }

    static constexpr juce::uint32 SelectedBackground = 0xff1a2626;
    static constexpr juce::uint32 BadgeColour = 0xff4169e1;

private:
    KChannelConfig::Ptr m_Key;
    int m_LockMode = 0;
    int m_Position = 0;
    bool m_LeftAligned;
    bool m_Selected = false;

    JUCE_DECLARE_NON_COPYABLE(DeviceDisplay1)
};
