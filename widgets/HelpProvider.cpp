/*
 * Keeps the single help layer reachable through a static pointer, which Hide tests so that it does
 * nothing while no layer exists. Help handlers enter and leave a list of plain pointers.
 */
#include "widgets/HelpProvider.h"

#include "widgets/HelpHandler.h"

HelpProvider* HelpProvider::m_pInstance = nullptr;

HelpProvider::HelpProvider()
{
    m_pInstance = this;
    setWantsKeyboardFocus(true);
}

HelpProvider::~HelpProvider()
{
    // Nothing may reach a layer that is gone.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void HelpProvider::ShowOverlay(int overlayId)
{
    juce::ignoreUnused(overlayId);
}

void HelpProvider::ShowIDsOverlay(juce::Component* component)
{
    juce::ignoreUnused(component);
}

void HelpProvider::Hide()
{
    if (m_pInstance != nullptr)
        m_pInstance->setVisible(false);
}

void HelpProvider::Quieten()
{
    Hide();
}

void HelpProvider::_Register(HelpHandler* handler)
{
    // A handler is listed at most once, so the single removal in _Unregister is enough to drop it.
    if (!m_Handlers.contains(handler))
    {
        m_Handlers.add(handler);
        handler->GetComponent()->addMouseListener(this, true);
    }
}

void HelpProvider::_Unregister(HelpHandler* handler)
{
    m_Handlers.removeFirstMatchingValue(handler);
}
