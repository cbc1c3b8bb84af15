#include "hub/window/MainComponent.h"

#include "widgets/look/KLayoutManager.h"

MainComponent::MainComponent(SysTray* tray) : m_pTray(tray)
{
    addChildComponent(m_ProgressOverlay);
    SelectTab(Tab_Apps);
}

MainComponent::~MainComponent() = default;

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    if (auto* layout = KLayoutManager::GetDefault())
    {
        layout->m_LayoutWidth = getWidth();
        layout->m_LayoutHeight = getHeight();
        layout->_CalcLayout();
        layout->_UpdateFonts();
    }
    m_ProgressOverlay.setBounds(getLocalBounds());
}

void MainComponent::SelectTab(int tab)
{
    if (juce::isPositiveAndBelow(tab, (int) Tab_Support))
        m_SelectedTab = tab;
}

void MainComponent::SetSupportTabVisible(bool visible)
{
    m_SupportTabVisible = visible;
    resized();
}
