/*
 * Keeps the document for one selector entry and, for the Wireless App entry, shows the plus button
 * and the user count that match it.
 */
#include "tool/pages/system/PageSystemConfig_EntrySelectorItem.h"

#include "tool/pages/system/PageSystemConfig.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

PageSystemConfig_EntrySelectorItem::PageSystemConfig_EntrySelectorItem(int entry, int helpId)
    : SectionSelector_Item(helpId, entry)
{
    setWantsKeyboardFocus(true);
}

PageSystemConfig_EntrySelectorItem::~PageSystemConfig_EntrySelectorItem() = default;

void PageSystemConfig_EntrySelectorItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    // The document is stored before this return, so other entries hold it too but have nothing to
    // refresh.
    if (m_SystemFile == nullptr || GetEntryID() != SCPE_WirelessApp)
        return;
    const auto& config = m_SystemFile->m_KWLANConfig;
    const bool strict = config.m_UserManagementType == KKWLANConfig::UserManagementStrict;
    if (auto* plus = GetPlusButton())
        plus->setVisible(strict);
    if (auto* count = GetCount())
    {
        // Blank rather than "0" outside strict management; under strict management an empty list
        // does show "0".
        count->text = strict ? juce::String(config.m_Users.GetCount()) : juce::String();
        count->_SetArrangement(count->getWidth());
        count->repaint();
    }
}

void PageSystemConfig_EntrySelectorItem::buttonClicked(KButtonBase*)
{
    if (m_SystemFile == nullptr)
        return;
    // Looks the page up at click time through the parent chain; outside such a page the click does
    // nothing.
    if (auto* page = findParentComponentOfClass<PageSystemConfig>())
        page->AddNewAsset(DT_WirelessUser);
}
