/*
 * Keeps the enabled flags of a page's footer buttons and, when the popup view has a top page, has
 * the view apply them at once.
 */
#include "widgets/popups/PopupContentBase.h"

#include "widgets/popups/PopupManager.h"

PopupContentBase::PopupContentBase() = default;

PopupContentBase::~PopupContentBase() = default;

bool PopupContentBase::IsFooterButtonEnabled(int index) const
{
    // Indices without an entry, negative ones included, count as enabled.
    return ! juce::isPositiveAndBelow(index, m_footerButtonEnabled.size()) || m_footerButtonEnabled.getUnchecked(index);
}

void PopupContentBase::SetFooterButtonEnabled(int index, bool enabled)
{
    if (index < 0)
        return;
    // Fill the gap with enabled entries: index 2 on an empty array first adds three.
    while (m_footerButtonEnabled.size() <= index)
        m_footerButtonEnabled.add(true);
    m_footerButtonEnabled.set(index, enabled);

    auto* manager = PopupManager::m_pInstance;
    if (manager == nullptr)
        return;
    auto& view = manager->GetView();
    auto* top = view.GetTopPage();
    if (top == nullptr)
        return;
    view._ApplyFooterButtonStates();
    view.GetCloseButton().setEnabled(! m_closeLocked && top->m_closeResult >= 0);
}
