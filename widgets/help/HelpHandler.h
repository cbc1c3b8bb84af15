#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HelpBubbleBase;

/** Attaches a help id to a widget: with a component, a non-zero id and an existing help layer it registers
    with the layer, which then listens to the mouse of the component and everything in it. Widgets hold one as
    a member, so it goes with them; its bubbles are detached then. Message thread only. */
class HelpHandler
{
public:
    HelpHandler(juce::Component* component, int helpId);
    virtual ~HelpHandler();

    /** Keeps presses on this component from opening the help of a registered widget around it. */
    static void PreventTriggerFrom(juce::Component* component);

    juce::Component* GetComponent() const { return m_Component; }
    int GetHelpId() const { return m_HelpId; }

    /** Gives the widget another help id, registering with the help layer again (an id of 0 unregisters). */
    void SetHelpId(int helpId);

    /** The bubbles that point at this widget (not owned). */
    juce::Array<HelpBubbleBase*> m_Bubbles;

private:
    juce::Component* m_Component;
    int m_HelpId;

    JUCE_DECLARE_NON_COPYABLE(HelpHandler)
};
