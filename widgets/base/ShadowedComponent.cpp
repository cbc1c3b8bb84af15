/*
 * Asks the look-and-feel for a drop shadower and attaches it to the component; when none is
 * supplied, the component simply has no shadow.
 */
#include "widgets/base/ShadowedComponent.h"

ShadowedComponent::ShadowedComponent(bool withShadow, const juce::String& name) : juce::Component(name)
{
    if (withShadow)
    {
        m_Shadower = getLookAndFeel().createDropShadowerForComponent(*this);
        if (m_Shadower != nullptr)
            m_Shadower->setOwner(this);
    }
}

ShadowedComponent::~ShadowedComponent()
{
    m_Shadower.reset();
}

void ShadowedComponent::paintOverChildren(juce::Graphics&) {}
