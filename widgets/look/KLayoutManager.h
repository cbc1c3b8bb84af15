#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look-and-feel's shared layout service: the size of the main window's content area, the six fonts
    that components use by role, and the one animator through which components animate. The application
    derives its own layout sizes in an override of _CalcLayout. Draws nothing; message thread only. */
class KLayoutManager
{
public:
    /** Empty space that an image button keeps around its picture. */
    enum MarginType : int
    {
        MT_None = 0,
        MT_2 = 1,
        MT_7 = 2,
        MT_10 = 3,
        MT_20 = 4,
        MT_ThirdOfHeight = 5,
        MT_ThirdOfWidth = 6,
    };

    /** The margin of a type for a button of the given size. */
    static int GetMargin(MarginType type, int width, int height);

    /** Built after the look-and-feel's first palette push, so the default look-and-feel holds the typefaces. */
    KLayoutManager();
    virtual ~KLayoutManager();

    /** Derives the owner's layout sizes from m_LayoutWidth and m_LayoutHeight; nothing here. */
    virtual void _CalcLayout();

    /** Rebuilds the six fonts from the typefaces of the desktop's default look-and-feel. */
    void _UpdateFonts();

    /** Ends a component's running animation at once: it stays at the animation's final position with the
        size it has now. Components call it from resized(). */
    void CancelAnimating(juce::Component* component);

    /** The layout manager that the default look-and-feel links to, or null when there is none. */
    static KLayoutManager* GetDefault();

    juce::ComponentAnimator m_Animator;
    int m_LayoutWidth = 0;
    int m_LayoutHeight = 0;
    juce::Font m_FontLogo;
    juce::Font m_FontDisplay;
    juce::Font m_FontRegular;
    juce::Font m_FontBold;
    juce::Font m_FontSemiBold;
    juce::Font m_FontLight;

private:
    JUCE_DECLARE_NON_COPYABLE(KLayoutManager)
};
