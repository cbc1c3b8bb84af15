#pragma once

#include "tool/pages/roleio/DeviceTwoKeyPicture.h"

/** The front panel of the beltpack on the KEY SETS page: keys 0 and 1 in the main view, 0 to 3 (talk
    keys, then call buttons) in the alternate view. Message thread. */
class DeviceBeltpack : public DeviceTwoKeyPicture
{
public:
    using Listener = DeviceTwoKeyPicture::Listener;

    explicit DeviceBeltpack(Listener& listener);

    /** While set (a role locked to handsfree talk), a press on the view-toggle spot does not switch the view. */
    void SetAltViewLock(bool locked) noexcept { m_AltViewLock = locked; }
    bool GetAltViewLock() const noexcept { return m_AltViewLock; }

private:
    Listener& m_Listener;

    JUCE_DECLARE_NON_COPYABLE(DeviceBeltpack)
};
