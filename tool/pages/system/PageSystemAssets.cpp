#include "tool/pages/system/PageSystemAssets.h"

#include "tool/pages/PageIDs.h"
#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/system/PageSystemLayout.h"

PageSystemAssets::PageSystemAssets() : PageBase(PageID_SystemAssets)
{
    addAndMakeVisible(m_Selector);
    addAndMakeVisible(m_List);
}

PageSystemAssets::~PageSystemAssets() = default;

void PageSystemAssets::OnSystemConfigDataChange()
{
    const auto& system = GetSystemFile();
    const bool editable = system != nullptr && ! system->m_ControlledElsewhere;
    m_Selector.OnSystemConfigDataChange(system);
    m_Selector.setEnabled(editable);
    m_List.OnSystemConfigDataChange(system);
    m_List.setEnabled(editable);
    if (m_PendingName.isNotEmpty())
    {
        const auto name = m_PendingName;
        m_PendingName.clear();
        m_List.SelectItem(name);
    }
}

void PageSystemAssets::OnPageActivated()
{
    m_Selector.SelectIndex(-1, false, false);
    if (IsSectionChangeAllowed(&m_Selector))
        m_Selector.SelectIndex(0, true, true);
}

void PageSystemAssets::OnPageDeactivated() {}

bool PageSystemAssets::IsEditorPreventingContextSwitch(juce::String&)
{
    return false;
}

void PageSystemAssets::OnSectionSelectorChange(SectionSelector* selector)
{
    const auto* item = selector != nullptr ? selector->GetSelectedItem() : nullptr;
    m_List.ScrollToShowDataTypeAndSelectFirst(item != nullptr ? item->GetEntryID() : (int) DT_None);
}

bool PageSystemAssets::IsSectionChangeAllowed(SectionSelector*)
{
    return CanSwitchToAnotherContext(false);
}

int PageSystemAssets::_GetSectionColumnWidth() const
{
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        if (layout->m_PageStart > PageSystemLayout::ColumnMargin)
            return layout->m_PageStart;
    return PageSystemLayout::FallbackColumnWidth;
}

void PageSystemAssets::OnResized(juce::Rectangle<int> r)
{
    const int selectorWidth = juce::jmax(0, _GetSectionColumnWidth() - PageSystemLayout::ColumnMargin);
    m_Selector.setBounds(r.getX(), r.getY(), selectorWidth, m_Selector.GetExpectedHeight());
    m_List.setBounds(m_Selector.getRight() + PageSystemLayout::ColumnGap, r.getY(),
                     juce::jmax(0, r.getWidth() - selectorWidth - PageSystemLayout::ColumnGap), r.getHeight());
}
