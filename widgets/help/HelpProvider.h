#pragma once

#include "foundation/SharedTimer.h"
#include "widgets/markup/HTMLEditor.h"
#include "widgets/help/HelpBubbleBase.h"
#include "widgets/help/HelpDataFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class HelpHandler;

/** The help layer over the main window: one per program (m_pInstance, null while there is none). Widgets take
    part through the HelpHandler they own. It shows three kinds of help as bubbles: a long press (500 ms) on a
    registered widget, a help overlay from the help file's overlay table, and the help-id labels of the test and
    development modes. While shown it covers the window, takes the keyboard focus and swallows keys; a press on
    it outside the bubbles hides it. It owns the help file. Message thread only. */
class HelpProvider : public juce::Component, public SharedTimer
{
public:
    /** A help bubble: a box with an arrow towards its widget holding the help text (full form), or only
        "ID:" and the widget's help id (compact form). */
    class MyBubble : public HelpBubbleBase
    {
    public:
        MyBubble(IHTMLEditor_ResourceCache* resourceCache, HelpHandler* handler, const juce::String& text,
                 bool compact);
        ~MyBubble() override;

        void mouseMove(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void paint(juce::Graphics& g) override;
        void resized() override;
        void Detach() override { m_Handler = nullptr; }

        /** The outline: a box inset by 9 with the arrow on the given side towards x = E. */
        juce::Path GetOutline() const;
        /** The arrow's x in the bubble: the widget's centre, kept 7 pixels inside the box. */
        int GetArrowX() const;

        HelpHandler* m_Handler;
        HTMLEditor m_Viewer;
        int m_Gap = 4;
        int m_Margin = 15;
        int m_ArrowHalfWidth = 7;
        int m_ArrowSide = 0; // 1: below the widget, arrow up; 0: above, arrow down
        int m_FullWidth = 0;
        int m_FullHeight = 0;
        bool m_Compact;

    private:
        JUCE_DECLARE_NON_COPYABLE(MyBubble)
    };

    HelpProvider();
    ~HelpProvider() override;

    /** True while the layer exists and is visible. */
    static bool IsShowing() { return m_pInstance != nullptr && m_pInstance->isVisible(); }

    /** Shows the help overlay with that id next to the widgets it lists. */
    static void ShowOverlay(int overlayId);

    /** Marks the registered widgets inside the component with their help ids, from working mode 2 (test) up;
        the labels appear on the next message-loop turn. */
    static void ShowIDsOverlay(juce::Component* component);

    /** Fades the layer out. */
    static void Hide();

    /** What popups do before they show: the long-press timer stops, then the layer hides. */
    static void Quieten();

    /** Takes the help file (ownership passes) and deletes the previous one; the file already held is kept. */
    void ReplaceHelpDataFile(HelpDataFile* helpFile);
    HelpDataFile* GetHelpDataFile() const { return m_HelpFile.get(); }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics&) override {}
    bool keyPressed(const juce::KeyPress& key) override;
    /** Lays the bubbles out: below or above their widgets, inside the layer, moved apart where they would
        cover each other's text. */
    void resized() override;
    void sharedTimerCallback() override;

    const juce::Array<HelpHandler*>& GetHandlers() const { return m_Handlers; }
    int GetBubbleCount() const { return m_Bubbles.size(); }
    MyBubble* GetBubble(int index) const { return dynamic_cast<MyBubble*>(m_Bubbles[index]); }
    int GetChosenHandler() const { return m_ChosenHandler; }
    bool IsPressPending() const { return m_PressTime != 0; }

    static constexpr int s_LongPressMs = 500;
    static constexpr int s_FadeMs = 200;

    static HelpProvider* m_pInstance;

private:
    friend class HelpHandler;

    void _Register(HelpHandler* handler);
    void _Unregister(HelpHandler* handler);
    void _CancelPress();
    void _DeleteBubbles();
    MyBubble* _AddBubble(HelpHandler* handler, const juce::String& text, bool compact);
    void _ShowHelpBubble();
    void _ShowOverlay(int overlayId);
    void _ShowIDs(juce::Component* component);
    void _Hide();
    void _ShowLayer();
    juce::Rectangle<int> _WidgetArea(HelpHandler& handler) const;
    void _SeparateBubbles(int mx, int my);

    std::unique_ptr<HelpDataFile> m_HelpFile;
    juce::Array<HelpHandler*> m_Handlers; // registration order, not owned
    juce::uint32 m_PressTime = 0;         // 0: no press pending
    int m_ChosenHandler = -1;
    int m_ChosenDepth = -1;
    juce::OwnedArray<HelpBubbleBase> m_Bubbles;

    JUCE_DECLARE_WEAK_REFERENCEABLE(HelpProvider)
    JUCE_DECLARE_NON_COPYABLE(HelpProvider)
};
