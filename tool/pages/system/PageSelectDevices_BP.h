#pragma once

#include "tool/pages/system/PageSelectDevices_Base.h"

/** The beltpack widget: tick box and pictures, no option rows. Message thread. */
class PageSelectDevices_BP : public PageSelectDevices_Base
{
public:
    explicit PageSelectDevices_BP(PageSelectDevices& page);
    ~PageSelectDevices_BP() override;

    void UpdateDedicatedContentArea() override {}
    int GetWidgetListItemLineCount() override { return 4; }

private:
    JUCE_DECLARE_NON_COPYABLE(PageSelectDevices_BP)
};
