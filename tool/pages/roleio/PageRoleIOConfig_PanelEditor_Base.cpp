/*
 * Supplies the defaults shared by the derived editors: leaving is permitted, and the bar height
 * falls back to 42 without a laid-out MyLayoutManager.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"

#include "tool/pages/look/MyLayoutManager.h"

bool PageRoleIOConfig_PanelEditor_Base::CanBeDeactivated(juce::String&)
{
    return true;
}

int PageRoleIOConfig_PanelEditor_Base::GetBarHeight()
{
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        if (layout->m_HeaderHeight > 0)
            return layout->m_HeaderHeight;
    return ReferenceBarHeight;
}
