#include "tool/pages/system/PageSelectDevices_BP.h"

PageSelectDevices_BP::PageSelectDevices_BP(PageSelectDevices& page)
    : PageSelectDevices_Base(page, DeviceType_Beltpack, juce::translate("BELTPACKS"), 2020, 2021,
                             { 12289, 12290, 12291 })
{
}

PageSelectDevices_BP::~PageSelectDevices_BP() = default;
