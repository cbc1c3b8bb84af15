/*
 * Turns the layout width into the title bar's limit.
 */
#include "hub/window/MyLayoutManager.h"

MyLayoutManager::MyLayoutManager()
{
    m_LayoutWidth = HubWidth;
    m_LayoutHeight = HubHeight;
    _UpdateFonts();
}

MyLayoutManager::~MyLayoutManager() = default;

void MyLayoutManager::_CalcLayout()
{
    m_HeaderHeight = 42;
    // Width 450 gives -46, so 286 holds; 1200 gives 329.
    m_TitleBarLimit = juce::jmax(286, (m_LayoutWidth - 542) / 2);
}
