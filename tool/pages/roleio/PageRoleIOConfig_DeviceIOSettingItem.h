#pragma once

#include "tool/pages/SectionSelector.h"

/** An entry of the "DEVICE I/O SETTINGS" selector: one device kind and side (front or back), its icon pair,
    the number of settings of that kind and side in the document and a plus button that adds one and selects
    it in the page's item list. Message thread. */
class PageRoleIOConfig_DeviceIOSettingItem : public SectionSelector_Item, public KButtonBase::Listener
{
public:
    /** An entry for one of the I/O-setting entries (6, 7, 8, 9 front; 11, 12 back). */
    explicit PageRoleIOConfig_DeviceIOSettingItem(int entry);
    ~PageRoleIOConfig_DeviceIOSettingItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void buttonClicked(KButtonBase* button) override;

    bool IsFront() const noexcept { return m_Front; }

    static constexpr int FrontHelpId = 5100;
    static constexpr int BackHelpId = 5105;

private:
    SystemFile::Ptr m_SystemFile;
    bool m_Front = true;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceIOSettingItem)
};
