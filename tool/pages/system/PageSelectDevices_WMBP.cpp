#include "tool/pages/system/PageSelectDevices_WMBP.h"

#include "tool/pages/system/PageSelectDevices.h"

PageSelectDevices_WMBP::PageSelectDevices_WMBP(PageSelectDevices& page)
    : PageSelectDevices_Base(page, DeviceType_Wallmount, juce::translate("DESKTOP / WALLMOUNT"), 2040, 2041,
                             { 12308, 12309, 12310 })
{
    _AddOptionRow(juce::translate(SystemFile::m_WallmountOptionLabels[SystemFile::WallmountUseGPInputs]),
                  WallmountOptionBase + SystemFile::WallmountUseGPInputs, 2042);
    _AddOptionRow(juce::translate(SystemFile::m_WallmountOptionLabels[SystemFile::WallmountUseGPOutputs]),
                  WallmountOptionBase + SystemFile::WallmountUseGPOutputs, 2043);
}

PageSelectDevices_WMBP::~PageSelectDevices_WMBP() = default;

void PageSelectDevices_WMBP::UpdateDedicatedContentArea()
{
    for (auto* row : m_Rows)
    {
        row->setVisible(m_SystemFile != nullptr);
        if (auto* option = dynamic_cast<CF_OnOffButton*>(row); option != nullptr && m_SystemFile != nullptr)
        {
            option->setToggleState(m_Page.GetPendingOption((int) option->getProperties()[OptionProperty]));
            option->setEnabled(true);
        }
    }
    resized();
    repaint();
}
