/*
 * Ties a widget to the help layer for as long as the handler lives; a handler made before the
 * layer exists stays unregistered until SetHelpId gives it another non-zero id.
 */
#include "widgets/help/HelpHandler.h"

#include "widgets/help/HelpBubbleBase.h"
#include "widgets/help/HelpProvider.h"

HelpHandler::HelpHandler(juce::Component* component, int helpId) : m_Component(component), m_HelpId(helpId)
{
    if (m_Component != nullptr && m_HelpId != 0 && HelpProvider::m_pInstance != nullptr)
        HelpProvider::m_pInstance->_Register(this);
}

HelpHandler::~HelpHandler()
{
    // Detached bubbles no longer reach back into this handler when they are destroyed; the loop
    // uses a copy, as a Detach override may edit m_Bubbles.
    const auto bubbles = m_Bubbles;
    for (auto* bubble : bubbles)
        bubble->Detach();
    m_Bubbles.clear();
    if (HelpProvider::m_pInstance != nullptr)
        HelpProvider::m_pInstance->_Unregister(this);
}

void HelpHandler::SetHelpId(int helpId)
{
    if (helpId == m_HelpId)
        return;
    if (HelpProvider::m_pInstance != nullptr)
        HelpProvider::m_pInstance->_Unregister(this);
    m_HelpId = helpId;
    if (m_Component != nullptr && m_HelpId != 0 && HelpProvider::m_pInstance != nullptr)
        HelpProvider::m_pInstance->_Register(this);
}

void HelpHandler::PreventTriggerFrom(juce::Component* component)
{
    if (component != nullptr)
        component->getProperties().set("NOHELP", 1);
}
