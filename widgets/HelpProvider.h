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

    static HelpProvider* m_pInstance;

private:
    friend class HelpHandler;

    void _Register(HelpHandler* handler);
    void _Unregister(HelpHandler* handler);

    juce::Array<HelpHandler*> m_Handlers; // registration order, not owned

    JUCE_DECLARE_NON_COPYABLE(HelpProvider)
};
