#pragma once

#include "tool/pages/system/PageSelectDevices_Base.h"

/** The desktop / wall-mount widget: the two GP input and output option rows. Message thread. */
class PageSelectDevices_WMBP : public PageSelectDevices_Base
{
public:
    explicit PageSelectDevices_WMBP(PageSelectDevices& page);
    ~PageSelectDevices_WMBP() override;

    void UpdateDedicatedContentArea() override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageSelectDevices_WMBP)
};
