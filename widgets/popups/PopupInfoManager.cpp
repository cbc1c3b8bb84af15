/*
 * Keeps message boxes alive by owning them in a vector, and lets a box that is being destroyed
 * elsewhere leave the vector without a second delete.
 */
#include "widgets/popups/PopupInfoManager.h"

#include "widgets/popups/PopupInfo.h"

PopupInfoManager* PopupInfoManager::m_pInstance = nullptr;

PopupInfoManager::PopupInfoManager() = default;

PopupInfoManager::~PopupInfoManager()
{
    Clear();
}

void PopupInfoManager::Add(std::unique_ptr<PopupInfo> box)
{
    if (box != nullptr)
        m_Boxes.push_back(std::move(box));
}

void PopupInfoManager::Remove(PopupInfo* box)
{
    for (auto it = m_Boxes.begin(); it != m_Boxes.end(); ++it)
    {
        if (it->get() == box)
        {
            // The pointer is released before the erase, since erasing a unique_ptr that still held
            // the box would delete it again.
            it->release();
            m_Boxes.erase(it);
            return;
        }
    }
}

void PopupInfoManager::Clear()
{
    // Taken out first, so that a box's destructor finds itself gone from the list.
    auto boxes = std::move(m_Boxes);
    m_Boxes.clear();
    boxes.clear();
}

PopupInfo* PopupInfoManager::Get(int index) const
{
    return juce::isPositiveAndBelow(index, (int) m_Boxes.size()) ? m_Boxes[(size_t) index].get() : nullptr;
}
