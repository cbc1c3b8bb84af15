#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HelpHandler;

/** The help layer over the main window: one per program, reached through m_pInstance (null while there is
    none). Widgets offer help through the HelpHandler they own. While the layer is visible the help overlay is
    showing, and the toolkit's image and text buttons ignore plain clicks. Message thread. */
class HelpProvider : public juce::Component
{
public:
    HelpProvider();
    ~HelpProvider() override;

    /** True while the layer exists and is visible. */
    static bool IsShowing() { return m_pInstance != nullptr && m_pInstance->isVisible(); }

    /** Shows the help overlay with that id next to the widgets it lists. */
    static void ShowOverlay(int overlayId);

    /** Marks the registered widgets inside the component with their help ids (test and development modes). */
    static void ShowIDsOverlay(juce::Component* component);

    /** Hides the layer. */
    static void Hide();

    /** What popups do before they show: the long-press timer stops, then the layer hides. */
    static void Quieten();

    static HelpProvider* m_pInstance;

private:
    friend class HelpHandler;

    void _Register(HelpHandler* handler);
    void _Unregister(HelpHandler* handler);

    juce::Array<HelpHandler*> m_Handlers; // registration order, not owned

    JUCE_DECLARE_NON_COPYABLE(HelpProvider)
};
