#pragma once

#include "widgets/help/HelpHandler.h"
#include "widgets/buttons/KButtonBase.h"
#include "widgets/buttons/SVGButton.h"

#include <memory>

/** The title strip of the toolkit's titled panels: a title, an optional second text, floating texts, an
    optional open/close chevron at the right edge and a row of text and on/off buttons laid out from the
    right. Buttons are addressed by the integer id in their "btnID" property. The bar never changes a
    button's state itself; owners learn about clicks through KTitleBar::Listener. Message thread. */
class KTitleBar : public ShadowedComponent, public KButtonBase::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnTitleBar_ToggleOpenState() {}
        virtual void OnTitleBar_ButtonClick(int buttonId) { (void) buttonId; }
        virtual void OnTitleBar_MouseEnter() {}
        virtual void OnTitleBar_MouseExit() {}
    };

    explicit KTitleBar(int helpId);
    ~KTitleBar() override;

    void AddTextButton(int buttonId, const juce::String& text, int helpId);
    void AddOnOffButton(int buttonId, const juce::String& label, const juce::String& onText,
                        const juce::String& offText, int helpId);
    void AddFloatingText(const juce::String& text);

    void SetButtonToggleState(int buttonId, bool on);
    bool GetButtonToggleState(int buttonId);
    void SetButtonVisible(int buttonId, bool visible);
    void SetButtonCenterX(int buttonId, int x);
    void SetTextButtonHelpID(int buttonId, int helpId);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(KButtonBase* button) override;

    void addListener(Listener* listener) { m_Listeners.add(listener); }
    void removeListener(Listener* listener) { m_Listeners.remove(listener); }

    /** The preferred height, or 35 when none is set. */
    int GetPreferredHeight() const { return m_PreferredHeight > 0 ? m_PreferredHeight : 35; }

    /** A floating text: the owner writes its x. */
    struct FloatingText
    {
        juce::String text;
        int x = 0;
    };

    juce::ListenerList<Listener> m_Listeners;
    juce::String m_Title;
    juce::String m_SecondText;
    int m_PreferredHeight = 0;
    int m_TitleIndent = 0;
    SVGButton m_OpenCloseButton;
    int m_TextColourIds[2];
    int m_BackgroundColourIds[2];
    juce::uint8 m_TextColourIndex = 0;
    juce::uint8 m_BackgroundColourIndex = 0;
    juce::OwnedArray<KButtonBase> m_Buttons;
    int m_FixedButtonWidth = 0;
    bool m_RightMargin = false;
    juce::OwnedArray<FloatingText> m_FloatingTexts;

private:
    /** Hears the mouse entering and leaving the bar and everything in it, once per event. */
    struct MouseWatcher : juce::MouseListener
    {
        explicit MouseWatcher(KTitleBar& bar) : m_Bar(bar) {}
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        KTitleBar& m_Bar;
    };

    KButtonBase* _FindButton(int buttonId) const;
    void _AddButton(int buttonId, std::unique_ptr<KButtonBase> button);

    HelpHandler m_HelpHandler;
    MouseWatcher m_MouseWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE(KTitleBar)
};
