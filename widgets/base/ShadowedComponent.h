#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Common base of the toolkit's framed widgets (buttons, title bars, widgets, button bars): a named
    component that can carry the look-and-feel's drop shadow. Message thread. */
class ShadowedComponent : public juce::Component
{
public:
    ShadowedComponent(bool withShadow, const juce::String& name);
    ~ShadowedComponent() override;

    void paintOverChildren(juce::Graphics& g) override;

    bool HasShadow() const { return m_Shadower != nullptr; }

private:
    std::unique_ptr<juce::DropShadower> m_Shadower;

    JUCE_DECLARE_NON_COPYABLE(ShadowedComponent)
};
