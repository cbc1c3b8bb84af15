#pragma once

#include "widgets/base/ShadowedComponent.h"
#include "widgets/buttons/SVGButton.h"

class MainComponent;

/** The hub window's top bar: the menu button with the maker's letter mark, the working mode's name in its
    colour (modes 1 to 4) and the maker's word mark at the right. Message thread only. */
class HeaderComponent : public ShadowedComponent, public KButtonBase::Listener
{
public:
    /** The maker's name drawn as a word mark, in a font of its own. */
    class KorvaneLogo : public juce::Component
    {
    public:
        static const char* const Text;

        KorvaneLogo();
        void paint(juce::Graphics& g) override;

        /** The word mark's font at a height; its width follows. */
        void SetFontHeight(float height);
        /** Narrows the font so the word mark is at most that wide. */
        void FitWidth(int width);
        int GetTextWidth() const;

    private:
        juce::Font m_Font;
    };

    /** A working mode's name and colour in the header; an empty name in mode 0 and outside 0 to 4. */
    struct ModeLabel
    {
        const char* name;
        juce::uint32 rgb;
    };
    static ModeLabel GetModeLabel(int mode);

    explicit HeaderComponent(MainComponent* owner);
    ~HeaderComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(KButtonBase* button) override;

    SVGButton& GetMenuButton() noexcept { return m_MenuButton; }
    KorvaneLogo& GetLogo() noexcept { return m_Logo; }

private:
    MainComponent* const m_pOwner;
    SVGButton m_MenuButton;
    KorvaneLogo m_Logo;

    JUCE_DECLARE_NON_COPYABLE(HeaderComponent)
};
